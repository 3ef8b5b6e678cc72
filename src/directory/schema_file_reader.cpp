/*
 * Turns an old-style schema file into one LDAPv3 description per successful call of next(). The
 * start of a line selects the form: an attribute takes one line, an object class runs on to a
 * blank line or the end of the file. Either form is gathered into an InstallInfo made fresh for
 * that definition, then handed to toSchemaDefinition(). Between calls the reader keeps nothing but
 * its two streams, so a new reader on the same input carries on where the last one stopped.
 */
#include "directory/schema_file_reader.h"

#include <cstdlib>
#include <memory>
#include <vector>

#include "directory/schema_definition.h"
#include "directory/text_trim.h"
#include "foundation/ascii.h"
#include "foundation/install_info.h"

namespace {

constexpr size_t kMostAttributeTokens = 10;

// Runs of blanks and tabs yield no empty tokens, so callers may use back() on a token.
std::vector<std::string> tokensOf(std::string_view line) {
    std::vector<std::string> tokens;
    size_t position = 0;
    while (position < line.size()) {
        size_t start = line.find_first_not_of(" \t", position);
        if (start == std::string_view::npos) {
            break;
        }
        size_t end = line.find_first_of(" \t", start);
        end = end == std::string_view::npos ? line.size() : end;
        tokens.emplace_back(line.substr(start, end - start));
        position = end;
    }
    return tokens;
}

/// Digits with single dots between them (or nothing).
bool isNumericOid(const std::string& oid) {
    // "1.2" passes; "1..2", ".1" and "1." do not, since a dot must follow a digit and the text
    // must end on one.
    bool afterDigit = false;
    for (char c : oid) {
        if (c >= '0' && c <= '9') {
            afterDigit = true;
        } else if (c == '.' && afterDigit) {
            afterDigit = false;
        } else {
            return false;
        }
    }
    return oid.empty() || afterDigit;
}

bool startsWithIgnoringCase(std::string_view text, const char* prefix) {
    std::string_view expected(prefix);
    return text.size() >= expected.size() && asciiEqualsIgnoreCase(text.substr(0, expected.size()), expected);
}

struct FreeLine {
    void operator()(char* line) const { std::free(line); }
};

}  // namespace

bool SchemaFileReader::readLine(std::string& line) {
    char* buffer = nullptr;
    size_t capacity = 0;
    ssize_t length = getline(&buffer, &capacity, input_);
    std::unique_ptr<char, FreeLine> owner(buffer);
    if (length < 0) {
        return false;
    }
    line.assign(buffer, static_cast<size_t>(length));
    if (!line.empty() && line.back() == '\n') {
        line.pop_back();
    }
    return true;
}

bool SchemaFileReader::readAttribute(const std::string& line, InstallInfo& fields) {
    std::vector<std::string> tokens = tokensOf(line);
    if (tokens.size() > kMostAttributeTokens) {
        std::fputs("Too much element to define attribute\n", messages_);
        return false;
    }
    // At least three words keep the indexes below from wrapping, even when "single" is dropped.
    if (tokens.size() < 3) {
        std::fprintf(messages_, "Parsing error on line: %s\n", line.c_str());
        return false;
    }
    // Keyed by the first word: a line of "attributes ..." thus has no NAME.
    fields.setValue(tokens[0].c_str(), tokens[1].c_str());
    // Read from the end: "attribute foo bar 1.2 cis single" has "single" at 5, the syntax "cis" at
    // 4, the OID "1.2" at 3, and "bar" at 2 becomes the alias. In "attribute foo cis" the word
    // before the syntax is the name, which is not numeric, so the OID becomes "foo-oid".
    size_t last = tokens.size() - 1;
    if (asciiEqualsIgnoreCase(tokens[last], "single")) {
        fields.setValue("single", "single");
        --last;
    }
    fields.setValue("syntax", tokens[last].c_str());
    size_t oidIndex = last - 1;
    const std::string& oid = tokens[oidIndex];
    fields.setValue("oid", isNumericOid(oid) ? oid.c_str() : (tokens[1] + "-oid").c_str());
    if (oidIndex > 2) {
        fields.setValue("alias", tokens[2].c_str());
    }
    if (oidIndex > 3) {
        std::fprintf(messages_, "Multi alias ???? (%d-%d) : %s\n", 2, static_cast<int>(oidIndex - 1), line.c_str());
    }
    return true;
}

void SchemaFileReader::readObjectClass(const std::string& firstLine, InstallInfo& fields) {
    // Key and values outlive a line: "requires cn," followed by a line "sn" stores "cn $ sn" under
    // "requires", and the next word is then a new key.
    std::string key;
    std::string values;
    std::string line = firstLine;
    do {
        std::string_view text = trimSpace(line);
        if (!text.empty() && text.front() == '#') {
            // In a do-while loop this jumps to the condition, so the next line is still read.
            continue;
        }
        for (std::string& token : tokensOf(text)) {
            if (key.empty()) {
                key = token;
                values.clear();
                continue;
            }
            bool more = token.back() == ',';
            if (more) {
                token.pop_back();
            }
            values.append(values.empty() ? "" : " $ ").append(token);
            if (!more) {
                fields.setValue(key.c_str(), values.c_str());
                key.clear();
            }
        }
    } while (readLine(line) && !isBlankText(line));
    // Stores a value list whose last word ended in a comma when the block stopped.
    if (!key.empty() && !values.empty()) {
        fields.setValue(key.c_str(), values.c_str());
    }
}

int SchemaFileReader::next(SchemaDefinition& definition) {
    std::string line;
    while (readLine(line)) {
        if ((!line.empty() && line.front() == '#') || isBlankText(line)) {
            continue;
        }
        std::string text(trimSpace(line));
        InstallInfo fields;
        if (startsWithIgnoringCase(text, "attribute")) {
            if (!readAttribute(text, fields)) {
                return -1;
            }
            definition.kind = SCHEMA_ATTRIBUTE_TYPES;
            definition.name = fields.getValue("attribute") ? fields.getValue("attribute") : "";
        } else if (startsWithIgnoringCase(text, "objectclass")) {
            readObjectClass(text, fields);
            definition.kind = SCHEMA_OBJECT_CLASSES;
            definition.name = fields.getValue("objectclass") ? fields.getValue("objectclass") : "";
        } else {
            continue;
        }
        toSchemaDefinition(definition.kind.c_str(), &fields, definition.text);
        // A definition without a name has no text and is passed over. Kind and name may have
        // changed by then, so use them only after a return of 1.
        if (!definition.text.empty()) {
            return 1;
        }
    }
    return 0;
}
