// Text helpers of the server: bounded formatting and shell-expression matching.
#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/// vsnprintf into size bytes; always terminated when size > 0.
int INTutil_snprintf(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));

/// 0 when text matches the shell expression, 1 when it does not, -1 when the
/// expression is malformed or too large to match. Case-sensitive.
/// Syntax: * any run, ? any one character, [set] with ranges a-z and a leading
/// ^ or ! for "not", \c the character c, (alt1|alt2|...) alternatives (nestable).
int INTshexp_cmp(const char* text, const char* expression);

#ifdef __cplusplus
}
#endif
