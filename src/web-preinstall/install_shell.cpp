/*
 * Runs shell commands, and either detects metacharacters in a text or quotes the text so that a
 * shell takes them literally.
 */
#include "web-preinstall/install_shell.h"

#include <cstdlib>
#include <cstring>

int runCommand(const char* command) {
    return command ? system(command) : -1;
}

int httpconf_has_metachars(const char* text) {
    return text && strcspn(text, SHELL_METACHARACTERS) < strlen(text) ? 1 : 0;
}

std::string shellQuote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') {
            // Closes the quotes, adds an escaped quote and opens them again: it's becomes
            // 'it'\''s'.
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}
