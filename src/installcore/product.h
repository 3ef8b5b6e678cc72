// Product: one installable component, sub-component, or the package itself, over its .inf data.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/install_info.h"
#include "foundation/vr_string.h"
#include "installcore/installed_file_probe.h"
#include "installcore/product_list.h"

/// A node of a package tree. The package is the root, its children the
/// components of setup.inf, theirs the sub-components of each description.
/// The flags are plain ints set by selection and by the programs' phases;
/// a failed Product counts as not selected everywhere.
class Product {
public:
    Product();
    /// Over .inf data that the caller keeps alive and frees.
    explicit Product(InstallInfo* info);
    /// Over .inf data that the Product frees with itself.
    explicit Product(std::unique_ptr<InstallInfo> info);
    ~Product();
    Product(const Product&) = delete;
    Product& operator=(const Product&) = delete;

    /// Clears the Product and its flags; a new empty children list.
    void reset();
    /// Drops the .inf data and deletes the children and the file log.
    void clear();

    /// Reads directory/fileName as a package description and loads its components.
    /// 0, or -1 when nothing could be loaded.
    int loadPackage(const VRString& directory, const char* fileName);
    /// Loads the sections named by the document's "Packages" list as components,
    /// each with the sections named by its "Components" list as sub-components.
    /// The document stays the caller's. 0, or -1 when it holds no package.
    int loadPackage(InstallInfo* document);
    /// Reads directory/componentFile as the description of the component listed as nickname.
    int loadComponent(const VRString& directory, const char* componentFile, const char* nickname);

    InstallInfo* info() const { return info_; }
    const char* get(const char* key) const;
    void set(const char* key, const char* value);

    /// 2 for "Patch", 1 for "Update", 0 otherwise.
    int type() const;
    /// 1 when its NickName is nickname (ASCII case ignored); 0 for NULL.
    int hasNickname(const char* nickname) const;
    /// 1 when the key's value is "True" (ASCII case ignored).
    int isTrue(const char* key) const;
    int isChecked() const;
    int isMandatory() const;
    int isVisible() const;

    /// Selects the Product when it is checked, mandatory or has children, and
    /// then the defaults of its children.
    void selectDefaults();
    /// selected = 1 / 0 on the Product and every descendant; returns the child count.
    int selectAll();
    int unselectAll();

    ProductList* children() const { return children_.get(); }
    int childCount() const;
    int visibleChildCount() const;
    Product* child(int index) const;
    Product* findChild(const char* nickname) const;

    /// nickname -> required version for each item of the list key ("4.0" when
    /// an item names no version); NULL when there is nothing.
    std::unique_ptr<InstallInfo> getVersionList(const char* listKey);
    /// Appends every leaf below this Product, in tree order, to a referring list.
    void collectLeaves(ProductList* list);

    /// Against an installed copy: 1 newer and compatible, -1 newer but the
    /// installed version is too old to replace, -2 older, else 0 or the
    /// build-number comparison when buildCheck is set.
    int compareVersion(const Product* installed, int buildCheck) const;
    /// Negative when this security level is below the other's; 0 when levels
    /// are not compared.
    int compareSecurity(const Product* other) const;
    /// 1 when version, security, build number and revision all equal the installed copy's.
    int isIdentical(const Product* installed) const;

    /// Creates "Destination" (mode 0755) and copies each of the "Files" numbered
    /// files "File1", "File2", ... from "Location" into it, mode 0770.
    /// 0, or -1 at the first failure.
    int installNumberedFiles();

