/*
 * Checks the helpers for files and directories: questions about paths, creating and removing
 * trees, copying files and listing directories. Each test builds its own temporary directory and
 * then looks at the disk itself, not just at the returned code. Expectations about permissions and
 * ownership assume that the tests run as root; asNobody repeats a call in a child without those
 * rights and hands the result back as an exit code. The directory iterators keep their position
 * between calls, so iterate starts them with 0 and continues with 1 until they report the end.
 */
#include <cerrno>
#include <fcntl.h>
#include <set>
#include <string>
#include <utility>
#include <vector>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "foundation/copy_file.h"
#include "foundation/directory_iterators.h"
#include "foundation/file_checks.h"
#include "foundation/file_handles.h"
#include "foundation/make_directories.h"
#include "foundation/remove_tree.h"
#include "support/child_process.h"
#include "support/file_text.h"
#include "support/isolation.h"
#include "support/temp_dir.h"

namespace {

using testsupport::NOBODY_UID;
using testsupport::readFile;
using testsupport::runInChild;
using testsupport::TempDir;
using testsupport::writeFile;

// Looks at the name itself without following a link, so a dangling link exists here although
// fileExists denies it.
bool exists(const std::string& path) {
    struct stat status;
    return lstat(path.c_str(), &status) == 0;
}

mode_t permissionsOf(const std::string& path) {
    struct stat status;
    return lstat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

/// A temporary directory that the user nobody may enter.
class SharedTempDir : public TempDir {
public:
    // Mode 0755 lets other users pass through the directory; without that, calls made as nobody
    // would fail on the way to the path under test.
    SharedTempDir() { chmod(path().c_str(), 0755); }
};

/// Runs body as the user nobody in a child; its return value is the exit code.
int asNobody(const std::function<int()>& body) {
    // 100 is kept for a failed change of user, so a body must not return it. An exit code holds
    // only 0 to 255, which is why negative results are negated by the callers.
    auto result = runInChild([&] { return testsupport::becomeNobody() ? body() : 100; });
    EXPECT_NE(result.exitCode, 100) << "could not become nobody";
    return result.exitCode;
}

void makeSocket(const std::string& path) {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    struct sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // Copies the path into the fixed array of the address, cut to fit and always terminated.
    snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<struct sockaddr*>(&address), sizeof address), 0);
    // The name in the file system outlives the descriptor, and the name is what the tests need.
    close(fd);
}

// Names are gathered in a set because a directory is read in no particular order.
std::set<std::string> iterate(int (*next)(int, const char*, char*, size_t, const char*), const std::string& dir,
                              const char* prefix) {
    std::set<std::string> names;
    char name[256];
    for (int more = 0; next(more, dir.c_str(), name, sizeof name, prefix); more = 1) {
        names.insert(name);
    }
    return names;
}

// Gives listDirEntries the signature iterate expects; the prefix has no meaning for it and is
// dropped.
int allEntries(int more, const char* dir, char* name, size_t size, const char*) {
    return listDirEntries(more, dir, name, size);
}

}  // namespace

TEST(FileChecks, KindsOfPaths) {
    TempDir dir;
    writeFile(dir.file("file"), "x");
    mkdir(dir.file("dir").c_str(), 0755);
    symlink(dir.file("dir").c_str(), dir.file("link-to-dir").c_str());
    symlink(dir.file("file").c_str(), dir.file("link-to-file").c_str());
    symlink(dir.file("missing").c_str(), dir.file("dangling").c_str());
    makeSocket(dir.file("socket"));

    // Links are judged by their target: the link to a directory counts as one, and the dangling
    // link counts as nothing at all. A socket shows that "non-directory" is wider than "regular
    // file".
    struct Case {
        const char* name;
        int directory, nonDirectory, exists;
    } cases[] = {
        {"file", 0, 1, 1},         {"dir", 1, 0, 1},      {"link-to-dir", 1, 0, 1}, {"link-to-file", 0, 1, 1},
        {"dangling", 0, 0, 0},     {"missing", 0, 0, 0},  {"socket", 0, 1, 1},
    };
    for (const Case& c : cases) {
        std::string path = dir.file(c.name);
        EXPECT_EQ(isDirectory(path.c_str()), c.directory) << c.name;
        EXPECT_EQ(isNonDirectory(path.c_str()), c.nonDirectory) << c.name;
        EXPECT_EQ(fileExists(path.c_str()), c.exists) << c.name;
    }
    EXPECT_EQ(isDirectory(nullptr), 0);
    EXPECT_EQ(isNonDirectory(nullptr), 0);
    EXPECT_EQ(fileExists(nullptr), 0);
}

