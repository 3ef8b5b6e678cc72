/*
 * Formats messages into fixed buffers and returns pointers to them, so no result is freed and each
 * lasts only until its buffer is reused.
 */
#include "web-preinstall/install_messages.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Per thread: the administration server calls in from several JVM threads.
thread_local char formatErrorBuffer[INSTALL_MESSAGE_SIZE];
// Separate from formatErrorBuffer, so errorText's result can be an argument of formatError without
// being overwritten while it is read.
thread_local char errorTextBuffer[256];

char* formatInto(char* buffer, const char* format, va_list arguments) {
    vsnprintf(buffer, INSTALL_MESSAGE_SIZE, format, arguments);
    return buffer;
}

}  // namespace

char* formatMessage(char* buffer, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    formatInto(buffer, format, arguments);
    va_end(arguments);
    return buffer;
}

char* formatError(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    formatInto(formatErrorBuffer, format, arguments);
    va_end(arguments);
    return formatErrorBuffer;
}

const char* errorText(int error) {
    // This strerror_r returns the text, which need not lie in the buffer passed.
    return strerror_r(error, errorTextBuffer, sizeof errorTextBuffer);
}
