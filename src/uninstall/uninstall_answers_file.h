// The answers file that every uninstall program of the run is given with " -f".
#pragma once

#include <climits>

class InstallInfo;

/// The answers hold the administrator's password: they are written, mode 0600, into a
/// directory of their own made with mkdtemp (mode 0700), so that no other user can plant
/// or read a file at their name. The file and the directory go with the object, or
/// earlier through remove, which the interrupt handler may call.
class AnswersFile {
public:
    AnswersFile() = default;
    ~AnswersFile() { remove(); }
    AnswersFile(const AnswersFile&) = delete;
    AnswersFile& operator=(const AnswersFile&) = delete;

    /// Writes the answers (separator mode 1) below the temporary directory, replacing an
    /// earlier file of this object. The file's path; NULL when it could not be written.
    const char* write(const InstallInfo& answers, const char* temporaryDirectory);
    /// Deletes the file and the directory; only async-signal-safe calls.
    void remove();

    /// Empty before write.
    const char* path() const { return file_; }

private:
    char directory_[PATH_MAX] = "";
    char file_[PATH_MAX] = "";
};
