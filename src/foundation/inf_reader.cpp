// The .inf reader: bracket lines, key lines and the three separator modes.
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "foundation/inf_section.h"
#include "foundation/regular_file.h"

namespace {

constexpr std::string_view kLatestInstallationDate = "(latest-installation-date)";

// Tells where a key stops. With INF_MODE_EQUALS or INF_MODE_COLON blanks belong to the key, so
// "server name = x" can have the key "server name"; otherwise the first blank ends it too.
bool endsKey(char c, int mode) {
    switch (mode) {
    case INF_MODE_EQUALS:
        return c == '=';
    case INF_MODE_COLON:
        return c == ':';
    default:
        return isAsciiSpace(c) || c == '=' || c == '?' || c == ':';
    }
}

/// Counts white-space separated words, up to five.
int countWords(std::string_view text) {
    int words = 0;
    size_t i = 0;
    // Five is the number readBracketLine asks about, so counting stops there.
    while (i < text.size() && words < 5) {
        while (i < text.size() && isAsciiSpace(text[i])) {
            ++i;
        }
        if (i == text.size()) {
            break;
        }
        ++words;
        while (i < text.size() && !isAsciiSpace(text[i])) {
            ++i;
        }
    }
    return words;
}

/// The stamp this library writes itself: 14 digits and "Z".
bool isGeneralizedTime(std::string_view word) {
    if (word.size() != 15 || word.back() != 'Z') {
        return false;
    }
    for (size_t i = 0; i < 14; ++i) {
        if (word[i] < '0' || word[i] > '9') {
            return false;
        }
    }
    return true;
}

std::string_view stripLineEnd(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

// Feeds a text line by line into a tree of one root and its direct subsections. current_ is the
// section that key lines go to; bracket lines move it or stamp it. The tree passes to the caller
// of read(), and there is no destructor here to free it.
class InfReader {
public:
    explicit InfReader(int mode) : root_(new InfSection), current_(root_) { root_->mode = mode; }

    InfSection* read(std::string_view text) {
        while (!text.empty() && !stopped_) {
            size_t end = text.find('\n');
            size_t length = end == std::string_view::npos ? text.size() : end + 1;
            std::string_view line = text.substr(0, length);
            text.remove_prefix(length);
            // A NUL ends the line's text, as it ends a C string.
            line = line.substr(0, std::min(line.size(), line.find('\0')));
            readLine(line);
        }
        return root_;
    }

private:
    void readLine(std::string_view line) {
        // A line of "\r\n" passes this test but is dropped in readKeyLine, where its key turns out
        // empty.
        if (line.empty() || line[0] == '#' || line[0] == '\n') {
            return;
        }
        if (line[0] == '[') {
            readBracketLine(line);
        } else {
            readKeyLine(line);
        }
    }

    void readBracketLine(std::string_view line) {
        // The last bracket counts, so a name may hold "]"; without one the text runs to the line
        // end.
        size_t close = stripLineEnd(line).rfind(']');
        std::string_view text = close == std::string_view::npos ? line : line.substr(0, close);
        text.remove_prefix(1);
        text = stripLineEnd(text);
        // Five words are taken for a written-out stamp, such as weekday, month, day, time and
        // year; fewer are a section name or the one-word stamp.
        if (countWords(text) >= 5) {
            readHeader(text);
            return;
        }
        std::string_view name = firstWord(text);
        if (isGeneralizedTime(name)) {
            readHeader(name);
        } else if (name.empty() || asciiEqualsIgnoreCase(name, kLatestInstallationDate)) {
            // The current section stays, so the key lines below still go to it.
            return;
        } else if (asciiEqualsIgnoreCase(name, "General")) {
            current_ = root_;
        } else {
            // A repeated name makes a further section; infFindSection then answers the latest.
            current_ = infAddSection(root_, std::string(name).c_str());
            current_->mode = root_->mode;
        }
    }

    void readHeader(std::string_view text) {
        if (current_->header) {
            stopped_ = true;  // a second stamp in one section ends the document
            return;
        }
        infSetHeader(current_, std::string(text).c_str());
    }

    // Only the first word names a section: "[Web Server]" gives "Web".
    static std::string_view firstWord(std::string_view text) {
        auto separates = [](char c) { return c == '[' || c == ' ' || c == '\r' || c == '\n'; };
        size_t start = 0;
        while (start < text.size() && separates(text[start])) {
            ++start;
        }
        size_t end = start;
        while (end < text.size() && !separates(text[end])) {
            ++end;
        }
        return text.substr(start, end - start);
    }

    // Splits one line into key, separator and value. In blank mode "port = 80" and "port 80" both
    // give "port" and "80": with no separator character, "=" is assumed. A line with a key alone
    // gets an empty value.
    void readKeyLine(std::string_view line) {
        while (!line.empty() && isAsciiSpace(line.back())) {
            line.remove_suffix(1);
        }
        size_t at = 0;
        while (at < line.size() && isAsciiSpace(line[at])) {
            ++at;
        }
        size_t keyStart = at;
        while (at < line.size() && !endsKey(line[at], root_->mode)) {
            ++at;
        }
        std::string_view key = line.substr(keyStart, at - keyStart);
        while (!key.empty() && isAsciiSpace(key.back())) {
            key.remove_suffix(1);
        }
        if (key.empty()) {
            return;
        }
        while (at < line.size() && isAsciiSpace(line[at])) {
            ++at;
        }
        char separator = '=';
        if (at < line.size() && (line[at] == '=' || line[at] == ':' || line[at] == '?')) {
            separator = line[at++];
        }
        while (at < line.size() && isAsciiSpace(line[at])) {
            ++at;
        }
        // Met in blank mode only, since the other two modes end a key at their own character. The
        // text "true" stores 1, another text 0.
        if (separator == '?') {
            infAppendBool(current_, std::string(key).c_str(), std::string(line.substr(at)).c_str());
        } else {
            infAppendValue(current_, key, line.substr(at));
        }
    }

    InfSection* root_;
    InfSection* current_;
    bool stopped_ = false;
};

}  // namespace

// A NULL text gives an empty root, not NULL. The caller frees the tree with freeInfSection.
InfSection* parseInfText(const char* text, size_t size, int mode) {
    return InfReader(mode).read(std::string_view(text ? text : "", text ? size : 0));
}

InfSection* parseInfFile(const char* path, int mode, size_t limit) {
    std::string content;
    // A failed read is not reported here: the caller gets a section to free in either case.
    readRegularFileError(path, limit, content);
    return parseInfText(content.data(), content.size(), mode);
}

InfSection* parseInfFile(const char* path) {
    return parseInfFile(path, INF_MODE_BLANK);
}
