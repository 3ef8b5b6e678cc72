// A private directory of one run in the temporary directory, for one file that holds passwords.
#pragma once

#include <climits>

/// A directory made with mkdtemp (mode 0700), so that no other user can plant or read a
/// file at the name of the one file it holds. The names live in fixed buffers, so that
/// remove() may run in a signal handler.
class PrivateDirectory {
public:
    PrivateDirectory() = default;
    PrivateDirectory(const PrivateDirectory&) = delete;
    PrivateDirectory& operator=(const PrivateDirectory&) = delete;

    /// Makes "<temporaryDirectory>/<prefix>.XXXXXX" and names "<fileName>" in it; false
    /// (errno set) when it cannot be made.
    bool create(const char* temporaryDirectory, const char* prefix, const char* fileName);
    /// Deletes the file and what its atomic writer may have left half-written, then
    /// the directory unless something else is still in it; only async-signal-safe
    /// calls. Nothing once removed.
    void remove();

    /// Empty before create and after remove.
    const char* directory() const { return directory_; }
    const char* file() const { return file_; }

private:
    char directory_[PATH_MAX] = "";
    char file_[PATH_MAX] = "";
};
