// Installer: setup's session, with its run mode, install type, options and package flags.
#pragma once

#include <memory>
#include <string>

#include "foundation/install_info.h"
#include "foundation/vr_string.h"
#include "installcore/component_program_flags.h"
#include "installcore/setup_session.h"
#include "setup/installer_run_files.h"

class ServerRootLock;

/// Run modes of setup.
enum InstallerMode {
    INSTALLER_INTERACTIVE = 1,
    INSTALLER_SILENT = 2,
    INSTALLER_BINARIES_ONLY = 4,
};

/// The state of one setup run: the SetupSession with what only setup has, and the
/// operations of its phases and checks. The phases hand the answers to the component
/// programs through the temporary install cache and take back what they changed.
class Installer : public SetupSession {
public:
    Installer();
    /// Construction and the command line: optionStatus holds what parseOptions made of it.
    Installer(int argc, char** argv);
    ~Installer();

    int mode = INSTALLER_INTERACTIVE;
    int installType = 2;
    /// The directory the package was loaded from.
    VRString packageDir;
    VRString scriptPath;
    /// The setup log: a temporary path during the run, the copy in the server root after closeLog.
    VRString logPath;
    int configDirectoryNeedCache = 0;
    int checkBuildNumbers = 1;
    VRString infFileName;
    int keepInstallCache = 0;
    int skipPhases = 0;
    int domainRequired = 1;
    /// -1 to run on, else the status the process ends with (see parseOptions).
    int optionStatus = -1;

    /// Takes over a new answers document (the old one is deleted).
    void setAnswers(std::unique_ptr<InstallInfo> document);
    /// Makes the run's private directory and names the temporary install cache and
    /// log in it. 0, or -1 (errno set) when the directory cannot be made.
    int createRunFiles();
    /// Deletes the temporary install cache and the run's private directory when nothing
    /// else (a log not copied) is in it; only async-signal-safe calls.
    void removeRunFiles();
    /// Removes the run's files as removeRunFiles does, then SetupSession::abort.
    [[noreturn]] void endRun(int status);
    /// Starts the setup log at logPath.
    void openLog();
    /// Ends the log with "DONE" and moves it to the server root's setup directory;
    /// it stays at its temporary path when it cannot be copied there.
    void closeLog();

    // The driver: command line, start-up, validation, the install sequence and its end.
    /// -1 to run on, else the status the process ends with (after -h, -v or an option error).
    int parseOptions(int argc, char** argv);
    int init();
    void setInteractiveDefaults(InstallInfo* defaults);
    int createWizard();
    /// 0 when the installation completed, else 1.
    int install();
    int runWizard();
    int checkSilentAnswers();
    int checkBinaryInstall();
    void writeInstallInf();

    // Package and phases.
    int loadPackage(const VRString& directory, const char* fileName);
    void clearExcluded();
    void compareWithInstalled();
    int preInstall();
    int unzipComponents();
    int postInstall();
    int runPhaseProgram(Product* product, const char* phase);
    int extractComponents();
    int extractSubcomponents(Product* product);
    long long requiredSpaceKB();
    int hasEnoughDiskSpace();
    void listSelectedComponents(Product* product, int nested);

    // Records in the server root.
    // Each returns 0, or -1 when a record could not be written (reported; a top-level
    // component whose record was not written is marked failed and left out of setup.inf).
    /// refreshEntries 0: the records only, the configuration directory is left alone.
    int updateSetupInf(int refreshEntries = 1);
    int writeComponentInfs(Product* product, InstallInfo* parentRecord, int refreshEntries = 1);
    int recordPatch(Product* patch, InstallInfo* parentRecord);
    void writeProductEntry(Product* product);

