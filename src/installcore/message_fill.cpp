#include "installcore/message_fill.h"

#include <cstdlib>
#include <string>

#include "foundation/charset.h"

VRString fillMessage(const char* text, const char* value) {
    std::string message = text ? text : "";
    size_t at = message.find("%s");
    if (at != std::string::npos) {
        message.replace(at, 2, value ? value : "(null)");
    }
    return VRString(message.c_str());
}

VRString utf8Form(const char* text) {
    char* converted = toUTF8IfNeeded(text);
    VRString result(converted);
    free(converted);
    return result;
}
