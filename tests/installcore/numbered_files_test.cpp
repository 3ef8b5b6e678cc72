/*
 * Checks how a Product copies the files listed in its own keys: Files gives the count, File1 and
 * so on the names, Location the source directory and Destination the target. The tests write
 * sources into a temporary tree, build a Product over absolute paths in it, then compare the
 * return value and what is on disk. A result of 0 means success and -1 failure.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "installcore/product.h"
#include "package_fixture.h"

namespace {

// The mask keeps the set-id and sticky bits too. A failed stat leaves the zeroed struct, so a
// missing path yields 0 and fails the comparison.
mode_t permissions(const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

}  // namespace

TEST(NumberedFiles, EachNumberedFileIsCopiedIntoTheDestination) {
    // Fixes the mask so that the mode of the created directory is predictable.
    umask(022);
    fixture::PackageTree tree;
    tree.write("source/one.txt", "first\n");
    tree.write("source/two.sh", "second\n");
    const std::string destination = tree.file("dest/lib");
    const std::string source = tree.file("source");
    auto p = fixture::product({{"Files", "2"},
                               {"File1", "one.txt"},
                               {"File2", "two.sh"},
                               {"Location", source.c_str()},
                               {"Destination", destination.c_str()}});

    ASSERT_EQ(p->installNumberedFiles(), 0);
    EXPECT_EQ(permissions(destination), 0755u);
    EXPECT_EQ(testsupport::readFile(destination + "/one.txt"), "first\n");
    EXPECT_EQ(testsupport::readFile(destination + "/two.sh"), "second\n");
    // Under umask 022 a plain creation with 0770 would give 0750, so the group write bit shows
    // that the mask does not limit the final mode.
    EXPECT_EQ(permissions(destination + "/two.sh"), 0770u);
}

TEST(NumberedFiles, AMissingFileOrKeyFails) {
    fixture::PackageTree tree;
    tree.write("source/one.txt", "first\n");
    const std::string source = tree.file("source");
    const std::string destination = tree.file("dest");
    // Keys holds bare pointers, so both strings must outlive base and its copies.
    const fixture::Keys base = {{"Location", source.c_str()}, {"Destination", destination.c_str()}};

    fixture::Keys missingFile = base;
    missingFile.insert(missingFile.end(), {{"Files", "2"}, {"File1", "one.txt"}, {"File2", "gone.txt"}});
    EXPECT_EQ(fixture::product(missingFile)->installNumberedFiles(), -1);
    // The copy made before the failure stays; nothing is rolled back.
    EXPECT_TRUE(testsupport::fileExists(tree.file("dest/one.txt")));

    fixture::Keys unnamed = base;
    unnamed.insert(unnamed.end(), {{"Files", "1"}});
    EXPECT_EQ(fixture::product(unnamed)->installNumberedFiles(), -1);

    // A count of 0, here also without a Destination, is an error, whereas a Product with no Files
    // key has nothing to copy and succeeds.
    EXPECT_EQ(fixture::product({{"Files", "0"}, {"Location", "x"}})->installNumberedFiles(), -1);
    EXPECT_EQ(fixture::product(base)->installNumberedFiles(), 0);
}
