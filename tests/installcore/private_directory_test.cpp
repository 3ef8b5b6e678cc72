#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "installcore/private_directory.h"
#include "support/file_text.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// A signal may end the run while the file is being written: what the writer left
// holds part of the answers, passwords included, and goes with the file.
TEST(PrivateDirectory, RemovalTakesTheFileAndWhatItsWriterLeftButNothingElse) {
    for (bool withLog : {false, true}) {
        testsupport::TempDir temporary;
        PrivateDirectory directory;
        ASSERT_TRUE(directory.create(temporary.path().c_str(), "setup", "install.inf"));
        std::string made = directory.directory();
        testsupport::writeFile(directory.file(), "ConfigDirectoryAdminPwd = secret\n");
        testsupport::writeFile(made + "/install.inf.tmpA1b2C3", "ConfigDirectoryAdminPwd = sec");
        if (withLog) {
            testsupport::writeFile(made + "/setup.log", "kept\n");
        }

        directory.remove();

        EXPECT_EQ(fs::exists(made), withLog);
        if (withLog) {
            EXPECT_EQ(testsupport::readFile(made + "/setup.log"), "kept\n");
            EXPECT_EQ(std::distance(fs::directory_iterator(made), fs::directory_iterator()), 1);
        }
        EXPECT_STREQ(directory.directory(), "");
    }
}

}  // namespace
