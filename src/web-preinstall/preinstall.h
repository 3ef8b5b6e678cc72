// PreInstall: the dialog manager of web-preinstall, which runs the whole program.
#pragma once

#include <memory>
#include <string>

#include "dialogs/dialog_manager.h"
#include "foundation/answer_keys.h"
#include "foundation/install_info.h"
#include "foundation/install_log.h"
#include "foundation/vr_string.h"

/// Reads the install cache that setup hands over, refuses server roots this
/// web server cannot go into, and fills the cache's WebServer section: from
/// the screens in an interactive run, or checks it in a silent run.
class PreInstall : public DialogManager {
public:
    PreInstall(int argc, char** argv);
    ~PreInstall() override;

    /// 0 ready to start, -1 refused (the message has been shown).
    int init();
    /// Silent: the check's result. Interactive: 0 once the answers are saved,
    /// -1 when they were not (the user left the screens or the save failed).
    int start() override;
    int resume() override { return 0; }
    void reset() override {}
    void setNext(Dialog*) override {}
    void append(Dialog*) override {}
    void truncate() override {}
    void setUserData(void*) override {}
    void* userData() override { return this; }

    /// 0 when the WebServer section holds usable answers, else -1 after a log line.
    int checkSilentAnswers();

private:
    void parseOptions(int argc, char** argv);
    int settleInstallCachePath();
    int loadInstallCache();
    int takeWebServerSection();
    void fillFromDefaults();
    /// Shows the message of a refusal; always -1.
    int refuse(const char* message);
    int runScreens();
    int saveAnswers();

    int reconfigure_ = 0;
    int upgrade_ = 0;
    VRString startDirectory_;
    VRString serverRoot_;
    VRString installCachePath_;
    std::unique_ptr<InstallInfo> installCache_;
    std::unique_ptr<InstallInfo> webServer_;
    VRString logPath_;
    std::unique_ptr<InstallLog> silentLog_;
};

/// The message of the refusal that ended init; empty while there is none.
extern std::string errorMsg;
