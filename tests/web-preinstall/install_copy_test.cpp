/*
 * Runs httpconf_copy on real files in temporary directories and compares the message it returns,
 * then reads back the bytes, modes, owners and disk blocks it left. The first two tests play one
 * user copying among their own files. The other two need root: they hand a directory to nobody,
 * let nobody plant entries in it through a child process, and then copy as root. After refused
 * copies the tests also look at the files that must not have changed, since a right message alone
 * would not show that nothing was written.
 */
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "file_modes.h"
#include "foundation/file_handles.h"
#include "support/child_process.h"
#include "support/file_text.h"
#include "support/isolation.h"
#include "support/temp_dir.h"
#include "web-preinstall/install_copy.h"

namespace {

using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

// A null return means the copy succeeded. It becomes "" here because building a std::string from
// null is undefined and the tests compare plain strings.
std::string copyMessage(const std::string& source, const std::string& destination, mode_t mode) {
    const char* message = httpconf_copy(source.c_str(), destination.c_str(), mode);
    return message ? message : "";
}

/// Root's 0600 "secret" in roots, and nobodys given to nobody.
void makeRootsSecretAndNobodysDirectory(const TempDir& roots, const TempDir& nobodys) {
    // Nobody must own the directory to be able to create names in it later. A failed ASSERT leaves
    // only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop as well.
    ASSERT_EQ(chown(nobodys.path().c_str(), testsupport::NOBODY_UID, testsupport::NOGROUP_GID), 0);
    ASSERT_TRUE(writeFile(roots.file("secret"), "root's secret"));
    ASSERT_EQ(chmod(roots.file("secret").c_str(), 0600), 0);
}

TEST(Copy, CopiesTheBytesWithTheModeUnderMask022) {
    TempDir dir;
    std::string bytes;
    for (int i = 0; i < 10000; ++i) {
        // 7 and 256 share no factor, so the values run through all 256 bytes, zero included,
        // before repeating: i = 37 gives 259, stored as 3. A copy that stopped at a zero byte
        // would come out short.
        bytes += static_cast<char>(i * 7);
    }
    ASSERT_TRUE(writeFile(dir.file("big"), bytes));
    ASSERT_TRUE(writeFile(dir.file("empty"), ""));
    ASSERT_TRUE(writeFile(dir.file("old"), "old and longer than the new"));
    // Under 077 a plain open would create 0700. The expected 0755 is 0777 without 022, so the copy
    // has to set the mode without regard to the caller's mask.
    mode_t callerMask = umask(077);
    EXPECT_EQ(copyMessage(dir.file("big"), dir.file("copy"), 0777), "");
    // Copying an empty file over a longer one shows that the old contents are cut off, and that an
    // existing destination takes the requested mode.
    EXPECT_EQ(copyMessage(dir.file("empty"), dir.file("old"), 0640), "");
    // umask returns the mask it replaces, so this one call restores the caller's mask and checks
    // that 077 was still in force after the copies.
    EXPECT_EQ(umask(callerMask), 077u) << "the caller's mask changed";
    EXPECT_EQ(readFile(dir.file("copy")), bytes);
    EXPECT_EQ(modeOf(dir.file("copy")), 0755u);
    EXPECT_EQ(readFile(dir.file("old")), "");
    EXPECT_EQ(modeOf(dir.file("old")), 0640u);
}

TEST(Copy, RefusesWithTheReason) {
    TempDir dir;
    ASSERT_TRUE(writeFile(dir.file("source"), "keep me"));
    ASSERT_TRUE(writeFile(dir.file("outside"), "outside"));
    ASSERT_EQ(symlink(dir.file("outside").c_str(), dir.file("planted").c_str()), 0);
    ASSERT_EQ(link(dir.file("source").c_str(), dir.file("hardlink").c_str()), 0);
    ASSERT_EQ(symlink(dir.file("source").c_str(), dir.file("alias").c_str()), 0);
    // A link is refused as the destination even when the caller owns it, yet "alias" is followed
    // as a source: its case fails only because it leads to the destination itself. The hard link
    // case needs a comparison of the files, since the two paths differ.
    const struct {
        std::string source;
        std::string destination;
        std::string message;
    } cases[] = {
        {dir.file("missing"), dir.file("x"), "Cannot open " + dir.file("missing") + " for reading (No such file or directory)"},
        {dir.path(), dir.file("x"), dir.path() + " is not a regular file"},
        {dir.file("source"), dir.file("no/such"), "Cannot open file " + dir.file("no/such") + " for writing (No such file or directory)"},
        {dir.file("source"), dir.file("planted"), "Cannot open file " + dir.file("planted") + " for writing (Too many levels of symbolic links)"},
        {dir.file("source"), dir.file("source"), "Cannot open file " + dir.file("source") + " for writing (it is the file being copied)"},
        {dir.file("source"), dir.file("hardlink"), "Cannot open file " + dir.file("hardlink") + " for writing (it is the file being copied)"},
        {dir.file("alias"), dir.file("source"), "Cannot open file " + dir.file("source") + " for writing (it is the file being copied)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(copyMessage(c.source, c.destination, 0644), c.message);
    }
    // A destination that is the source must be noticed before it is truncated, or "keep me" would
    // be gone.
    EXPECT_EQ(readFile(dir.file("source")), "keep me");
    EXPECT_EQ(readFile(dir.file("outside")), "outside");
    EXPECT_FALSE(testsupport::fileExists(dir.file("x")));
}

// Root copies in a directory of nobody's, where nobody puts links to root's
// files and a FIFO.
TEST(Copy, FollowsNoLinkOfAnotherUserAndWaitsOnNoFifo) {
    TempDir roots;
    TempDir nobodys;
    ASSERT_NO_FATAL_FAILURE(makeRootsSecretAndNobodysDirectory(roots, nobodys));
    // Nobody has to create these entries, because the refusals depend on who owns the link. "way"
    // points at root's whole directory, so "way/secret" has a link in the middle of the path and
    // none at its end; refusing only a final link would let it through.
    ASSERT_EQ(testsupport::runAsNobody("printf plain > \"$1/plain\" && mkfifo \"$1/fifo\" && "
                                       "ln -s \"$2/secret\" \"$1/link\" && ln -s \"$2\" \"$1/way\"",
                                       {nobodys.path(), roots.path()})
                  .exitCode,
              0);
    const struct {
        std::string source;
        std::string destination;
        std::string message;
    } cases[] = {
        {nobodys.file("link"), roots.file("copy"),
         "Cannot open " + nobodys.file("link") + " for reading (Too many levels of symbolic links)"},
        {nobodys.file("way/secret"), roots.file("copy"),
         "Cannot open " + nobodys.file("way/secret") + " for reading (Too many levels of symbolic links)"},
        {nobodys.file("fifo"), roots.file("copy"), nobodys.file("fifo") + " is not a regular file"},
        {nobodys.file("plain"), nobodys.file("way/secret"),
         "Cannot open file " + nobodys.file("way/secret") + " for writing (Too many levels of symbolic links)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source + " to " + c.destination);
        testsupport::ChildResult child = testsupport::runInChild([&] {
            // Opening a FIFO for reading can wait for a writer that never comes. SIGALRM, number
            // 14, then ends the child, and only this case fails instead of the whole run hanging.
            alarm(30);
            printf("%s", copyMessage(c.source, c.destination, 0644).c_str());
            return 0;
        });
        EXPECT_EQ(child.exitCode, 0) << "signal " << child.signal << " (14: still waiting after 30 s)";
        EXPECT_EQ(child.out, c.message);
    }
    // The last case aimed a write at this file through "way", so both its text and its mode are
    // checked.
    EXPECT_EQ(readFile(roots.file("secret")), "root's secret");
    EXPECT_EQ(modeOf(roots.file("secret")), 0600u);
    EXPECT_FALSE(testsupport::fileExists(roots.file("copy")));
}

// Root copies its secret to a name in nobody's directory where nobody put a file of
// its own first, and a large file that is mostly a hole.
TEST(Copy, TakesTheOwnerOfItsSourceAndKeepsItsHoles) {
    TempDir roots;
    TempDir nobodys;
    ASSERT_NO_FATAL_FAILURE(makeRootsSecretAndNobodysDirectory(roots, nobodys));
    // Nobody owns the destination beforehand. A copy that only truncated and rewrote it would
    // leave root's secret in a file whose owner can read it.
    ASSERT_EQ(testsupport::runAsNobody("printf mine > \"$1/planted\"", {nobodys.path()}).exitCode, 0);

    EXPECT_EQ(copyMessage(roots.file("secret"), nobodys.file("planted"), 0600), "");
    struct stat copy;
    ASSERT_EQ(stat(nobodys.file("planted").c_str(), &copy), 0);
    EXPECT_EQ(copy.st_uid, 0u);
    EXPECT_EQ(copy.st_gid, 0u);
    EXPECT_EQ(copy.st_mode & 07777, 0600u);
    EXPECT_EQ(readFile(nobodys.file("planted")), "root's secret");

    constexpr off_t kSize = off_t(256) << 20;
    {
        UniqueFd sparse(open(roots.file("sparse").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
        ASSERT_TRUE(sparse.valid());
        ASSERT_EQ(pwrite(sparse.get(), "head", 4, 0), 4);
        // Only the first and last four bytes are written, which makes the file exactly kSize long
        // with a hole between them, on file systems that support holes.
        ASSERT_EQ(pwrite(sparse.get(), "tail", 4, kSize - 4), 4);
    }
    EXPECT_EQ(copyMessage(roots.file("sparse"), roots.file("sparse-copy"), 0644), "");
    struct stat source;
    struct stat sparseCopy;
    ASSERT_EQ(stat(roots.file("sparse").c_str(), &source), 0);
    ASSERT_EQ(stat(roots.file("sparse-copy").c_str(), &sparseCopy), 0);
    EXPECT_EQ(sparseCopy.st_size, kSize);
    // st_blocks counts units of 512 bytes, so the slack of 64 is 32 KiB for differences in layout.
    // Writing out the 256 MiB would take about 524288 blocks.
    EXPECT_LE(sparseCopy.st_blocks, source.st_blocks + 64) << "the holes were written out";
    EXPECT_EQ(testsupport::runCommand({"cmp", roots.file("sparse"), roots.file("sparse-copy")}).exitCode, 0);
}

}  // namespace
