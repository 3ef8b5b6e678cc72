/*
 * Runs setup in a detached tmux session and drives it with short tmux commands sent over a private
 * socket. The constructor builds one shell line that runs setup, saves its exit status and the
 * terminal modes in workspace files, and then idles. The status file gets its final name last, so
 * once exitStatus has seen it, terminalModes can read its own file without waiting. Keys go in
 * through type and press, and waitFor and answer watch the captured screen.
 */
#include "setup_terminal.h"

#include <cstdlib>

#include "support/child_process.h"
#include "support/file_text.h"

namespace setupprogram {

namespace {

// The text must not contain a single quote, which would end the quoting early.
std::string quoted(const std::string& text) {
    return "'" + text + "'";
}

}  // namespace

SetupInTerminal::SetupInTerminal(const SetupWorkspace& workspace, const std::vector<std::string>& arguments,
                                 const std::string& nextLine)
    : socket_(workspace.file("tmux.socket")), statusPath_(workspace.file("terminal.status")),
      modesPath_(workspace.file("terminal.modes")), outputPath_(workspace.file("terminal.output")) {
    // With remain-on-exit the pane outlives its command, so the last screen can still be captured.
    testsupport::writeFile(workspace.file("tmux.conf"), "set -g default-terminal screen\nset -g remain-on-exit on\n");
    std::string command = "env TMPDIR=" + quoted(workspace.temporary()) + " HOME=" + quoted(workspace.file("home")) +
                          " LDAPNOINIT=1 " + quoted(SETUP_PROGRAM);
    for (const std::string& argument : arguments) {
        command += " " + quoted(argument);
    }
    // The shell records the exit status, which tmux does not always keep.
    command += "; echo $? > " + quoted(statusPath_ + ".tmp");
    if (!nextLine.empty()) {
        command += "; printf '\\n%s\\n' " + quoted(nextLine);
    }
    // The shell then stays until the server is killed: output still queued in the terminal
    // when its last writer exits can be lost on a loaded machine.
    command += "; stty -a > " + quoted(modesPath_) + "; mv " +
               quoted(statusPath_ + ".tmp") + " " + quoted(statusPath_) + "; exec sleep 60";
    // Exit code 0 means only that tmux created the session; how setup itself fared is told by
    // exitStatus.
    started_ = testsupport::runCommand({"tmux", "-S", socket_, "-f", workspace.file("tmux.conf"), "new-session", "-d",
                                        "-s", "setup", "-x", "80", "-y", "24", command})
                   .exitCode == 0;
}

SetupInTerminal::~SetupInTerminal() {
    // This also ends the shell that is still sleeping in the pane.
    run({"kill-server"});
}

std::string SetupInTerminal::run(std::vector<std::string> arguments) const {
    arguments.insert(arguments.begin(), {"tmux", "-S", socket_});
    return testsupport::runCommand(arguments).out;
}

std::string SetupInTerminal::screen() const {
    return run({"capture-pane", "-p", "-t", "setup"});
}

bool SetupInTerminal::waitFor(const std::string& text) const {
    // The captured rows are separated by newlines, so a text that wraps at column 80 is not found;
    // wait for a piece that fits on one row.
    return waitUntil([&] { return screen().find(text) != std::string::npos; });
}

void SetupInTerminal::type(const std::string& text) const {
    // "-l" sends the characters literally; without it a text such as "Enter" would be taken for
    // the key.
    run({"send-keys", "-t", "setup", "-l", text});
}

void SetupInTerminal::press(const std::string& key) const {
    run({"send-keys", "-t", "setup", key});
}

bool SetupInTerminal::answer(const std::string& shown, const std::string& typed) const {
    if (!waitFor(shown)) {
        return false;
    }
    if (!typed.empty()) {
        type(typed);
    }
    press("Enter");
    return true;
}

int SetupInTerminal::exitStatus() const {
    std::string status;
    waitUntil([&] {
        status = testsupport::readFile(statusPath_);
        // The closing newline from echo marks a complete status: "3\n" is accepted and yields 3.
        return !status.empty() && status.back() == '\n';
    });
    return status.empty() ? -1 : atoi(status.c_str());
}

std::string SetupInTerminal::terminalModes() const {
    return testsupport::readFile(modesPath_);
}

void SetupInTerminal::keepOutput() const {
    // Call this once: with "-o", a second pipe-pane closes the pipe that is already open.
    run({"pipe-pane", "-o", "-t", "setup", "cat > " + quoted(outputPath_)});
}

std::string SetupInTerminal::keptOutput() const {
    return testsupport::readFile(outputPath_);
}

}  // namespace setupprogram