TEST(FileChecks, ServerRootMarkerAndServerDirectories) {
    TempDir root;
    EXPECT_EQ(isServerRoot(root.path().c_str()), 0);
    // An empty marker file is enough; only its presence counts.
    writeFile(root.file(".kelvora"), "");
    EXPECT_EQ(isServerRoot(root.path().c_str()), 1);
    EXPECT_EQ(isServerRoot(nullptr), 0);

    for (const char* name : {"admin-serv", "admserv", "setup", "userdb"}) {
        TempDir candidate;
        writeFile(candidate.file(name), "a file does not count");
        EXPECT_EQ(hasServerFiles(candidate.path().c_str()), 0) << name;
        // The file has to go first, because mkdir fails on a name that is taken.
        unlink(candidate.file(name).c_str());
        mkdir(candidate.file(name).c_str(), 0755);
        EXPECT_EQ(hasServerFiles(candidate.path().c_str()), 1) << name;
    }
    TempDir other;
    mkdir(other.file("bin").c_str(), 0755);
    EXPECT_EQ(hasServerFiles(other.path().c_str()), 0);
    EXPECT_EQ(hasServerFiles(nullptr), 0);
}

TEST(FileChecks, EmptyDirectoriesWithAndWithoutLostFound) {
    TempDir dir;
    EXPECT_EQ(isEmptyDirectory(dir.path().c_str()), 1);
    EXPECT_EQ(dirIsEmpty(dir.path().c_str()), 1);
    mkdir(dir.file("lost+found").c_str(), 0700);
    // The two functions part here: isEmptyDirectory overlooks lost+found, which some file systems
    // put into a fresh volume, while dirIsEmpty counts it. A hidden file counts for
    // isEmptyDirectory as well.
    EXPECT_EQ(isEmptyDirectory(dir.path().c_str()), 1);
    EXPECT_EQ(dirIsEmpty(dir.path().c_str()), 0);
    writeFile(dir.file(".hidden"), "");
    EXPECT_EQ(isEmptyDirectory(dir.path().c_str()), 0);
    // A missing directory is not reported as empty.
    EXPECT_EQ(isEmptyDirectory(dir.file("missing").c_str()), 0);
    EXPECT_EQ(dirIsEmpty(nullptr), 0);
}

TEST(FileChecks, WritableIsAskedForTheRealUser) {
    SharedTempDir dir;
    writeFile(dir.file("roots"), "");
    // With 0644 only the owner may write, so the same file is writable for root and not for
    // nobody.
    chmod(dir.file("roots").c_str(), 0644);
    EXPECT_EQ(isWritable(dir.file("roots").c_str()), 1);
    std::string path = dir.file("roots");
    EXPECT_EQ(asNobody([&] { return isWritable(path.c_str()); }), 0);
    EXPECT_EQ(isWritable(nullptr), 0);
}

TEST(MakeDirectories, CreatesEveryMissingDirectoryWithTheMode) {
    TempDir dir;
    // With a mask in force, mkdir would drop bits from the requested mode and the check for 0750
    // could fail. The mask belongs to the process and stays at 0 for later tests unless they set
    // their own.
    umask(0);
    std::string path = dir.file("a/b/c");
    EXPECT_EQ(makeDirectories(path.c_str(), 0750), 0);
    for (const char* part : {"a", "a/b", "a/b/c"}) {
        EXPECT_TRUE(isDirectory(dir.file(part).c_str())) << part;
        EXPECT_EQ(permissionsOf(dir.file(part)), 0750u) << part;
    }
    std::string trailing = dir.file("d/e/");
    // The slash at the end must not lead to an attempt to create a directory with an empty name.
    EXPECT_EQ(makeDirectories(trailing.c_str(), 0755), 0);
    EXPECT_TRUE(isDirectory(dir.file("d/e").c_str()));
}

