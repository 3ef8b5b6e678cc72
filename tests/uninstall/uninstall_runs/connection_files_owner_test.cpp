// The connection files of a server root where the servers' user (nobody) could have written
// them: the configuration directory they name gets no credentials, and no run waits on them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "foundation/file_handles.h"
#include "installed_root.h"
#include "servers_user.h"
#include "support/child_process.h"
#include "support/file_text.h"

namespace connection_files_owner {

using testing::HasSubstr;
using uninstalltest::InstalledRoot;
namespace fs = std::filesystem;

using uninstalltest::kNobody;
using uninstalltest::kNogroup;
constexpr char kPassword[] = "the-administrators-password";

/// Lets nobody reach the root's directories.
void letNobodyReach(const InstalledRoot& installed) {
    ASSERT_EQ(chmod(fs::path(installed.root()).parent_path().c_str(), 0711), 0);
    fs::create_directories(installed.file("shared/config"));
}

/// A directory of nobody's: the stub directory program run as nobody beside the root, answering
/// binds and searches on a port of its own until passwords() ends it.
class NobodysListener {
public:
    explicit NobodysListener(const InstalledRoot& installed) {
        std::string program = installed.beside("stub_ldap_listener");
        fs::copy_file(STUB_LDAP_LISTENER, program, fs::copy_options::overwrite_existing);
        int in[2];
        int out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {
            return;
        }
        input_.reset(in[1]);
        output_.reset(out[0]);
        pid_ = testsupport::startCommand({"setpriv", "--reuid=" + std::to_string(kNobody),
                                          "--regid=" + std::to_string(kNogroup), "--clear-groups", program},
                                         in[0], out[1], STDERR_FILENO);
        close(in[0]);
        close(out[1]);
        std::string line = readSome();
        port_ = line.empty() ? 0 : std::stoi(line);
    }
    ~NobodysListener() { passwords(); }
    NobodysListener(const NobodysListener&) = delete;
    NobodysListener& operator=(const NobodysListener&) = delete;

    /// The port, 0 when the program did not start.
    int port() const { return port_; }
    /// Ends the program and tells the password of every bind it was sent.
    std::vector<std::string> passwords() {
        std::vector<std::string> lines;
        if (pid_ <= 0) {
            return lines;
        }
        input_.reset();
        std::string text;
        for (std::string more; !(more = readSome()).empty();) {
            text += more;
        }
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
        for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
            lines.push_back(text.substr(start, end - start));
        }
        return lines;
    }

private:
    /// What the program writes next, waiting 10 s at most; empty at its end.
    std::string readSome() {
        struct pollfd ready = {output_.get(), POLLIN, 0};
        char buffer[4096];
        ssize_t got = poll(&ready, 1, 10000) == 1 ? read(output_.get(), buffer, sizeof buffer) : 0;
        return got > 0 ? std::string(buffer, static_cast<size_t>(got)) : std::string();
    }

    UniqueFd input_;
    UniqueFd output_;
    int pid_ = -1;
    int port_ = 0;
};

/// nobody writes ldap.conf naming the directory listening at port.
void nobodyNamesItsDirectory(const InstalledRoot& installed, int port) {
    testsupport::ChildResult written = testsupport::runAsNobody(
        "printf 'ConfigURL ldap://127.0.0.1:%s/o=VelmoraRoot\\nadmnm  cn=nobody\\nAdminDomain: nobodys\\n' \"$2\" "
        "> \"$1.new\" && mv -f \"$1.new\" \"$1\"",
        {installed.file("shared/config/ldap.conf"), std::to_string(port)});
    ASSERT_EQ(written.exitCode, 0) << written.err;
}

struct Case {
    const char* name;
    /// Gives nobody a way to ldap.conf, and has nobody put there what the listener at port gets.
    void (*plant)(const InstalledRoot& installed, int port);
    /// Why ldap.conf is passed over, after "<root>/shared/config/ldap.conf: ".
    const char* reason;
};

