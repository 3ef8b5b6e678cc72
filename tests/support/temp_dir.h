// A private directory that lives as long as the test needs it.
#pragma once

#include <string>

namespace testsupport {

/// Creates a fresh directory under $TMPDIR (or /tmp) and removes it, with
/// everything below it, when it goes out of scope.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    /// path() + "/" + relative
    std::string file(const std::string& relative) const;

private:
    std::string path_;
};

}  // namespace testsupport
