/*
 * Splits an LDIF stream into records held in memory. nextRecord() keeps the latest attribute
 * pending, because later lines may still extend its value; the next attribute line or the record's
 * end moves it into the record, and base64 is decoded only then. record() shows the current
 * record, which the next read empties. The reader owns its stream and closes it on destruction or
 * before opening another.
 */
#include "directory/ldif_reader.h"

#include <cstdlib>
#include <memory>

#include "directory/text_trim.h"
#include "foundation/ascii.h"
#include "foundation/base64.h"

namespace {

/// The bytes of a base64 text; false when it is not whole groups of the alphabet.
bool decodeBase64(const std::string& text, std::string& bytes) {
    if (text.size() % 4 != 0) {
        return false;
    }
    // Four characters hold at most three bytes, and one byte is spare: 8 characters get a 7-byte
    // buffer, which is then cut to the decoded length.
    std::string output(text.size() / 4 * 3 + 1, '\0');
    int length = base64Decode(text.c_str(), reinterpret_cast<unsigned char*>(output.data()));
    if (length < 0) {
        return false;
    }
    output.resize(static_cast<size_t>(length));
    bytes = std::move(output);
    return true;
}

struct FreeLine {
    void operator()(char* line) const { std::free(line); }
};

}  // namespace

const LdifRecord::Attribute* LdifRecord::find(std::string_view name) const {
    for (const Attribute& attribute : attributes_) {
        if (asciiEqualsIgnoreCase(attribute.name, name)) {
            return &attribute;
        }
    }
    return nullptr;
}

void LdifRecord::add(std::string_view name, std::string_view value) {
    if (value.empty()) {
        return;
    }
    Attribute* attribute = const_cast<Attribute*>(find(name));
    if (attribute == nullptr) {
        attributes_.push_back(Attribute{std::string(name), {}});
        attribute = &attributes_.back();
    }
    for (const std::string& held : attribute->values) {
        if (asciiEqualsIgnoreCase(held, value)) {
            return;
        }
    }
    attribute->values.emplace_back(value);
}

void LdifRecord::clear() {
    attributes_.clear();
    malformed_ = false;
}

LdifReader::LdifReader(const char* path) : file_(path ? std::fopen(path, "re") : nullptr) {}

LdifReader::~LdifReader() {
    close();
}

void LdifReader::close() {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

int LdifReader::open(const char* path) {
    close();
    if (path == nullptr || (file_ = std::fopen(path, "re")) == nullptr) {
        return -1;
    }
    // Unlike the path constructor, this already consumes the first record, so use record() before
    // calling nextRecord() again.
    return nextRecord();
}

void LdifReader::storePending() {
    if (!hasPending_) {
        return;
    }
    hasPending_ = false;
    if (!pendingBase64_) {
        record_.add(pendingName_, pendingValue_);
        return;
    }
    std::string bytes;
    if (decodeBase64(pendingValue_, bytes)) {
        record_.add(pendingName_, bytes);
    } else {
        record_.setMalformed();
    }
}

int LdifReader::nextRecord() {
    record_.clear();
    hasPending_ = false;
    if (file_ == nullptr) {
        return -1;
    }
    bool sawAttribute = false;
    char* buffer = nullptr;
    size_t capacity = 0;
    ssize_t length;
    while ((length = getline(&buffer, &capacity, file_)) >= 0) {
        std::string_view line(buffer, static_cast<size_t>(length));
        if (!line.empty() && line.back() == '\n') {
            line.remove_suffix(1);
        }
        // Skipped without storing the pending attribute, so a comment may stand inside a folded
        // value.
        if (!line.empty() && line.front() == '#') {
            continue;
        }
        // Must precede the continuation test: a line of blanks alone ends the record instead of
        // extending a value. It also keeps front() off an empty line.
        if (isBlankText(line)) {
            if (sawAttribute) {
                break;
            }
            continue;
        }
        if (line.front() == ' ') {
            if (hasPending_) {
                pendingValue_.append(line.substr(1));
            }
            continue;
        }
        // Stored before the colon is looked for, so a continuation after a line without a colon is
        // dropped, not joined to the earlier attribute.
        storePending();
        size_t colon = line.find(':');
        if (colon == std::string_view::npos) {
            continue;
        }
        std::string_view value = line.substr(colon + 1);
        // "cn:: QUJD" leaves ": QUJD" after the first colon; the second colon marks base64 and is
        // removed.
        pendingBase64_ = !value.empty() && value.front() == ':';
        if (pendingBase64_) {
            value.remove_prefix(1);
        }
        pendingName_ = std::string(trimSpace(line.substr(0, colon)));
        pendingValue_ = std::string(trimLeadingSpace(value));
        hasPending_ = true;
        sawAttribute = true;
    }
    // getline() reuses one buffer for all lines, so it is freed once here; the pending name and
    // value are copies and do not depend on it.
    std::unique_ptr<char, FreeLine> owner(buffer);
    storePending();
    return sawAttribute ? 0 : -1;
}
