#include <gtest/gtest.h>

#include <filesystem>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "installcore/server_root_lock.h"
#include "installed_files_fixture.h"
#include "support/child_process.h"

using installed::text;

namespace {

int noticePipe = -1;

void noticeToPipe(const char* serverRoot) {
    dprintf(noticePipe, "waiting for %s\n", serverRoot);
}

/// The next line from fd, or "" when none comes within ten seconds.
std::string lineFrom(int fd) {
    std::string line;
    char c;
    struct pollfd ready = {fd, POLLIN, 0};
    while (poll(&ready, 1, 10000) == 1 && read(fd, &c, 1) == 1) {
        if (c == '\n') {
            return line;
        }
        line += c;
    }
    return line;
}

}  // namespace

TEST(ServerRootLock, IsReentrantWithinAProcessAndMakesTheSetupDirectory) {
    installed::Setup setup;
    setServerRootLockNotice([](const char*) { ADD_FAILURE() << "a process waited for itself"; });
    {
        ServerRootLock outer(setup.root());
        ASSERT_TRUE(outer.held());
        ServerRootLock inner(setup.root() + "/");
        EXPECT_TRUE(inner.held());
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(setup.inRoot("setup/.lock")));
    ServerRootLock again(setup.root());
    EXPECT_TRUE(again.held());
    setServerRootLockNotice(nullptr);
}

TEST(ServerRootLock, AnotherRunWaitsAndNoFileLogRecordIsLost) {
    installed::Setup setup;
    setup.writeFile("first.txt", "first\n");
    setup.writeFile("second.txt", "second\n");
    setup.zip("first.zip", {"first.txt"});
    setup.zip("second.zip", {"second.txt"});
    int notices[2];
    int started[2];
    ASSERT_EQ(pipe(notices), 0);
    ASSERT_EQ(pipe(started), 0);

    pid_t child = fork();
    if (child == 0) {
        noticePipe = notices[1];
        setServerRootLockNotice(noticeToPipe);
        lineFrom(started[0]);  // the parent holds the lock now
        auto comp = setup.component({{"Archive", "first.zip"}});
        bool installed = text(setup.install(*comp)).empty();
        dprintf(notices[1], "installed\n");
        _exit(installed ? 0 : 1);
    }
    {
        // As setup holds it for its whole run.
        ServerRootLock run(setup.root());
        ASSERT_TRUE(run.held());
        dprintf(started[1], "go\n");
        EXPECT_EQ(lineFrom(notices[0]), "waiting for " + setup.root());
        auto comp = setup.component({{"Archive", "second.zip"}});
        EXPECT_EQ(text(setup.install(*comp)), "");  // the run's own lock does not stop it
    }
    EXPECT_EQ(lineFrom(notices[0]), "installed");
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::string log = setup.log();
    EXPECT_NE(log.find(setup.inRoot("first.txt")), std::string::npos) << log;
    EXPECT_NE(log.find(setup.inRoot("second.txt")), std::string::npos) << log;
}

// A run that emptied the setup directory unlinks the lock file; one that waited on that
// file, and one that created the lock file anew meanwhile, still exclude each other.
TEST(ServerRootLock, AWaitingRunTakesTheLockOnTheFileThePathNamesNow) {
    installed::Setup setup;
    std::string path = setup.inRoot("setup/.lock");
    int notices[2];
    ASSERT_EQ(pipe(notices), 0);
    auto oldLock = std::make_unique<ServerRootLock>(setup.root());
    ASSERT_TRUE(oldLock->held());

    pid_t child = fork();
    if (child == 0) {
        noticePipe = notices[1];
        setServerRootLockNotice(noticeToPipe);
        ServerRootLock waiting(setup.root());
        dprintf(notices[1], "%s\n", waiting.held() ? "held" : "failed");
        _exit(0);
    }
    EXPECT_EQ(lineFrom(notices[0]), "waiting for " + setup.root());
    // As another run would: the file goes, and a new one is locked before the first is let go.
    ASSERT_EQ(unlink(path.c_str()), 0);
    int newFile = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_EQ(flock(newFile, LOCK_EX), 0);
    oldLock.reset();
    struct pollfd ready = {notices[0], POLLIN, 0};
    EXPECT_EQ(poll(&ready, 1, 500), 0) << "the waiting run went on while the new lock file was held";
    close(newFile);
    EXPECT_EQ(lineFrom(notices[0]), "held");
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
}

// A lock is taken only on a regular file in a setup directory reached without a link, and
// a lock not held says which file and why.
TEST(ServerRootLock, IsTakenOnlyOnARegularFileReachedWithoutALink) {
    namespace fs = std::filesystem;
    installed::Setup setup;
    std::string setupDirectory = setup.inRoot("setup");
    std::string lock = setupDirectory + "/.lock";
    std::string elsewhere = setup.path("elsewhere");
    fs::create_directories(elsewhere);
    const struct {
        const char* name;
        std::function<int()> make;
        const char* reason;
    } cases[] = {
        {"a directory", [&] { return mkdir(setupDirectory.c_str(), 0755) | mkdir(lock.c_str(), 0700); },
         "Not a regular file"},
        {"a FIFO", [&] { return mkdir(setupDirectory.c_str(), 0755) | mkfifo(lock.c_str(), 0600); },
         "Not a regular file"},
        {"a link to a regular file",
         [&] { return mkdir(setupDirectory.c_str(), 0755) | symlink("../marker", lock.c_str()); },
         "Not a regular file"},
        {"a setup directory that is a link", [&] { return symlink(elsewhere.c_str(), setupDirectory.c_str()); },
         "Operation not permitted"},
    };
    testsupport::writeFile(setup.inRoot("marker"), "");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(setupDirectory);
        ASSERT_EQ(c.make(), 0);
        ServerRootLock taken(setup.root());
        EXPECT_FALSE(taken.held());
        EXPECT_EQ(taken.failure(), "Cannot lock " + lock + ": " + c.reason);
        EXPECT_TRUE(fs::is_empty(elsewhere));
    }
}
