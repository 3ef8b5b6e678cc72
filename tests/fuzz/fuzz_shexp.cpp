// Shell-expression matching on any text and expression: the input up to its
// first newline is the text, the rest the expression.
#include "webcore/util.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    size_t newline = input.find('\n');
    std::string text = input.substr(0, newline).c_str();
    std::string expression = newline == std::string::npos ? "" : input.substr(newline + 1).c_str();
    int result = INTshexp_cmp(text.c_str(), expression.c_str());
    if (result < -1 || result > 1) {
        __builtin_trap();
    }
    return 0;
}