TEST(MakeDirectories, ExistingWritableDirectoryCreatesNothing) {
    TempDir dir;
    mkdir(dir.file("a").c_str(), 0755);
    EXPECT_EQ(makeDirectories(dir.file("a").c_str(), 0755), 0);
    EXPECT_EQ(makeDirectories(dir.path().c_str(), 0755), 0);
    EXPECT_EQ(dirIsEmpty(dir.file("a").c_str()), 1);
}

TEST(MakeDirectories, ResultCodes) {
    SharedTempDir dir;
    writeFile(dir.file("plain"), "");
    mkdir(dir.file("roots").c_str(), 0755);
    mkdir(dir.file("nobodys").c_str(), 0755);
    // Gives nobody one directory to write in, beside one that belongs to root.
    chown(dir.file("nobodys").c_str(), 65534, 65534);

    EXPECT_EQ(makeDirectories(dir.file("plain/x/y").c_str(), 0755), MKDIRS_NOT_A_DIRECTORY);
    EXPECT_EQ(makeDirectories(dir.file("plain").c_str(), 0755), MKDIRS_NOT_A_DIRECTORY);
    // /proc accepts no new directories, not even from root, so mkdir itself fails.
    EXPECT_EQ(makeDirectories("/proc/kv-no-directory-here/x", 0755), MKDIRS_MKDIR_FAILED);
    EXPECT_EQ(makeDirectories(nullptr, 0755), MKDIRS_MKDIR_FAILED);

    // An existing directory that cannot be written to has a code of its own, while a missing one
    // below it fails at mkdir. The third path shows that two levels are made when the parent
    // permits it.
    struct Case {
        std::string path;
        int expected;
    } asNobodyCases[] = {
        {dir.file("roots"), MKDIRS_NOT_WRITABLE},
        {dir.file("roots/new"), MKDIRS_MKDIR_FAILED},
        {dir.file("nobodys/new/deeper"), MKDIRS_DONE},
        {dir.file("plain/x"), MKDIRS_NOT_A_DIRECTORY},
    };
    for (const Case& c : asNobodyCases) {
        // The code is negated for the trip through the exit status and negated back in the
        // comparison.
        int code = asNobody([&] { return -makeDirectories(c.path.c_str(), 0755); });
        EXPECT_EQ(-code, c.expected) << c.path;
    }
    EXPECT_TRUE(isDirectory(dir.file("nobodys/new/deeper").c_str()));
}

TEST(RemoveTree, RemovesFilesDirectoriesAndLinksButNoLinkTarget) {
    TempDir dir;
    mkdir(dir.file("outside").c_str(), 0755);
    writeFile(dir.file("outside/keep"), "keep");
    mkdir(dir.file("top").c_str(), 0755);
    mkdir(dir.file("top/sub").c_str(), 0755);
    mkdir(dir.file("top/sub/empty").c_str(), 0700);
    writeFile(dir.file("top/sub/file"), "x");
    writeFile(dir.file("top/file"), "y");
    // Both links lead out of the tree. Following either during the removal would delete the kept
    // file or its directory.
    symlink(dir.file("outside").c_str(), dir.file("top/sub/link-to-dir").c_str());
    symlink(dir.file("outside/keep").c_str(), dir.file("top/link-to-file").c_str());
    symlink("nowhere", dir.file("top/dangling").c_str());

    EXPECT_EQ(removeTree(dir.file("top").c_str()), 0);
    EXPECT_FALSE(exists(dir.file("top")));
    EXPECT_EQ(readFile(dir.file("outside/keep")), "keep");
}

TEST(RemoveTree, LinkAtTheTopIsRemovedItself) {
    // With a slash at the end the system resolves the link and would show the target directory, so
    // the second round checks that the link still goes and the target stays.
    for (const char* suffix : {"", "/"}) {
        TempDir dir;
        mkdir(dir.file("target").c_str(), 0755);
        writeFile(dir.file("target/keep"), "keep");
        symlink(dir.file("target").c_str(), dir.file("link").c_str());

        EXPECT_EQ(removeTree((dir.file("link") + suffix).c_str()), 0) << suffix;
        EXPECT_FALSE(exists(dir.file("link"))) << suffix;
        EXPECT_EQ(readFile(dir.file("target/keep")), "keep") << suffix;
    }
}

