// Extraction of every member of an archive into the target directory, with the caller's hooks.
#pragma once

#include "installcore/unzip_archive.h"
#include "installcore/unzip_hook_fields.h"
#include "installcore/unzip_member_name.h"
#include "installcore/unzip_report.h"
#include "installcore/unzip_target_tree.h"

#include <string>
#include <vector>

/// Members are extracted in archive order. A file or link is written under a
/// temporary name and moved over its path only once it is complete and its
/// CRC-32 matched; directories get their permissions and times at the end,
/// deepest first, so that their contents can still be written.
class ArchiveExtractor {
public:
    /// targetPath: the extraction directory as the caller named it, the start of every hook path.
    ArchiveExtractor(ZipArchive& archive, TargetTree& tree, const TakenHooks& hooks, UnzipReport& report,
                     const std::string& targetPath);

    void run();

private:
    enum class Outcome { done, failed, unsupported, stop };
    struct DirectoryAttributes {
        std::vector<std::string> components;
        mode_t permissions;
        struct timespec modified;
    };

    Outcome extract(const MemberInfo& info);
    Outcome extractDirectory(const MemberInfo& info, const MemberPath& path, const std::string& hookPath);
    Outcome extractFile(const MemberInfo& info, const MemberPath& path, const std::string& hookPath);
    Outcome extractLink(const MemberInfo& info, const MemberPath& path, const std::string& hookPath);
    /// Enters the directory of the first count components; false after reporting why not.
    bool enterDirectory(const MemberPath& path, size_t count);
    bool skippedByHook(const std::string& hookPath, const MemberInfo& info);
    bool placeEntry(class TemporaryEntry& entry, const std::string& name, const std::string& hookPath);
    void memberDone(const std::string& hookPath, const MemberInfo& info);
    Outcome readFailure(ReadStatus status, const std::string& hookPath, uint32_t crc, uint32_t expectedCrc);
    Outcome writeFailure(const std::string& hookPath, int error);
    void applyDirectoryAttributes();

    ZipArchive& archive_;
    TargetTree& tree_;
    const TakenHooks& hooks_;
    UnzipReport& report_;
    std::string targetPath_;
    mode_t creationMask_;
    bool renamed_ = false;
    std::vector<DirectoryAttributes> directories_;
};