    // Checks: an empty message means no problem.
    VRString checkServerRoot(const char* path);
    /// The server root's refusals for the "Destination" of each selected component, judged
    /// as written; makes the missing directories and keeps the resolved form in the answers.
    /// Made again under the server root's lock on the completed selection.
    VRString checkDestinations();
    /// An error naming the list of installed components, or the first selected component, whose
    /// records another user could have changed.
    VRString checkRecords();
    VRString checkOverwrite(ProductList* list);
    VRString checkDependencies(ProductList* list);
    VRString checkSelectionDependencies(ProductList* list, int includeLater);
    /// Once the run holds the server root's lock, or failed to take it: the root judged again
    /// as checkServerRoot judges it, then the lock. A refused root is forgotten, so that
    /// nothing, the log included, is written there.
    VRString checkServerRootAgain(const ServerRootLock& lock);
    /// Under the server root's lock, in an interactive run: what the screens found installed
    /// is read again, and the exclusions and the comparison are made again against it.
    void readInstalledAgain();
    /// The screens' checks of the selection, made again on the completed selection. 0, or
    /// -1 after the message.
    int checkInstalledAgain();
    int componentOrder(const char* nickname);
    int isIdenticalInstalled(Product* product);
    int patchApplicability(Product* patch);
    void excludeIncompatible();
    VRString verifyServerUser(const char* user);
    VRString verifyServerGroup(const char* user, const char* group);
    int hasConsoleComponent();
    int onlyConsoleComponents();
    void selectConsoleComponents();
    int needsConfigDirectory();
    int configDirectoryNeeded(Product* directoryServer, ProductList* topLevel);
    int needsUserDirectory();
    VRString verifyInstallPrivilege(const char* url, const char* admin, const char* password, const char* domain);
    VRString detectUserDirectory(const char* url, const char* admin, const char* password, const char* domain,
                                 char** userDirectoryUrl, char** bindDN, char** bindPassword);
    VRString verifyConfigSubtree(const char* url, const char* domain);
    /// The configuration directory recorded in the first server root that had one;
    /// the texts stay the Installer's. 1 found, 0 not.
    int existingConfigDirectory(const char** url, const char** adminId, const char** domain);
    /// 1 when the run installs the console clients ("InstallWhich" is "2").
    int installsConsoleClients();
    /// finalizeSelection, once, before the phases of a run that chose what to install.
    void completeSelection();
    void finalizeSelection(ProductList* flat, ProductList* installedFlat);
    int requireDomain() const { return domainRequired; }

    /// The server root's setup directory.
    VRString setupDirectory() const;

private:
    /// A refused server root is not the run's: serverRoot no longer names it.
    void forgetServerRoot(const VRString& refused);
    /// The frame of both program phases: the cache out, each selected component's
    /// programs, the cache back into the answers. The last component's result.
    int runProgramPhase(const char* phase);
    /// Writes the answers to the temporary install cache for a program phase.
    int writeInstallCache(int removeSetupType);
    /// Replaces the answers by what the programs left in the cache.
    void readInstallCache();
    /// Reports an extraction error, keeps what was installed findable, and ends the run.
    [[noreturn]] void extractionFailed(Product* product, const VRString& message);
    void extractOne(Product* product, int logAnnouncement);
    /// Records the components extracted up to and including the failed one, so that
    /// uninstall can remove what landed.
    void recordExtractedBefore(Product* failed);
    /// Asks whether to go on after the product's program failed; ends the run on no.
    void confirmAfterFailure(Product* product);
    /// Saves a record in the setup directory; one that cannot be written is reported. 0 or -1.
    int writeRecord(InstallInfo& record, const std::string& path);
    /// "ERROR: " and the message on the screen or standard output, and in the log.
    void reportError(const VRString& message);
    /// 0 without a message. Otherwise the message of a check made under the server root's
    /// lock is logged, the screen left and "ERROR: " and the message printed: -1.
    int refuseUnderLock(const VRString& message);

    std::unique_ptr<InstallInfo> ownedAnswers_;
    std::unique_ptr<RunFiles> runFiles_;
    /// A component program failed: the run goes on, but the installation is not complete.
    bool componentFailed_ = false;
    VRString existingUrl_;
    VRString existingAdminId_;
    VRString existingDomain_;
};

/// The one session of the run; the interrupt handler reads it.
extern Installer* installer;
