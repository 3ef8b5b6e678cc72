/*
 * Runs the JDK's launcher, catches its version text in a temporary file and compares the first
 * version found there with the oldest accepted one. A missing directory, a temporary file that
 * cannot be made, an overlong command and an answer without a version all give 0, so the caller
 * cannot tell them from a Java that is too old.
 */
#include "web-preinstall/install_java_version.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/file_handles.h"
#include "web-preinstall/install_shell.h"

namespace {

constexpr JavaVersion OLDEST_ACCEPTED = {1, 4, 1, 3};
constexpr size_t LONGEST_COMMAND = 8190;
constexpr int LONGEST_LINE = 1024;
const char* const VERSION_PREFIXES[] = {"java version \"", "openjdk version \""};

/// Removes the answer file however the check ends.
class AnswerFile {
public:
    AnswerFile() : fd_(mkstemp(path_)) {}
    ~AnswerFile() {
        // Without a created file there is nothing of this object's to remove.
        if (fd_.valid()) {
            unlink(path_);
        }
    }
    AnswerFile(const AnswerFile&) = delete;
    AnswerFile& operator=(const AnswerFile&) = delete;

    bool created() const { return fd_.valid(); }
    const char* path() const { return path_; }

private:
    // Must stay declared before fd_: members are initialised in this order, and mkstemp rewrites
    // the template in place.
    char path_[40] = "/tmp/JDK_VER_FILENAME.XXXXXX";
    UniqueFd fd_;
};

std::string javaLauncher(const std::string& jdk) {
    std::string old = jdk + "/jre/bin/java";
    struct stat status;
    return stat(old.c_str(), &status) == 0 ? old : jdk + "/bin/java";
}

/// The first line of the file that names a Java version.
std::optional<JavaVersion> versionInFile(const char* path) {
    UniqueFile file(fopen(path, "r"));
    if (!file.get()) {
        return std::nullopt;
    }
    char line[LONGEST_LINE];
    while (fgets(line, sizeof line, file.get())) {
        if (std::optional<JavaVersion> version = javaVersionOfLine(line)) {
            return version;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<JavaVersion> javaVersionOfLine(const std::string& line) {
    for (const char* prefix : VERSION_PREFIXES) {
        if (line.compare(0, strlen(prefix), prefix) != 0) {
            continue;
        }
        const char* text = line.c_str() + strlen(prefix);
        // Numbers the line does not give stay 0, so "21" becomes 21, 0, 0, 0.
        JavaVersion version = {0, 0, 0, 0};
        size_t count = 0;
        // Numbers joined by "." or "_"; anything else ("-ea", the closing quote) ends the version.
        while (count < version.size() && isdigit(static_cast<unsigned char>(*text))) {
            char* end;
            // Base 10 keeps a leading zero from meaning octal: "1.4.1_03" yields 1, 4, 1 and 3.
            version[count++] = strtol(text, &end, 10);
            bool joined = (*end == '.' || *end == '_') && isdigit(static_cast<unsigned char>(end[1]));
            // Empty text ends the loop, as its terminator is not a digit.
            text = joined ? end + 1 : "";
        }
        if (count > 0) {
            return version;
        }
    }
    return std::nullopt;
}

bool javaVersionAccepted(const JavaVersion& version) {
    return version >= OLDEST_ACCEPTED;
}

int httpconf_check_java_version(const char* jdkDirectory) {
    if (!jdkDirectory || !*jdkDirectory) {
        return 0;
    }
    AnswerFile answer;
    if (!answer.created()) {
        return 0;
    }
    // Java prints its version to standard error, hence "2>". The launcher's path is quoted because
    // a shell reads the command.
    std::string command = shellQuote(javaLauncher(jdkDirectory)) + " -version 2> " + answer.path();
    if (command.size() > LONGEST_COMMAND) {
        return 0;
    }
    runCommand(command.c_str());
    std::optional<JavaVersion> version = versionInFile(answer.path());
    return version && javaVersionAccepted(*version) ? 1 : 0;
}
