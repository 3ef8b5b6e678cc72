// The command line of a scheduled job: building it from checked values and
// reading the update options back.
#include "webadmin-native/cron_base.h"

#include <cctype>
#include <cstring>
#include <strings.h>

namespace {

constexpr char SEARCH_ADMIN[] = "/bin/https/bin/searchadmin";
constexpr char OPTION_OR_DOTS[] = ": it must not begin with \"-\" nor be \".\" or \"..\".";

/// Letters, digits, ".", "_" and "-", at least one: a word the shell and the
/// scheduler take as it is.
bool plainWord(const char* text, bool slashes = false) {
    if (!text || !*text) {
        return false;
    }
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c) {
        if (!isalnum(*c) && *c != '.' && *c != '_' && *c != '-' && !(slashes && *c == '/')) {
            return false;
        }
    }
    return true;
}

/// A value the command's own parser would take for an option or a directory
/// name rather than for the value it is.
bool optionOrDots(const char* text) {
    return text && (text[0] == '-' || strcmp(text, ".") == 0 || strcmp(text, "..") == 0);
}

/// Nothing that would end the double quotes or act inside them, and no control characters.
bool quotablePattern(const char* text) {
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c) {
        if (*c < 0x20 || *c == 0x7f || strchr("\"$`\\", *c)) {
            return false;
        }
    }
    return true;
}

bool beginsWith(const char* text, const char* prefix) {
    return text && strncmp(text, prefix, strlen(prefix)) == 0;
}

/// Where the value after the option starts, searching from "from"; NULL when absent.
const char* optionValue(const char* from, const char* option) {
    const char* found = strstr(from, option);
    return found ? found + strlen(option) : nullptr;
}

/// Where the value that getValueFor reads at value ends in the command.
const char* valueEnd(const char* value) {
    if (*value == '"') {
        const char* quote = strchr(value + 1, '"');
        return quote ? quote + 1 : value + strlen(value);
    }
    return value + strcspn(value, " ");
}

}  // namespace

void CronBase::getValueFor(const char* source, char* destination) {
    size_t length;
    if (*source == '"') {
        ++source;
        const char* quote = strchr(source, '"');
        length = quote ? static_cast<size_t>(quote - source) : strlen(source);
    } else {
        length = strcspn(source, " ");
    }
    length = length < CRON_COMMAND_SIZE ? length : CRON_COMMAND_SIZE - 1;
    memcpy(destination, source, length);
    destination[length] = '\0';
}

void CronBase::parseCommand(const char* command, char* pattern, char* encoding, int& recursive) {
    pattern[0] = encoding[0] = '\0';
    recursive = 0;
    if (!command) {
        return;
    }
    // Each option is looked for after the value before it, so a pattern that
    // holds " -enc " is read back whole.
    const char* from = command;
    if (const char* value = optionValue(from, "-pattern ")) {
        getValueFor(value, pattern);
        from = valueEnd(value);
    }
    if (const char* value = optionValue(from, "-enc ")) {
        getValueFor(value, encoding);
        from = valueEnd(value);
    }
    if (const char* value = optionValue(from, "-recursive ")) {
        recursive = strncasecmp(value, "true", 4) == 0 ? 1 : 0;
    }
}

int CronBase::getCommandString(const char* collection, const char* taskType, const char* pattern,
                               const char* encoding, int recursive, char* out) {
    out[0] = '\0';
    bool update = beginsWith(taskType, "Update");
    const struct {
        const char* what;
        const char* value;
        bool checked;
        bool slashes;
    } words[] = {
        {"server root", root_.c_str(), true, true},
        {"instance", instance_.c_str(), true, false},
        {"virtual server", vs_.c_str(), true, false},
        {"collection", collection, true, false},
        {"task type", taskType, true, false},
        {"encoding", encoding, update, false},
    };
    for (const auto& word : words) {
        if (word.checked && !plainWord(word.value, word.slashes)) {
            return refuse(CRON_VALUE_REFUSED, std::string("Invalid ") + word.what +
                                                  ": only letters, digits, \".\", \"_\" and \"-\" are allowed.");
        }
        if (word.checked && optionOrDots(word.value)) {
            return refuse(CRON_VALUE_REFUSED, std::string("Invalid ") + word.what + OPTION_OR_DOTS);
        }
    }
    if (update && (!pattern || !quotablePattern(pattern))) {
        return refuse(CRON_VALUE_REFUSED, "Invalid pattern: double quotes, dollar signs, backquotes, backslashes "
                                          "and control characters are not allowed.");
    }
    if (update && optionOrDots(pattern)) {
        return refuse(CRON_VALUE_REFUSED, std::string("Invalid pattern") + OPTION_OR_DOTS);
    }
    std::string command = root_ + SEARCH_ADMIN + " " + (beginsWith(taskType, "Reindex") ? "reindexcoll " : "adddocs ") +
                          "-instance " + instance_ + " -vs " + vs_ + " -collection " + collection;
    if (update) {
        command += std::string(" -pattern \"") + pattern + "\" -enc " + encoding + " -recursive " +
                   (recursive ? "true " : "false ");
    }
    if (command.size() >= CRON_COMMAND_SIZE) {
        return refuse(CRON_TOO_LONG, "The command line of the schedule is too long.");
    }
    memcpy(out, command.c_str(), command.size() + 1);
    return CRON_OK;
}
