// Reading a settings file that someone else may have named: never waits on it, never reads without end.
#pragma once

#include <cstddef>
#include <string>

/// The largest answers file or install cache the programs take from their command line.
constexpr size_t SETTINGS_FILE_LIMIT = 4 * 1024 * 1024;

/// Reads the whole file at path into *content. The file is opened without waiting (a FIFO
/// with no writer does not block) and taken only when it is a regular file of at most limit
/// bytes, so that a FIFO, a device, a socket or a directory is refused before anything is
/// read. Empty on success; otherwise why not, as "<path>: <reason>", and *content is empty.
std::string readRegularFile(const char* path, size_t limit, std::string* content);
