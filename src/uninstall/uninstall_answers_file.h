// The answers file that every uninstall program of the run is given with " -f".
#pragma once

#include "installcore/private_directory.h"

class InstallInfo;

/// The answers hold the administrator's password: they are written, mode 0600, into a
/// private directory of their own (installcore/private_directory.h). The file and the
/// directory go with the object, or earlier through remove, which the interrupt handler
/// may call.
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
    void remove() { directory_.remove(); }

    /// Empty before write.
    const char* path() const { return directory_.file(); }

private:
    PrivateDirectory directory_;
};
