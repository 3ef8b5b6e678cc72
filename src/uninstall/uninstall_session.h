// Uninstaller: uninstall's session, a SetupSession with the silent flag and the removal.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <unordered_set>
#include <vector>

#include "dialogs/dialog.h"
#include "foundation/file_handles.h"
#include "foundation/install_info.h"
#include "installcore/setup_session.h"
#include "uninstall/uninstall_answers_file.h"

/// The one run of uninstall: the server root that holds the program, the installed
/// package read from its records, the answers handed to the components' uninstall
/// programs, and the removal of the chosen components.
class Uninstaller : public SetupSession {
public:
    /// Start-up: the start directory, the server root from the program's path, the
    /// default answers.
    explicit Uninstaller(const char* programPath);
    ~Uninstaller();

    /// Reads the options and, in a silent run, checks the credentials against the
    /// configuration directory; an OptionsOutcome (uninstall_command_line.h).
    int parseOptions(int argc, char** argv);
    void setDefaults(InstallInfo* document);
    /// Checks the server root and loads the installed package; 0, or -1 after an error line.
    int init();
    int createWizard();
    /// The selection (all components when silent, else the screens) and the removal.
    /// The exit status: 0, or 1 when nothing could be removed, a component to be removed
    /// stays installed, or a record could not be changed.
    int run();

    /// Under the server root's lock, writes the answers file and removes the selected
    /// components in reverse order. Empty, or why nothing was removed: the lock could not
    /// be taken or the answers file not written. Once another run has emptied the setup
    /// directory, nothing is left to remove.
    std::string removeSelected();
    /// Removes the hidden entries below the product once nothing visible below it stays.
    void removeHiddenSubcomponents(Product* product);
    /// Pre-uninstall program, files, post-uninstall program of one component.
    void removeComponent(Product* product);
    /// Rewrites or deletes the records, then the setup directory and the server root when emptied.
    /// A record that cannot be changed is kept for the run's end.
    void cleanSetupDirectory();
    /// 1 when the server root holds nothing but its marker and "uninstall.inf".
    int serverRootIsEmpty();

    /// Deletes the answers file and its private directory; safe in the interrupt handler.
    void removeAnswersFile();

    /// Keeps a screen made during the run until the session goes.
    Dialog* keepScreen(Dialog* screen);

    // The checks of the shared directory screens: every one passes.
    int needsUserDirectory();
    VRString verifyInstallPrivilege(const char* url, const char* admin, const char* password, const char* domain);
    VRString detectUserDirectory(const char* url, const char* admin, const char* password, const char* domain,
                                 char** userDirectoryUrl, char** bindDN, char** bindPassword);
    VRString verifyConfigSubtree(const char* url, const char* domain);

    int silent = 0;

private:
    void removeVisibleLeafOrSubcomponents(Product* component);
    /// Reads the records again under the server root's lock: the chosen entries that another
    /// run removed since this one read them are gone, and nothing more is done for them.
    /// Without the same records (the lock is not on the lock file of the records read first,
    /// or the setup directory is gone) every entry is gone.
    void forgetGoneComponents(bool sameRecords);
    void cleanComponentRecord(Product* component, InstallInfo* packageRecord);
    /// Keeps "Cannot <action> <path>: <reason>" for the run's end.
    void noteRecordFailure(const char* action, const std::string& path);
    /// Writes the record, or notes why it could not be written.
    void saveRecord(InstallInfo& record, const std::string& path);
    /// Deletes the record, or notes why it could not be deleted; one that is gone already is no failure.
    void deleteRecord(const std::string& path);
    /// The lines of the run's end about what removal left and what could not be written: each
    /// of the products going, the ones removal was to take, that stays is named. 1 when it failed.
    int reportWhatWasLeft(const std::vector<Product*>& going);

    std::unique_ptr<InstallInfo> ownedAnswers_;
    AnswersFile answersFile_;
    std::vector<std::unique_ptr<Dialog>> screens_;
    /// The products removed in this run, so that none is removed twice.
    std::unordered_set<Product*> removed_;
    /// The products whose files were not all removed, with how many stayed.
    std::map<Product*, int> notRemoved_;
    /// Logged entries that removal leaves on principle, with their products.
    std::vector<std::pair<Product*, Product::EntryLeft>> entriesLeft_;
    /// The records that could not be rewritten or deleted, as error texts.
    std::vector<std::string> recordFailures_;
    /// The entries another run removed meanwhile.
    std::unordered_set<Product*> gone_;
    /// The server root's lock file as it was when the records were read: a lock taken later
    /// on another file means that a run emptied the setup directory in between.
    UniqueFd recordsLockFile_;
    /// The directory or link on the program's way to the server root that other users can
    /// change; such a root is not touched.
    VRString unsafeWay_;
};

/// The product's "Name" as the run's lines show it.
const char* displayName(const Product* product);

/// The one session of the run; the interrupt handler reads it.
extern Uninstaller* uninstaller;
/// A file in the server root, written by others, that goes with the server root.
extern const char* const UNINSTALL_INF;
