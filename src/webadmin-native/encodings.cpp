/*
 * Loads the encodings file into name and value pairs and offers a cursor over them.
 * get_supported_encodings reads the whole file into memory and hands it as a stream to
 * readEncodings, which cuts each key line in place with getValue and adds the pair.
 * Encodings::next then walks the pairs, filling in the name where a value is missing.
 */
#include "webadmin-native/encodings.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "foundation/file_handles.h"
#include "foundation/reached_file.h"

namespace {

constexpr int ENCODING_PAIRS = 140;
constexpr size_t LINE_SIZE = 1024;
constexpr size_t PATH_SIZE = 1024;
/// Far above any real encodings file; a larger one is not read.
constexpr size_t ENCODINGS_FILE_LIMIT = size_t(1) << 20;
constexpr char ENCODINGS_DIR[] = "bin/https/httpadmin";

// The cast matters: isspace is undefined for a negative char, which bytes above 0x7F can be.
bool isWhite(char c) {
    return isspace(static_cast<unsigned char>(c)) != 0;
}

/// Skips what is left of a line longer than the line buffer.
void skipRestOfLine(FILE* stream) {
    // An int, so that EOF stays distinct from the byte 0xFF.
    int c;
    do {
        c = fgetc(stream);
    } while (c != EOF && c != '\n');
}

}  // namespace

Encodings::Encodings() : NVPairs(ENCODING_PAIRS), index(0), name(nullptr), value(nullptr) {}

// index is the position of the pair to fetch next; it stays put at the end, so a further call asks
// for the same position again.
bool Encodings::next() {
    name = findName(index);
    if (!name) {
        value = nullptr;
        return false;
    }
    ++index;
    value = findValue(name);
    if (!value || !*value) {
        value = name;
    }
    return true;
}

char* skipWhitespaces(char* text) {
    if (!text) {
        return text;
    }
    while (*text && isWhite(*text)) {
        ++text;
    }
    return text;
}

int emptyLine(const char* text) {
    if (!text) {
        return 1;
    }
    for (; *text; ++text) {
        if (!isWhite(*text)) {
            return 0;
        }
    }
    return 1;
}

int commentLine(const char* text) {
    return text && (text[0] == '#' || text[0] == '!') ? 1 : 0;
}

int isKeyValueSeparator(char c) {
    return c == '=' || c == ':' ? 1 : 0;
}

// For "UTF-8 = Unicode" the key ends at the first space, then the "=" and the white space around
// it are skipped, which leaves "Unicode". A key followed directly by a line break gives "", not
// NULL.
char* getValue(char* line) {
    char* end = line;
    while (*end && !isWhite(*end) && !isKeyValueSeparator(*end)) {
        ++end;
    }
    if (!*end) {
        return nullptr;
    }
    // Noted before the terminator overwrites the character; at most one separator is skipped, so
    // "a==b" gives the value "=b".
    bool separated = isKeyValueSeparator(*end);
    *end = '\0';
    char* value = skipWhitespaces(end + 1);
    if (!separated && isKeyValueSeparator(*value)) {
        value = skipWhitespaces(value + 1);
    }
    size_t length = strlen(value);
    if (length > 0 && value[length - 1] == '\n') {
        value[length - 1] = '\0';
    }
    return value;
}

// Blank and comment lines count too, so 0 means that nothing could be read from the stream.
int readEncodings(FILE* stream, Encodings& encodings) {
    char line[LINE_SIZE];
    int lines = 0;
    while (fgets(line, sizeof line, stream)) {
        ++lines;
        if (!strchr(line, '\n') && !feof(stream)) {
            // Longer than a line may be: its first part is the line.
            skipRestOfLine(stream);
        }
        if (emptyLine(line) || commentLine(line)) {
            continue;
        }
        char* key = skipWhitespaces(line);
        const char* value = getValue(key);
        encodings.addPair(key, value);
    }
    return lines;
}

Encodings* get_supported_encodings() {
    auto* encodings = new (std::nothrow) Encodings();
    if (!encodings) {
        return nullptr;
    }
    const char* root = getenv("ORBISK_ROOT");
    int lines = 0;
    if (root) {
        std::string path = std::string(root) + "/" + ENCODINGS_DIR + ENCODINGS_FILE;
        // The server root's owner may put a FIFO, a device or a link there: only a regular file is read.
        std::string text;
        bool read = path.size() < PATH_SIZE && readReachedRegularFile(path.c_str(), ENCODINGS_FILE_LIMIT, &text).empty();
        // The stream reads text's own buffer, so text is declared first and outlives it. An empty
        // text opens no stream and ends in the default pair.
        UniqueFile file(read && !text.empty() ? fmemopen(text.data(), text.size(), "r") : nullptr);
        if (file.get()) {
            lines = readEncodings(file.get(), *encodings);
        }
    }
    if (lines == 0) {
        encodings->addPair(DEFAULT_ENCODING, DEFAULT_ENCODING);
    }
    return encodings;
}
