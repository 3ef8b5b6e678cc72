// setup in a terminal emulator: a tmux server of its own with one 80x24 window.
#pragma once

#include <string>
#include <vector>

#include "setup_run.h"

namespace setupprogram {

class SetupInTerminal {
public:
    /// Starts setup with the arguments, TMPDIR and HOME of the workspace. A next line is printed
    /// after an empty line once setup has ended, as a script that runs setup would go on.
    SetupInTerminal(const SetupWorkspace& workspace, const std::vector<std::string>& arguments,
                    const std::string& nextLine = "");
    ~SetupInTerminal();

    bool started() const { return started_; }
    /// The rows on the screen, one "\n" after each.
    std::string screen() const;
    /// Waits until the screen shows the text (at most 20 s).
    bool waitFor(const std::string& text) const;
    /// Types the text as it is.
    void type(const std::string& text) const;
    /// Presses one named key ("Enter", "C-b", "C-u", "C-c").
    void press(const std::string& key) const;
    /// Waits for the text, then types the answer and Enter; false when the text did not come.
    bool answer(const std::string& shown, const std::string& typed) const;
    /// setup's exit status once it ended, -1 when it runs on.
    int exitStatus() const;
    /// "stty -a" of the terminal once setup ended.
    std::string terminalModes() const;
    /// From now on every byte written to the terminal is kept.
    void keepOutput() const;
    /// The bytes kept so far.
    std::string keptOutput() const;

private:
    std::string run(std::vector<std::string> arguments) const;

    std::string socket_;
    std::string statusPath_;
    std::string modesPath_;
    std::string outputPath_;
    bool started_ = false;
};

}  // namespace setupprogram