TEST(RemoveTree, FileMissingPathAndRefusedRemoval) {
    SharedTempDir dir;
    writeFile(dir.file("file"), "");
    EXPECT_EQ(removeTree(dir.file("file").c_str()), 0);
    EXPECT_FALSE(exists(dir.file("file")));
    EXPECT_EQ(removeTree(dir.file("missing").c_str()), -1);
    EXPECT_EQ(removeTree(nullptr), -1);

    mkdir(dir.file("roots").c_str(), 0755);
    writeFile(dir.file("roots/file"), "");
    std::string path = dir.file("roots");
    // Deleting a name needs write permission on its directory, which nobody lacks here. The result
    // -1 arrives as exit code 1.
    EXPECT_EQ(asNobody([&] { return -removeTree(path.c_str()); }), 1);
    EXPECT_TRUE(exists(dir.file("roots/file")));
}

TEST(CopyFile, CopiesEveryByteWithTheSourcesPermissions) {
    TempDir dir;
    // A mask of 022 is the usual setting, and set here so that the result does not depend on tests
    // run before.
    umask(022);
    std::string bytes;
    for (int i = 0; i < 20000; ++i) {
        // Since 7 is odd, the low eight bits of i * 7 pass through all 256 values, zero bytes and
        // line breaks among them.
        bytes += static_cast<char>(i * 7);
    }
    writeFile(dir.file("private"), bytes);
    chmod(dir.file("private").c_str(), 0600);
    writeFile(dir.file("old-copy"), "old and longer than nothing");
    chmod(dir.file("old-copy").c_str(), 0644);

    // The first round creates a file; the second meets one with mode 0644, which must end up with
    // the source's 0600 as well.
    for (const char* destination : {"new-copy", "old-copy"}) {
        EXPECT_EQ(copyFile(dir.file(destination).c_str(), dir.file("private").c_str()), 0) << destination;
        EXPECT_EQ(readFile(dir.file(destination)), bytes) << destination;
        EXPECT_EQ(permissionsOf(dir.file(destination)), 0600u) << destination;
    }
    writeFile(dir.file("empty"), "");
    // An empty source must leave nothing of the 20,000 bytes that stood there.
    EXPECT_EQ(copyFile(dir.file("old-copy").c_str(), dir.file("empty").c_str()), 0);
    EXPECT_EQ(readFile(dir.file("old-copy")), "");
}

// A link at the destination is replaced by the copy, never followed.
TEST(CopyFile, DoesNotWriteThroughALinkAtTheDestination) {
    TempDir dir;
    writeFile(dir.file("source"), "new");
    writeFile(dir.file("victim"), "untouched");
    symlink(dir.file("victim").c_str(), dir.file("destination").c_str());

    EXPECT_EQ(copyFile(dir.file("destination").c_str(), dir.file("source").c_str()), 0);
    EXPECT_EQ(readFile(dir.file("victim")), "untouched");
    struct stat status;
    ASSERT_EQ(lstat(dir.file("destination").c_str(), &status), 0);
    // lstat does not follow links, so this proves that the name now holds a file of its own.
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(readFile(dir.file("destination")), "new");
}

// A hard link at the destination is replaced, never written into: the file it shares
// stays as it was, and nothing of the copy is left beside it.
TEST(CopyFile, WritesNothingIntoAFileThatStoodAtTheDestination) {
    TempDir dir;
    writeFile(dir.file("source"), "new");
    writeFile(dir.file("victim"), "untouched");
    ASSERT_EQ(link(dir.file("victim").c_str(), dir.file("destination").c_str()), 0);

    EXPECT_EQ(copyFile(dir.file("destination").c_str(), dir.file("source").c_str()), 0);
    EXPECT_EQ(readFile(dir.file("destination")), "new");
    EXPECT_EQ(readFile(dir.file("victim")), "untouched");
    // The full listing would show a temporary file left behind.
    EXPECT_EQ(iterate(allEntries, dir.path(), nullptr), (std::set<std::string>{"source", "victim", "destination"}));
}

