// Message results of the installation file utilities.
#pragma once

#include <cstddef>

/// Size of each message buffer; longer messages are cut to fit.
inline constexpr size_t INSTALL_MESSAGE_SIZE = 8192;

extern "C" {
/// Formats into this thread's message buffer and returns it; the next message
/// of the same thread overwrites it.
char* formatError(const char* format, ...) __attribute__((format(printf, 1, 2)));
}

/// Formats into the given buffer of INSTALL_MESSAGE_SIZE bytes and returns it.
char* formatMessage(char* buffer, const char* format, ...) __attribute__((format(printf, 2, 3)));

/// The system's text for an error number, safe on any thread.
const char* errorText(int error);