    /// The key's value in the answers section named by the NickName, else in
    /// the .inf data; NULL when neither holds it.
    const char* setting(InstallInfo* answers, const char* key) const;
    /// Saves the "BackupFiles" and "RestoreFiles" files, then extracts each
    /// "Archive" into the "Destination" (else the server root), recording the
    /// installed files in the file log. Empty, or the first failure's message.
    VRString install(const char* serverRoot, const char* sourceDirectory, InstallInfo* answers);
    /// With a tar program the tar variant, else unzipArchive.
    VRString extractArchive(const char* target, const char* archive, const char* tarProgram, const char* extra);
    /// Extracts every member into target with the installer's hooks. Empty, or
    /// the message of the extractor's exit code.
    VRString unzipArchive(const char* target, const char* archive);
    /// Runs tarProgram with flags, the archive and extra (when given) in target;
    /// "Error untarring archive" when it fails.
    VRString untarArchive(const char* target, const char* archive, const char* tarProgram, const char* flags,
                          const char* extra);
    /// Adds the archive's uncompressed size to sizeKB; prints nothing.
    void listArchive(const char* archive);
    /// The size of the Product's archives in KB; 0 without "Archive". Sizes
    /// are summed in 64 bits and stop at the largest value, never wrap.
    long long archiveSizeKB(const char* sourceDirectory, InstallInfo* answers);
    /// Copies each file of the list listKey ("BackupFiles": to name + "." + the
    /// UTC time in 14 digits, recorded in the file log; "RestoreFiles": to
    /// name + ".backup"). Relative names are below target. A file's directory is
    /// reached as placeComponentFile reaches it, never through a link below target;
    /// one not reached so is skipped with a log line. A link is copied as a link,
    /// never what it points to; anything but a file or a link is skipped with a
    /// log line.
    void backupFiles(const char* listKey, const char* target, const char* serverRoot);
    /// Copies each "RestoreFiles" file back from its ".backup" copy, which then goes;
    /// the files are reached as backupFiles reaches them.
    void restoreFiles(const char* base);
    /// The directory install() saved the files in (its target); empty before.
    const VRString& backupDirectory() const { return backupDirectory_; }
    /// A logged entry that removal leaves on principle, and why.
    struct EntryLeft {
        std::string path;
        const char* reason;
    };
    /// Removes the files and directories of the file log that lie inside the
    /// server root or the Product's destination, but for the kept ones, never
    /// through a symbolic link nor below a directory another user could have moved
    /// there. An entry belongs to the deeper of the two that holds it: its kept names
    /// are matched relative to that place, and that place's judgement governs it. The
    /// destination is entered only when it exists and no directory or link on its way,
    /// as recorded, can be changed by users other than root and the running user
    /// (judgeExistingDirectory). Entries still there that removal never touches
    /// (outside both, below a link, below a directory another user could have moved,
    /// or below such a destination) are named in the setup log and added to refused.
    /// Returns the number of entries still there that keep the file log: those not
    /// removable, those below a directory another user could have moved or a
    /// destination not entered, and those outside when no entry lies inside (a root
    /// moved or copied); the file log goes only when that is 0.
    /// Without the server root's lock nothing is removed and the file log counts as 1.
    int removeFiles(const char* serverRoot, std::vector<EntryLeft>* refused = nullptr);
    /// Moves the post-uninstall program to serverRoot/<its name>-post, where
    /// removal does not reach it; program becomes the new path. A program outside
    /// the server root, or one that placeComponentProgram refuses, stays where it
    /// is and is not run: program becomes empty.
    void renamePostUninstall(const char* serverRoot, VRString& program);

    /// The component's programs, run without a shell. Each returns 0 when the component
    /// names no such program, else the program's wait status; a program that cannot be
    /// started reads as exit code 127, one ended by a signal as 128 + the signal. A
    /// program in the server root (all but the pre-install one, which the package holds)
    /// that placeComponentProgram refuses is not started.
    /// installType: the answers' "InstallType" (NULL: typical); runMode 2 is a silent run.
    int runPreInstall(const char* serverRoot, const char* sourceDirectory, const char* installType, int runMode,
                      const char* logPath, const char* cachePath);
    /// The post-install program in the server root, then, when it succeeded, the schema
    /// and LDIF updates; 0 or the first failing status.
    int runPostInstall(const char* serverRoot, const char* sourceDirectory, const char* cachePath,
                       InstallInfo* answers);
    /// Applies each "UpdateSchema" file to the configuration directory; the last file's result.
    int updateSchema(const char* sourceDirectory, InstallInfo* answers);
    /// Imports the "UpdateLdif" files below the administration domain; 0 or the first failure.
    int updateLdif(const char* sourceDirectory, InstallInfo* answers);
    int runPreUninstall(const char* serverRoot, const char* filePath);
    int runPostUninstall(const char* serverRoot, const char* filePath);

    uint64_t sizeKB() const { return sizeKB_; }
    void setSizeKB(uint64_t kb) { sizeKB_ = kb; }
    InstallInfo* fileLog() const { return fileLog_.get(); }
    void setFileLog(std::unique_ptr<InstallInfo> fileLog) { fileLog_ = std::move(fileLog); }
    /// Where an extraction checks that recorded files are still installed.
    InstalledFileProbe& installedFiles() { return installedFiles_; }
    const VRString& setupDir() const { return setupDir_; }
    void setSetupDir(const VRString& directory) { setupDir_ = directory; }

    /// 0 turns the comparison of security levels off for the whole run.
    static int _needSecurity;

    int selected = 0;
    int failed = 0;
    int preConfigured = 0;
    int installed = 0;
    int versionOk = 1;
    int securityOk = 1;
    int older = 0;
    int identical = 0;

private:
    void adopt(std::unique_ptr<InstallInfo> info);

    InstallInfo* info_ = nullptr;
    std::unique_ptr<InstallInfo> ownedInfo_;
    std::unique_ptr<ProductList> children_;
    std::unique_ptr<InstallInfo> fileLog_;
    InstalledFileProbe installedFiles_;
    VRString setupDir_;
    VRString backupDirectory_;
    uint64_t sizeKB_ = 0;
};
