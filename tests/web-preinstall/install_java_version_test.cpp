/*
 * Asks httpconf_check_java_version about fake JDK directories whose launcher is a shell script
 * printing a chosen version line, and expects 1 for accepted and 0 for refused. The script also
 * appends to a file named "ran", which shows whether and how often it was started. The last test
 * uses the machine's own JDK, if there is one, in a child with an empty private /tmp, so that
 * forgotten files can be seen.
 */
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/child_process.h"
#include "support/file_text.h"
#include "support/isolation.h"
#include "support/temp_dir.h"
#include "web-preinstall/install_java_version.h"
#include "web-preinstall/install_shell.h"

namespace {

using testsupport::TempDir;
using testsupport::writeFile;

/// A JDK tree whose launcher prints the line on its error output, and leaves
/// a mark when it runs.
void makeFakeJdk(const std::string& jdk, const std::string& launcher, const std::string& line) {
    // The empty entry makes the JDK directory itself, before its children. Results are ignored
    // because a test may call this twice on one JDK to add a second launcher.
    for (const char* sub : {"", "/bin", "/jre", "/jre/bin"}) {
        mkdir((jdk + sub).c_str(), 0755);
    }
    ASSERT_TRUE(writeFile(jdk + "/bin/javac", "#!/bin/sh\n"));
    // The path and the line are quoted since tests use names with quotes and newlines. The version
    // goes to error output, as a real launcher prints it, with a second line after it that must
    // not disturb the answer.
    std::string script = "#!/bin/sh\necho ran >> " + shellQuote(jdk + "/ran") + "\n[ \"$1\" = -version ] || exit 1\n" +
                         "printf '%s\\n' " + shellQuote(line) + " >&2\necho 'Runtime Environment' >&2\n";
    ASSERT_TRUE(writeFile(jdk + "/" + launcher, script));
    ASSERT_EQ(chmod((jdk + "/" + launcher).c_str(), 0755), 0);
}

TEST(JavaVersion, AcceptsFrom1_4_1_03) {
    // The limit lies between 1.4.1_02 and 1.4.1_03. A bare "21" is enough, but a bare "1.4" is
    // not, and the line must begin with "java version" or "openjdk version" with no blanks before
    // it.
    const struct {
        const char* line;
        int accepted;
    } cases[] = {
        {"java version \"1.4.1_02\"", 0},
        {"java version \"1.4.0\"", 0},
        {"java version \"1.3.1\"", 0},
        {"java version \"1.4.1_03\"", 1},
        {"java version \"1.4.2\"", 1},
        {"java version \"1.5.0\"", 1},
        {"java version \"1.8.0_392\"", 1},
        {"openjdk version \"17.0.15\" 2025-04-15", 1},
        {"openjdk version \"21\" 2023-09-19", 1},
        {"openjdk version \"25-ea\"", 1},
        {"openjdk version \"1.4\"", 0},
        {"Java(TM) version \"1.5.0\"", 0},
        {"java version \"\"", 0},
        {"  java version \"1.5.0\"", 0},
    };
    for (const auto& c : cases) {
        TempDir dir;
        makeFakeJdk(dir.file("jdk"), "bin/java", c.line);
        EXPECT_EQ(httpconf_check_java_version(dir.file("jdk").c_str()), c.accepted) << c.line;
    }
}

TEST(JavaVersion, PrefersTheOldLauncherWhenPresent) {
    TempDir dir;
    makeFakeJdk(dir.file("jdk"), "bin/java", "openjdk version \"17.0.15\"");
    // The 17.0.15 in bin/java would be accepted by itself, so the answer 0 shows that jre/bin/java
    // decided.
    makeFakeJdk(dir.file("jdk"), "jre/bin/java", "java version \"1.4.0\"");
    EXPECT_EQ(httpconf_check_java_version(dir.file("jdk").c_str()), 0);
    EXPECT_EQ(httpconf_check_java_version(dir.file("missing").c_str()), 0);
    EXPECT_EQ(httpconf_check_java_version(""), 0);
    EXPECT_EQ(httpconf_check_java_version(nullptr), 0);
}

TEST(JavaVersion, TakesAHostileDirectoryAsOnePath) {
    const char* names[] = {
        "with blank", "quote'd", "double\"quote", "$(touch injected)", "`touch injected`",
        "semi;touch injected", "new\nline", "back\\slash", "-dash",
    };
    for (const char* name : names) {
        TempDir dir;
        // The names would run "touch injected" with a relative path if a shell took them as code,
        // so the working directory must be the one searched for that file below.
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        std::string jdk = dir.file(name);
        makeFakeJdk(jdk, "bin/java", "java version \"1.5.0\"");
        EXPECT_EQ(httpconf_check_java_version(jdk.c_str()), 1) << name;
        // Exactly one line means the launcher was found under its odd name and started once.
        EXPECT_EQ(testsupport::readFile(jdk + "/ran"), "ran\n") << name;
        EXPECT_FALSE(testsupport::fileExists(dir.file("injected"))) << name;
        // Leaves the directory before dir goes out of scope and the next round begins.
        ASSERT_EQ(chdir("/"), 0);
    }
}

TEST(JavaVersion, AcceptsTheMachinesJdkAndLeavesNoAnswerFile) {
    char* javac = realpath("/usr/bin/javac", nullptr);
    if (!javac) {
        GTEST_SKIP() << "no JDK on this machine";
    }
    std::string jdk = javac;
    free(javac);
    // Cuts the resolved path down to the JDK's root: /opt/jdk/bin/javac becomes /opt/jdk.
    jdk = jdk.substr(0, jdk.rfind("/bin/javac"));
    if (!testsupport::namespacesAvailable()) {
        EXPECT_EQ(httpconf_check_java_version(jdk.c_str()), 1) << jdk;
        return;
    }
    auto result = testsupport::runInChild([&] {
        if (!testsupport::enterPrivateMountNamespace() || mount("none", "/tmp", "tmpfs", 0, "mode=1777") != 0) {
            // The exit code carries the answer, 0 or 1, so a failed setup needs a value of its
            // own.
            return 2;
        }
        int accepted = httpconf_check_java_version(jdk.c_str());
        DIR* tmp = opendir("/tmp");
        while (const struct dirent* entry = readdir(tmp)) {
            // The JVM keeps its own performance data there.
            if (entry->d_name[0] != '.' && std::string(entry->d_name).rfind("hsperfdata_", 0) != 0) {
                printf("left %s\n", entry->d_name);
            }
        }
        closedir(tmp);
        return accepted;
    });
    EXPECT_EQ(result.exitCode, 1) << jdk;
    EXPECT_EQ(result.out, "");
}

}  // namespace