TEST(CopyFile, TheSourceMustBeARegularFileReachedWithoutALink) {
    TempDir dir;
    writeFile(dir.file("secret"), "root's secret");
    symlink(dir.file("secret").c_str(), dir.file("link").c_str());
    mkfifo(dir.file("fifo").c_str(), 0666);
    // In a child, the alarm ends only that process, and the parent reports the signal instead of
    // hanging.
    testsupport::ChildResult run = testsupport::runInChild([&] {
        alarm(5);  // a FIFO that is waited for hangs the copy
        // The two copies may run in either order, as C++ does not fix the order of arguments; they
        // share no path, so the output is the same.
        printf("%d %d", copyFile(dir.file("from-link").c_str(), dir.file("link").c_str()),
               copyFile(dir.file("from-fifo").c_str(), dir.file("fifo").c_str()));
        return 0;
    });
    EXPECT_EQ(run.exitCode, 0) << "signal " << run.signal;
    EXPECT_EQ(run.out, std::to_string(ELOOP) + " " + std::to_string(EINVAL));
    EXPECT_FALSE(testsupport::fileExists(dir.file("from-link")));
}

// The copy takes the owner, group and permission bits of its source, never a set-user-ID or
// set-group-ID bit, whatever stood at its name: a faithful copy of the file. A process other
// than root that cannot give the copy away keeps it as its own.
TEST(CopyFile, TakesTheOwnerOfItsSourceAndNoSetIdBit) {
    const struct {
        const char* name;
        uid_t sourceOwner;
        bool replacesAFile;   ///< a file of the other user (nobody's or root's) stands at the destination
        bool copiedByNobody;
        uid_t copyOwner;
    } cases[] = {
        {"root's, over nobody's file", 0, true, false, 0},
        {"root's, a new file", 0, false, false, 0},
        {"nobody's, over root's file", NOBODY_UID, true, false, NOBODY_UID},
        {"nobody's, a new file", NOBODY_UID, false, false, NOBODY_UID},
        {"root's, copied by nobody", 0, false, true, NOBODY_UID},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);  // nobody copies into it in one case
        writeFile(dir.file("source"), "new");
        ASSERT_EQ(chown(dir.file("source").c_str(), c.sourceOwner, c.sourceOwner), 0);
        // Follows chown, which can clear the set-ID bits. 06754 carries both of them, and the copy
        // is expected to have 0754.
        ASSERT_EQ(chmod(dir.file("source").c_str(), 06754), 0);
        if (c.replacesAFile) {
            writeFile(dir.file("destination"), "old");
            // The file in the way belongs to the user who does not own the source, so an owner
            // kept from the old file would be noticed.
            uid_t other = c.sourceOwner == 0 ? NOBODY_UID : 0;
            ASSERT_EQ(chown(dir.file("destination").c_str(), other, other), 0);
        }

        std::string source = dir.file("source");
        std::string destination = dir.file("destination");
        // As nobody, the error number returned by copyFile becomes the exit code, and 0 means
        // success on both paths.
        int copied = c.copiedByNobody ? asNobody([&] { return copyFile(destination.c_str(), source.c_str()); })
                                      : copyFile(destination.c_str(), source.c_str());
        EXPECT_EQ(copied, 0);
        struct stat status;
        ASSERT_EQ(lstat(destination.c_str(), &status), 0);
        EXPECT_EQ(status.st_uid, c.copyOwner);
        // The source was given the same number as owner and as group, so one expected value serves
        // for both.
        EXPECT_EQ(status.st_gid, c.copyOwner);
        EXPECT_EQ(status.st_mode & 07777, 0754u);
        EXPECT_EQ(readFile(destination), "new");
    }
}

