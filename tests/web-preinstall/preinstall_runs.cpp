/*
 * Runs the built program in a child process, silently or on a pseudo-terminal, and prepares the
 * ports and files for such runs. Both run functions pass the same exec step to their child runner,
 * so the change of directory and user stays in the child. Because that child may run as nobody,
 * the workspace is opened to other users before a run starts.
 */
#include "preinstall_runs.h"

#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/file_text.h"
#include "support/isolation.h"

namespace preinstalltest {

namespace {

/// Replaces the calling child with the program; only returns when that fails.
int execPreinstall(const std::vector<std::string>& args, const std::string& directory, RunAs user) {
    // The directory is entered before the user changes. 126 stands for a failed preparation and
    // 127 for a failed exec, which keeps both apart from the 0 and 255 the tests expect of the
    // program.
    if (chdir(directory.c_str()) != 0 || (user == RunAs::nobody && !testsupport::becomeNobody())) {
        return 126;
    }
    // execv wants non-const pointers but leaves the strings alone. They point into args, and the
    // list must end with a null pointer.
    std::vector<char*> argv = {const_cast<char*>(WEB_PREINSTALL)};
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    execv(WEB_PREINSTALL, argv.data());
    return 127;
}

}  // namespace

HeldPort::HeldPort() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The zeroed address asks for port 0, so the kernel picks a free one and getsockname reads it
    // back. port_ stays 0 if a call fails.
    struct sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd_ >= 0 && bind(fd_, reinterpret_cast<struct sockaddr*>(&address), length) == 0 &&
        getsockname(fd_, reinterpret_cast<struct sockaddr*>(&address), &length) == 0) {
        port_ = ntohs(address.sin_port);
    }
}

HeldPort::~HeldPort() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

int freePort() {
    // The temporary is destroyed once its port has been read, so the caller gets a port that is
    // already released.
    return HeldPort().port();
}

const char* preinstallProgram() {
    return WEB_PREINSTALL;
}

Workspace::Workspace() {
    // Sticky, so that what one user puts there no other may move.
    chmod(dir_.path().c_str(), 01777);
    mkdir(serverRoot().c_str(), 0777);
    // mkdir's mode is cut by the umask, so the mode is set again.
    chmod(serverRoot().c_str(), 01777);
}

void Workspace::writeCache(const std::string& lines) const {
    testsupport::writeFile(cachePath(), "ServerRoot = " + serverRoot() + "\n" + lines);
    // Owned by nobody, so that either user may rewrite it.
    struct passwd* nobody = getpwnam("nobody");
    if (nobody && chown(cachePath().c_str(), nobody->pw_uid, nobody->pw_gid) != 0) {
        chmod(cachePath().c_str(), 0666);
    }
}

void Workspace::writeFile(const std::string& relative, const std::string& text) const {
    // Makes each parent in turn: "root/setup/install.inf" gives "root", then "root/setup". A
    // parent that already exists only makes mkdir fail, which is ignored.
    for (size_t slash = relative.find('/'); slash != std::string::npos; slash = relative.find('/', slash + 1)) {
        mkdir(file(relative.substr(0, slash)).c_str(), 0777);
    }
    testsupport::writeFile(file(relative), text);
}

testsupport::ChildResult runPreinstall(const std::vector<std::string>& args, const std::string& directory,
                                       RunAs user) {
    return testsupport::runInChild([&] { return execPreinstall(args, directory, user); });
}

dialogtest::PtyResult runPreinstallOnTerminal(const std::vector<std::string>& args, const std::string& directory,
                                              const std::vector<dialogtest::PtyStep>& steps, RunAs user) {
    return dialogtest::runInPty([&](dialogtest::PtyChild&) { return execPreinstall(args, directory, user); },
                                steps);
}

}  // namespace preinstalltest
