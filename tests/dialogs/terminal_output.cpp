/*
 * Examines bytes that a program wrote to a terminal, either by searching them directly or by
 * replaying them in a private tmux server and capturing the result.
 */
#include "terminal_output.h"

#include <chrono>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/file_text.h"
#include "support/temp_dir.h"

namespace dialogtest {

// Reduces the output to its switches of the alternate screen: entering and then leaving gives
// "+-". A sequence cut off before its final letter adds nothing.
std::string fullScreenChanges(const std::string& bytes) {
    const std::string prefix = "\x1b[?1049";
    std::string changes;
    for (size_t at = bytes.find(prefix); at != std::string::npos; at = bytes.find(prefix, at + 1)) {
        char mode = at + prefix.size() < bytes.size() ? bytes[at + prefix.size()] : '\0';
        if (mode == 'h' || mode == 'l') {
            changes += mode == 'h' ? '+' : '-';
        }
    }
    return changes;
}

std::string bytesAfter(const std::string& bytes, const std::string& text) {
    // Takes the last occurrence; text that is absent gives an empty string, as does text at the
    // very end.
    size_t at = bytes.rfind(text);
    return at == std::string::npos ? std::string() : bytes.substr(at + text.size());
}

std::string shownInTmux(const std::string& bytes, const std::string& nextLine) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("bytes"), bytes);
    // Printed after the bytes, this line doubles as the sign that tmux has processed everything
    // before it.
    testsupport::writeFile(dir.file("next"), "\n" + nextLine + "\n");
    testsupport::writeFile(dir.file("tmux.conf"), "set -g default-terminal screen\n");
    auto tmux = [&](std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"tmux", "-S", dir.file("socket")});
        return testsupport::runCommand(arguments);
    };
    // The writer stays until the server is killed: output still queued in the terminal when
    // its last writer exits can be lost on a loaded machine.
    std::string command = "cat '" + dir.file("bytes") + "' '" + dir.file("next") + "'; exec sleep 60";
    testsupport::ChildResult started =
        tmux({"-f", dir.file("tmux.conf"), "new-session", "-d", "-s", "shown", "-x", "80", "-y", "24", command});
    if (started.exitCode != 0) {
        return "(tmux did not start: " + started.err + ")";
    }
    std::string screen;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        // Captures from the start of the history, so rows that scrolled off are included, and
        // joins wrapped lines so that a long nextLine can still be found.
        screen = tmux({"capture-pane", "-p", "-J", "-S", "-", "-t", "shown"}).out;
        // On a timeout the latest capture is returned as it stands, without nextLine in it.
        if (screen.find(nextLine) != std::string::npos || std::chrono::steady_clock::now() > deadline) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    tmux({"kill-server"});
    return screen;
}

}  // namespace dialogtest
