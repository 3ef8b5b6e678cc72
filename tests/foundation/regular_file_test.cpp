/*
 * Reads files through a call that returns an empty string on success and "path: reason" on
 * failure, with a limit of 18 bytes. One test takes a file of exactly that size through a link,
 * the other goes through things the call must refuse without blocking.
 */
#include <string>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "foundation/file_handles.h"
#include "foundation/regular_file.h"
#include "support/file_text.h"
#include "support/temp_dir.h"

namespace {

using testsupport::TempDir;

TEST(RegularFile, ReadsARegularFileWithinTheLimitThroughALink) {
    TempDir dir;
    testsupport::writeFile(dir.file("answers.inf"), "ServerRoot = /srv\n");
    ASSERT_EQ(symlink("answers.inf", dir.file("link.inf").c_str()), 0);
    std::string content = "old";
    // The text is 18 bytes long, so it just fits the limit, and it replaces the old content.
    EXPECT_EQ(readRegularFile(dir.file("link.inf").c_str(), 18, &content), "");
    EXPECT_EQ(content, "ServerRoot = /srv\n");
}

TEST(RegularFile, RefusesWhatIsNoRegularFileOrTooLargeWithoutWaiting) {
    TempDir dir;
    std::string fifo = dir.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string socketPath = dir.file("socket");
    UniqueFd listener(socket(AF_UNIX, SOCK_STREAM, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // copy adds no terminator, but the zeroed address supplies one because the last byte is left
    // alone.
    socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(bind(listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // One byte more than the limit.
    testsupport::writeFile(dir.file("large"), std::string(19, 'x'));
    const struct {
        std::string path;
        std::string reason;
    } cases[] = {
        {fifo, "not a regular file"},
        {"/dev/zero", "not a regular file"},
        {dir.path(), "not a regular file"},
        {dir.file("large"), "larger than 18 bytes"},
        {dir.file("missing"), "No such file or directory"},
        {socketPath, "No such device or address"},
    };
    alarm(20);  // a read that waits ends the test instead of hanging it
    for (const auto& c : cases) {
        std::string content = "old";
        EXPECT_EQ(readRegularFile(c.path.c_str(), 18, &content), c.path + ": " + c.reason);
        // A refusal also clears the output, so the caller does not keep "old".
        EXPECT_EQ(content, "") << c.path;
    }
}

}  // namespace
