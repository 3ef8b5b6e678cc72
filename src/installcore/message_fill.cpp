/*
 * Fills the "%s" places of a text from left to right by search and replace, and converts texts to
 * UTF-8.
 */
#include "installcore/message_fill.h"

#include <cstdlib>
#include <string>

#include "foundation/charset.h"

VRString fillMessage(const char* text, const char* value) {
    return fillMessage(text, {value});
}

VRString fillMessage(const char* text, std::initializer_list<const char*> values) {
    std::string message = text ? text : "";
    size_t at = 0;
    for (const char* value : values) {
        at = message.find("%s", at);
        // Values left over are dropped; "%s" places left over stay in the text.
        if (at == std::string::npos) {
            break;
        }
        std::string inserted = value ? value : "(null)";
        // "%s in %s" with "a%s" and "b" becomes "a%s in b".
        message.replace(at, 2, inserted);
        // A value is never read as part of the text: the next "%s" lies after it.
        at += inserted.size();
    }
    return VRString(message.c_str());
}

VRString utf8Form(const char* text) {
    char* converted = toUTF8IfNeeded(text);
    VRString result(converted);
    free(converted);
    return result;
}
