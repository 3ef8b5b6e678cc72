#include "terminal_output.h"

#include <chrono>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/file_text.h"
#include "support/temp_dir.h"

namespace dialogtest {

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
    size_t at = bytes.rfind(text);
    return at == std::string::npos ? std::string() : bytes.substr(at + text.size());
}

namespace {

/// One tmux server that shows the bytes, then the next line; true once the next line shows.
/// screen is what it showed last.
bool showOnce(const std::string& bytes, const std::string& nextLine, std::string& screen) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("bytes"), bytes);
    testsupport::writeFile(dir.file("next"), "\n" + nextLine + "\n");
    testsupport::writeFile(dir.file("tmux.conf"), "set -g default-terminal screen\nset -g remain-on-exit on\n");
    auto tmux = [&](std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"tmux", "-S", dir.file("socket")});
        return testsupport::runCommand(arguments);
    };
    std::string command = "cat '" + dir.file("bytes") + "' '" + dir.file("next") + "'";
    testsupport::ChildResult started =
        tmux({"-f", dir.file("tmux.conf"), "new-session", "-d", "-s", "shown", "-x", "80", "-y", "24", command});
    if (started.exitCode != 0) {
        screen = "(tmux did not start: " + started.err + ")";
        return false;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool shown = false;
    for (;;) {
        screen = tmux({"capture-pane", "-p", "-J", "-S", "-", "-t", "shown"}).out;
        shown = screen.find(nextLine) != std::string::npos;
        if (shown || std::chrono::steady_clock::now() > deadline) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    tmux({"kill-server"});
    return shown;
}

}  // namespace

std::string shownInTmux(const std::string& bytes, const std::string& nextLine) {
    // A loaded machine has once left a new server showing nothing: a second one is asked then.
    std::string screen;
    if (!showOnce(bytes, nextLine, screen)) {
        showOnce(bytes, nextLine, screen);
    }
    return screen;
}

}  // namespace dialogtest
