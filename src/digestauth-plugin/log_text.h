// Values as they go into the error log: a value cannot start or fake a line.
#pragma once

#include <string>

/// The text with every control character and DEL written as "\" and two hexadecimal
/// digits, the escape form DNs use; "(null)" for none.
class LogText {
public:
    explicit LogText(const char* text);
    const char* c_str() const { return text_.c_str(); }

private:
    std::string text_;
};
