// Whole-file reads and writes for test set-up and checks.
#pragma once

#include <string>

namespace testsupport {

/// The file's bytes; empty when it cannot be read.
std::string readFile(const std::string& path);
/// Writes the bytes, replacing the file; returns false on failure.
bool writeFile(const std::string& path, const std::string& bytes);
bool fileExists(const std::string& path);
/// The path of a file under the test fixtures directory (FIXTURES_DIR).
std::string fixturePath(const std::string& relative);

}  // namespace testsupport
