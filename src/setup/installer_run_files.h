// The private directory of one setup run, holding its temporary install cache and log.
#pragma once

#include <memory>
#include <string>

#include "installcore/private_directory.h"

class InstallInfo;

/// The run's private directory (installcore/private_directory.h) with the install cache
/// in it. remove(), also when the object goes, deletes the cache, and the directory with
/// it unless the log is still there (a log that could not be copied into the server root
/// is kept).
class RunFiles {
public:
    /// NULL (errno set) when the directory cannot be made.
    static std::unique_ptr<RunFiles> create(const std::string& temporaryDirectory);
    ~RunFiles() { remove(); }
    RunFiles(const RunFiles&) = delete;
    RunFiles& operator=(const RunFiles&) = delete;

    std::string cachePath() const { return directory_.file(); }
    std::string logPath() const { return std::string(directory_.directory()) + "/setup.log"; }

    /// Async-signal-safe, so that a signal handler may call it.
    void remove() { directory_.remove(); }

    /// Writes the answers to the cache, mode 0600 from its first byte. What a program left
    /// at the cache's name (a copy, a link, another mode) is replaced as long as the
    /// directory is still the run's own. 0, or -1 (errno set).
    int writeCache(const InstallInfo& answers) const;

private:
    RunFiles() = default;

    PrivateDirectory directory_;
};
