#include "adminserv/admin_vars.h"

#include "kept_texts.h"
#include "webcore/text_file.h"

#include <cstdlib>
#include <string>

namespace {

bool findVariable(const std::string& text, const std::string& name, std::string& value) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        if (text.compare(start, name.size(), name) == 0 && text.compare(start + name.size(), 2, ": ") == 0) {
            size_t from = start + name.size() + 2;
            value = text.substr(from, end - from);
            return true;
        }
        start = end + 1;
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
    if (webcore::readTextFile(path, text) != webcore::ReadResult::Read || !findVariable(text, name, value)) {
        return nullptr;
    }
    return adminserv::keepForProcess(value);
}

}  // extern "C"