/// Writes each stretch of bytes at its offset into a new file of the size, the rest holes.
void writeSparseFile(const std::string& path, const std::vector<std::pair<off_t, std::string>>& stretches, off_t size) {
    UniqueFd file(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    ASSERT_TRUE(file.valid());
    for (const auto& [offset, bytes] : stretches) {
        // Writing at an offset past the end leaves the range before it unwritten, and that range
        // becomes the hole.
        ASSERT_EQ(pwrite(file.get(), bytes.data(), bytes.size(), offset), static_cast<ssize_t>(bytes.size()));
    }
    // Extends the file where the size lies beyond the last stretch, which makes the hole at the
    // end; otherwise the size is already right.
    ASSERT_EQ(ftruncate(file.get(), size), 0);
}

/// Bytes that differ from block to block and are never zero.
std::string patterned(size_t size, int seed) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        // The values run from 1 to 251, a cycle that does not fit a block of 4,096 bytes: with
        // seed 1, byte 0 is 2 and byte 4,096 is 223. Blocks swapped or skipped by the copy
        // therefore show up in the comparison.
        bytes[i] = static_cast<char>(1 + (i * 31 + static_cast<size_t>(seed)) % 251);
    }
    return bytes;
}

// A copy takes no more disk than its source: holes stay holes, and the copy holds the
// same bytes and has the same size. A file with no hole is copied whole.
TEST(CopyFile, KeepsTheHolesOfItsSource) {
    constexpr off_t MIB = 1024 * 1024;
    // The stretch at 4 MiB + 123 starts inside a block, so the end of data and the end of a hole
    // need not fall on round offsets.
    const struct {
        const char* name;
        std::vector<std::pair<off_t, std::string>> stretches;
        off_t size;
    } cases[] = {
        {"a hole at the start", {{4 * MIB, patterned(10000, 1)}}, 4 * MIB + 10000},
        {"a hole in the middle", {{0, patterned(10000, 2)}, {4 * MIB + 123, patterned(5000, 3)}}, 4 * MIB + 5123},
        {"a hole at the end", {{0, patterned(10000, 4)}}, 4 * MIB},
        {"only a hole", {}, 4 * MIB},
        {"no hole", {{0, patterned(3 * MIB + 17, 5)}}, 3 * MIB + 17},
        {"empty", {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        writeSparseFile(dir.file("source"), c.stretches, c.size);

        EXPECT_EQ(copyFile(dir.file("copy").c_str(), dir.file("source").c_str()), 0);
        struct stat source;
        struct stat copy;
        ASSERT_EQ(stat(dir.file("source").c_str(), &source), 0);
        ASSERT_EQ(stat(dir.file("copy").c_str(), &copy), 0);
        EXPECT_EQ(copy.st_size, c.size);
        // Comparing with the source, not with a fixed number, also holds on a file system that
        // stores no holes, where both files take their full size.
        EXPECT_LE(copy.st_blocks, source.st_blocks);
        // A hole reads as zero bytes, so cmp finds the files equal however they are stored.
        EXPECT_EQ(testsupport::runCommand({"cmp", dir.file("source"), dir.file("copy")}).exitCode, 0);
    }
}

// Where the file system tells no holes (a file of /proc), every byte is copied up to the
// source's end, whatever size the file claims.
TEST(CopyFile, CopiesEveryByteWhereNoHoleIsTold) {
    TempDir dir;
    // Files in /proc usually report a size of 0, so a copy that trusted the size would come out
    // empty.
    std::string expected = readFile("/proc/version");
    ASSERT_FALSE(expected.empty());

    EXPECT_EQ(copyFile(dir.file("copy").c_str(), "/proc/version"), 0);
    EXPECT_EQ(readFile(dir.file("copy")), expected);
}

// Names beside the destination that others made, or a run that was killed left, stop no copy
// and are left as they are.
TEST(CopyFile, NoNameTakenAheadStopsTheCopy) {
    TempDir dir;
    writeFile(dir.file("source"), "new");
    // Likely names for a temporary file are occupied beforehand, one of them with the number of
    // this very process.
    std::set<std::string> taken = {"destination.copy-" + std::to_string(getpid()), "destination.tmp"};
    for (const std::string& name : taken) {
        writeFile(dir.file(name), "taken");
    }

    EXPECT_EQ(copyFile(dir.file("destination").c_str(), dir.file("source").c_str()), 0);
    EXPECT_EQ(readFile(dir.file("destination")), "new");
    // The listing must hold the two taken names and the two files of the copy, with nothing
    // removed and nothing added.
    taken.insert({"source", "destination"});
    EXPECT_EQ(iterate(allEntries, dir.path(), nullptr), taken);
}

TEST(CopyFile, FailingStepGivesItsErrorNumber) {
    TempDir dir;
    writeFile(dir.file("source"), "x");
    EXPECT_EQ(copyFile(dir.file("copy").c_str(), dir.file("missing").c_str()), ENOENT);
    EXPECT_EQ(copyFile(dir.file("no/such/dir").c_str(), dir.file("source").c_str()), ENOENT);
    // A directory as the source gives EISDIR, while the FIFO in the earlier test gives EINVAL.
    EXPECT_EQ(copyFile(dir.file("copy").c_str(), dir.path().c_str()), EISDIR);
    EXPECT_EQ(copyFile(nullptr, dir.file("source").c_str()), EINVAL);
}

TEST(DirectoryIterators, ListEntriesAndSubdirectories) {
    TempDir dir;
    writeFile(dir.file("file"), "");
    mkdir(dir.file("slapd-one").c_str(), 0755);
    mkdir(dir.file("slapd-two").c_str(), 0755);
    mkdir(dir.file("other").c_str(), 0755);
    symlink(dir.file("other").c_str(), dir.file("slapd-link").c_str());
    writeFile(dir.file("slapd-file"), "");

    // The entries "." and ".." are left out of the listing.
    EXPECT_EQ(iterate(allEntries, dir.path(), nullptr),
              (std::set<std::string>{"file", "slapd-one", "slapd-two", "other", "slapd-link", "slapd-file"}));
    // slapd-link counts because it leads to a directory; slapd-file does not, even though its name
    // would fit the prefix used next.
    EXPECT_EQ(iterate(listSubdirectories, dir.path(), nullptr),
              (std::set<std::string>{"slapd-one", "slapd-two", "other", "slapd-link"}));
    EXPECT_EQ(iterate(listSubdirectories, dir.path(), "slapd-"),
              (std::set<std::string>{"slapd-one", "slapd-two", "slapd-link"}));
    // The prefix is compared with regard to case.
    EXPECT_EQ(iterate(listSubdirectories, dir.path(), "SLAPD-"), std::set<std::string>{});
    EXPECT_EQ(iterate(allEntries, dir.file("missing"), nullptr), std::set<std::string>{});
}

TEST(DirectoryIterators, TheTwoIteratorsRunIndependentlyAndRestart) {
    TempDir dir;
    mkdir(dir.file("a").c_str(), 0755);
    mkdir(dir.file("b").c_str(), 0755);
    char entry[256], subdirectory[256];
    ASSERT_EQ(listDirEntries(0, dir.path().c_str(), entry, sizeof entry), 1);
    ASSERT_EQ(listSubdirectories(0, dir.path().c_str(), subdirectory, sizeof subdirectory, nullptr), 1);
    // A continuing call passes no directory: each iterator remembers its own. Finishing this one
    // between two calls of the other shows that they share no position.
    ASSERT_EQ(listSubdirectories(1, nullptr, subdirectory, sizeof subdirectory, nullptr), 1);
    EXPECT_EQ(listSubdirectories(1, nullptr, subdirectory, sizeof subdirectory, nullptr), 0);
    ASSERT_EQ(listDirEntries(1, nullptr, entry, sizeof entry), 1);
    EXPECT_EQ(listDirEntries(1, nullptr, entry, sizeof entry), 0);
    // Asking again after the end still gives 0.
    EXPECT_EQ(listDirEntries(1, nullptr, entry, sizeof entry), 0);

    // A first argument of 0 starts over, also after an earlier run has reached its end.
    EXPECT_EQ(iterate(allEntries, dir.path(), nullptr), (std::set<std::string>{"a", "b"}));
}

TEST(DirectoryIterators, NameIsCutToTheBuffer) {
    TempDir dir;
    writeFile(dir.file("longname"), "");
    char name[5];
    // Five bytes hold four characters and the terminator. The shortened name still counts as an
    // entry, so a caller cannot tell from the result that it was cut.
    ASSERT_EQ(listDirEntries(0, dir.path().c_str(), name, sizeof name), 1);
    EXPECT_STREQ(name, "long");
}
