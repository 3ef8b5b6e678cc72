/*
 * Looks up one configuration variable by reading the whole file anew on each call, so an edit
 * shows at the next call. The first matching line wins, and its value is copied into the
 * process-long store, one more kept text for each successful call.
 */
#include "adminserv/admin_vars.h"

#include "kept_texts.h"
#include "webcore/text_file.h"

#include <cstdlib>
#include <string>

namespace {

/// Far above the few variables of the administration server.
constexpr size_t ADMSERV_CONF_LIMIT = size_t(1) << 20;

bool findVariable(const std::string& text, const std::string& name, std::string& value) {
    for (const std::string& line : webcore::splitLines(text)) {
        // For the name User, "User: webadmin" gives webadmin and "UserName: x" fails the second
        // test. The first test must come first: it proves the line long enough for the second
        // compare, which throws when its start lies past the end.
        if (line.compare(0, name.size(), name) == 0 && line.compare(name.size(), 2, ": ") == 0) {
            value = line.substr(name.size() + 2);
            return true;
        }
    }
    return false;
}

}  // namespace

extern "C" {

char* get_vradm_var(const char* name) {
    const char* path = getenv("ADMSERV_CONF");
    if (!name || !*name || !path) {
        return nullptr;
    }
    std::string text;
    std::string value;
    if (webcore::readTextFile(path, ADMSERV_CONF_LIMIT, text) != webcore::ReadResult::Read || !findVariable(text, name, value)) {
        return nullptr;
    }
    return adminserv::keepForProcess(value);
}

}  // extern "C"
