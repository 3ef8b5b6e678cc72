/*
 * Reads and writes whole files as raw bytes, and builds fixture paths from the environment.
 */
#include "support/file_text.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace testsupport {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    // Flushing here brings a late write error, such as a full disk, into the result; the
    // destructor would drop it.
    return static_cast<bool>(out.flush());
}

bool fileExists(const std::string& path) {
    struct stat st;
    // lstat does not follow links, so a dangling link counts as existing.
    return lstat(path.c_str(), &st) == 0;
}

std::string fixturePath(const std::string& relative) {
    const char* directory = getenv("FIXTURES_DIR");
    return std::string(directory ? directory : "") + "/" + relative;
}

}  // namespace testsupport
