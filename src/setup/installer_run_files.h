// The private directory of one setup run, holding its temporary install cache and log.
#pragma once

#include <memory>
#include <string>

class InstallInfo;

/// A directory made with mkdtemp (mode 0700) in the temporary directory. The cache
/// lives in it so that no other user can plant or read a file at its name. When the
/// object goes, the cache is removed, and the directory with it unless the log is
/// still there (a log that could not be copied into the server root is kept).
class RunFiles {
public:
    /// NULL (errno set) when the directory cannot be made.
    static std::unique_ptr<RunFiles> create(const std::string& temporaryDirectory);
    ~RunFiles();
    RunFiles(const RunFiles&) = delete;
    RunFiles& operator=(const RunFiles&) = delete;

    const std::string& directory() const { return directory_; }
    std::string cachePath() const { return directory_ + "/install.inf"; }
    std::string logPath() const { return directory_ + "/setup.log"; }

    /// Writes the answers to the cache, mode 0600 from its first byte. What a program left
    /// at the cache's name (a copy, a link, another mode) is replaced as long as the
    /// directory is still the run's own. 0, or -1 (errno set).
    int writeCache(const InstallInfo& answers) const;

private:
    explicit RunFiles(std::string directory) : directory_(std::move(directory)) {}

    std::string directory_;
};
