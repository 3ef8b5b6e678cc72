/*
 * Keeps one process-wide table of texts, filled from built-in pairs and then overlaid, and hands
 * the texts out ready to show. getMessage fills an empty table on demand, so an earlier
 * fillMessageTable call matters only for overrides. Escapes are resolved on reading, so the table
 * keeps the raw form.
 */
#include "foundation/message_table.h"

#include <cstring>
#include <string>

#include "foundation/ascii.h"

namespace {

/// Constructed on first use, so texts can be asked for during static initialisation.
InstallInfo& messageTable() {
    static InstallInfo table;
    return table;
}

/// Texts from files carry their line breaks as blank, backslash, n.
std::string unescaped(const char* text) {
    std::string result;
    for (const char* p = text; *p; ++p) {
        // The blank goes with the escape; a backslash and n without a blank before them stay as
        // they are. The && chain stops at the NUL, so looking ahead does not pass the end.
        if (p[0] == ' ' && p[1] == '\\' && p[2] == 'n') {
            result += '\n';
            // Two here and one from the loop skip all three characters.
            p += 2;
        } else {
            result += *p;
        }
    }
    return result;
}

bool takesProductName(const char* key) {
    return asciiEqualsIgnoreCase(key, "dialog_welcome_text") ||
           asciiEqualsIgnoreCase(key, "qenz_dialog_welcome_text") ||
           asciiEqualsIgnoreCase(key, "dialog_selection_text1");
}

/// The first "%s" replaced by the argument; table texts are never used as formats.
void fillPlaceholder(std::string& text, const std::string& argument) {
    size_t at = text.find("%s");
    if (at != std::string::npos) {
        text.replace(at, 2, argument);
    }
}

}  // namespace

InstallInfo& globalResource = messageTable();

void fillMessageTable(InstallInfo* override) {
    InstallInfo& table = messageTable();
    // The built-in texts go in only while the table is empty, so a later call does not undo
    // earlier overrides.
    if (table.isEmpty()) {
        for (const MessagePair* pair = string_table; pair->key; ++pair) {
            table.setValue(pair->key, pair->text);
        }
    }
    if (!override) {
        return;
    }
    for (int i = 0; i < override->valueCount(); ++i) {
        const char* key = override->valueNameAt(i);
        const char* text = override->getValue(key);
        if (text && *text) {
            table.setValue(key, text);
        }
    }
}

VRString getMessage(const char* key) {
    InstallInfo& table = messageTable();
    if (table.isEmpty()) {
        fillMessageTable(nullptr);
    }
    const char* text = key ? table.getValue(key) : nullptr;
    if (!text) {
        return VRString();
    }
    std::string message = unescaped(text);
    const char* productName = table.getValue("Name");
    // A text was found, so key is not null here and can be compared.
    if (productName && takesProductName(key)) {
        fillPlaceholder(message, unescaped(productName));
    }
    return VRString(message.c_str());
}

char* unescapeNewlines(const char* text) {
    return text ? strdup(unescaped(text).c_str()) : nullptr;
}
