// DialogManager: the abstract sequencer of dialogs, and the program's terminal screen.
#pragma once

class Dialog;
class InstallInfo;

/// Runs dialogs as steps. A dialog's execute returns 1 back, 2 next, 3 finish,
/// 4 abort, 5 quit, anything else to be shown again; start and resume give 0
/// when finished, -1 when aborted (or nothing to run), -2 when the user quit.
class DialogManager {
public:
    DialogManager();
    virtual ~DialogManager();
    DialogManager(const DialogManager&) = delete;
    DialogManager& operator=(const DialogManager&) = delete;

    virtual int start() = 0;
    virtual int resume() = 0;
    /// Forgets all steps.
    virtual void reset() = 0;
    /// The dialog becomes the step after the current one and the last step.
    virtual void setNext(Dialog* dialog) = 0;
    virtual void append(Dialog* dialog) = 0;
    /// Forgets the steps after the current one and clears their answered flags.
    virtual void truncate() = 0;
    virtual void setUserData(void* data) = 0;
    virtual void* userData() = 0;

    void setInstallInfo(InstallInfo* answers) { answers_ = answers; }
    InstallInfo* installInfo() const { return answers_; }
    /// 1 interactive, 2 silent, 4 binaries only.
    int runMode() const { return runMode_; }
    void setRunMode(int mode) { runMode_ = mode; }
    /// 1 express, 2 typical, 3 custom.
    int installType() const { return installType_; }
    void setInstallType(int type) { installType_ = type; }

    /// The first call starts curses; later calls bring the screen back.
    static void initScreen();
    /// Ends curses once started; the next initScreen brings it back.
    static void endScreen();
    /// endScreen for a signal handler that ends the program: async-signal-safe calls only.
    static void endScreenOnSignal();
    /// Clears the screen under the header once curses is started.
    static void clearScreen();

    /// 0 until initScreen has started curses, then 1 for the rest of the run.
    static int _winMode;

private:
    int runMode_ = 1;
    int installType_ = 0;
    InstallInfo* answers_ = nullptr;
};