const Case kCases[] = {
    {"nobody's shared/config",
     [](const InstalledRoot& installed, int port) {
         letNobodyReach(installed);
         ASSERT_EQ(chown(installed.file("shared/config").c_str(), kNobody, kNogroup), 0);
         nobodyNamesItsDirectory(installed, port);
     },
     "the directory @/shared/config or one on its way can be changed by other users"},
    {"a FIFO in nobody's shared/config",
     [](const InstalledRoot& installed, int) {
         letNobodyReach(installed);
         ASSERT_EQ(chown(installed.file("shared/config").c_str(), kNobody, kNogroup), 0);
         ASSERT_TRUE(testsupport::makeFifoAsNobody(installed.file("shared/config/ldap.conf")));
     },
     "the directory @/shared/config or one on its way can be changed by other users"},
    {"nobody's ldap.conf in root's shared/config",
     [](const InstalledRoot& installed, int port) {
         letNobodyReach(installed);
         testsupport::writeFile(installed.file("shared/config/ldap.conf"), "");
         ASSERT_EQ(chown(installed.file("shared/config/ldap.conf").c_str(), kNobody, kNogroup), 0);
         testsupport::ChildResult written = testsupport::runAsNobody(
             "printf 'ConfigURL ldap://127.0.0.1:%s/o=VelmoraRoot\\n' \"$2\" > \"$1\"",
             {installed.file("shared/config/ldap.conf"), std::to_string(port)});
         ASSERT_EQ(written.exitCode, 0) << written.err;
     },
     "other users can write it (owner 65534, mode 0644)"},
};

std::string passedOver(const InstalledRoot& installed, const Case& c) {
    std::string reason = c.reason;
    if (size_t at = reason.find('@'); at != std::string::npos) {
        reason.replace(at, 1, installed.root());
    }
    return "Connection file passed over as if missing: " + installed.file("shared/config/ldap.conf") + ": " + reason;
}

/// For each case: a root installed, the listener named there as the case plants it, and the run
/// that start begins in the root. The run ends 0 and no password reaches the listener; check
/// looks at the rest, given the line that names ldap.conf as passed over.
void runEachCase(const std::function<std::unique_ptr<setupprogram::SetupProcess>(const InstalledRoot&)>& start,
                 const std::function<void(const InstalledRoot&, const setupprogram::RunResult&,
                                          const std::string& passedOverLine)>& check) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        InstalledRoot installed;
        ASSERT_EQ(installed.error(), "");
        ASSERT_NO_FATAL_FAILURE(letNobodyReach(installed));
        NobodysListener listener(installed);
        ASSERT_NE(listener.port(), 0);
        c.plant(installed, listener.port());
        if (testing::Test::HasFatalFailure()) {
            return;
        }

        std::unique_ptr<setupprogram::SetupProcess> process = start(installed);
        ASSERT_TRUE(process->waitForExit()) << "the run waits on ldap.conf";
        setupprogram::RunResult run = process->finish();
        EXPECT_EQ(run.exitCode, 0) << run.out;
        EXPECT_EQ(listener.passwords(), std::vector<std::string>());
        check(installed, run, passedOver(installed, c));
    }
}

// A silent uninstall given the administrator and password but no URL takes the URL of
// ldap.conf only when no other user could have written it: otherwise it goes on as without
// the file, and says which file it passed over.
TEST(ConnectionFilesOwner, UninstallSendsTheCredentialsToNoDirectoryAnotherUserNamed) {
    runEachCase(
        [](const InstalledRoot& installed) {
            return installed.startUninstall({"-s", "-u", "cn=admin", "-p", kPassword});
        },
        [](const InstalledRoot& installed, const setupprogram::RunResult& run, const std::string& passedOverLine) {
            EXPECT_THAT(run.out, HasSubstr("WARNING: " + passedOverLine + "\n"));
            EXPECT_FALSE(fs::exists(installed.file("tools/tool.txt")));
        });
}

// A silent reinstall whose script names the real directory keeps it: ldap.conf another user
// could have written is passed over, and setup.log says so.
TEST(ConnectionFilesOwner, SilentReinstallKeepsTheDirectoryOfItsScript) {
    runEachCase([](const InstalledRoot& installed) { return installed.startSetup(); },
                [](const InstalledRoot& installed, const setupprogram::RunResult& run,
                   const std::string& passedOverLine) {
                    EXPECT_THAT(run.out, HasSubstr("Installation is complete"));
                    EXPECT_THAT(testsupport::readFile(installed.file("setup/setup.log")), HasSubstr(passedOverLine));
                });
}

}  // namespace connection_files_owner
