/*
 * Builds a server root by running the setup program in a workspace, then starts uninstalls or a
 * second setup on it. The constructor points TMPDIR into the workspace, adds recording programs to
 * the package and installs it, in that order, since setup reads the archives and descriptions as
 * edited. The first step that fails leaves its text in error_ and the later ones are skipped, so a
 * test checks error() before anything else. The script written for the first installation is kept
 * for the second.
 */
#include "installed_root.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "support/file_text.h"

namespace uninstalltest {

namespace {

namespace fs = std::filesystem;

// Two leaves may share one source directory and one description: webcore and webdocs both edit
// web/web.inf, each its own line.
struct Leaf {
    const char* nickname;
    const char* sourcePath;
    const char* description;
};

const Leaf kLeaves[] = {
    {"base", "base", "base/base.inf"},
    {"webcore", "web", "web/web.inf"},
    {"webdocs", "web", "web/web.inf"},
    {"tools", "tools", "tools/tools.inf"},
};

// Replaces the first occurrence only; text without one comes back unchanged and nothing reports
// it.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    size_t at = text.find(from);
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

/// Sets or clears the file's immutable flag; false when that cannot be done.
bool changeImmutable(const std::string& path, bool immutable) {
    // O_NONBLOCK keeps the open from waiting if the path is a FIFO.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    int flags = 0;
    bool changed = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (changed) {
        // Starts from the flags just read, so the file's other attributes survive.
        flags = immutable ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        changed = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    if (fd >= 0) {
        close(fd);
    }
    return changed;
}

}  // namespace

// set_ is worked out from path_, as the parameter has been moved from by then; path_ must stay
// declared before set_.
ImmutableFile::ImmutableFile(std::string path) : path_(std::move(path)), set_(changeImmutable(path_, true)) {}

// Does nothing when the flag could not be set or was cleared before. Until it is cleared, even
// root cannot remove the file.
void ImmutableFile::clear() {
    if (set_) {
        changeImmutable(path_, false);
        set_ = false;
    }
}

InstalledRoot::InstalledRoot(const RootSpelling& spelling, const Destination& destination, const Programs& programs)
    : workspace_(spelling.place), destination_(destination), programs_(programs) {
    // A relative destination is taken from the server root, so "docsarea" becomes <root>/docsarea;
    // an absolute or empty one stays as given.
    if (!destination_.directory.empty() && destination_.directory[0] != '/') {
        destination_.directory = file(destination_.directory);
    }
    const char* tmpdir = getenv("TMPDIR");
    // Tells an unset TMPDIR from an empty one, so that the destructor restores either exactly.
    hadTmpdir_ = tmpdir != nullptr;
    savedTmpdir_ = tmpdir ? tmpdir : "";
    fs::create_directories(temporaryDirectory());
    setenv("TMPDIR", temporaryDirectory().c_str(), 1);
    error_ = package().error();
    if (error_.empty()) {
        addUninstallPrograms();
    }
    if (error_.empty()) {
        install(spelling);
    }
}

InstalledRoot::~InstalledRoot() {
    if (hadTmpdir_) {
        setenv("TMPDIR", savedTmpdir_.c_str(), 1);
    } else {
        unsetenv("TMPDIR");
    }
}

void InstalledRoot::addUninstallPrograms() {
    for (const Leaf& leaf : kLeaves) {
        std::string nickname = leaf.nickname;
        std::string recorder = testsupport::readFile(package().path() + "/" + leaf.sourcePath + "/pre-" + nickname + ".sh");
        std::string staging = workspace_.file("staging-" + nickname);
        // One leaf can have its programs in another directory; the others use bin.
        std::string directory = nickname == programs_.nickname ? programs_.directory : "bin";
        fs::create_directories(staging + "/" + directory);
        for (const std::string& phase : {std::string("post"), std::string("preun"), std::string("postun")}) {
            std::string path = staging + "/" + directory + "/" + phase + "-" + nickname + ".sh";
            testsupport::writeFile(path, replaced(recorder, "label='pre-" + nickname + "'",
                                                  "label='" + phase + "-" + nickname + "'"));
            fs::permissions(path, fs::perms(0755));
        }
        // The cd makes the entry names relative, such as bin/post-tools.sh, and -r adds them to an
        // archive that already exists.
        testsupport::ChildResult zipped = testsupport::runCommand(
            {"sh", "-c", "cd \"$1\" && zip -q -r \"$2\" .", "sh", staging, package().archive(nickname)});
        if (zipped.exitCode != 0) {
            error_ += "zip: " + zipped.err;
        }
        fs::remove_all(staging);
        std::string description = package().path() + "/" + leaf.description;
        // With tools sent to /x/tools this gives /x/tools/bin/; a leaf without a destination of
        // its own gets bin/.
        std::string programs = (nickname == destination_.nickname ? destination_.directory + "/" : std::string()) +
                               directory + "/";
        // The description is read afresh for each leaf, so the webdocs pass keeps what the webcore
        // pass wrote.
        testsupport::writeFile(description, replaced(testsupport::readFile(description),
                                                     "PostInstall = bin/post-" + nickname + ".sh\n",
                                                     "PostInstall = " + programs + "post-" + nickname +
                                                         ".sh\nPreUnInstall = " + programs + "preun-" + nickname +
                                                         ".sh\nPostUnInstall = " + programs + "postun-" + nickname +
                                                         ".sh\n"));
    }
}

void InstalledRoot::install(const RootSpelling& spelling) {
    std::string sections;
    if (!destination_.nickname.empty()) {
        sections = "[" + destination_.nickname + "]\nDestination = " + destination_.directory + "\n";
    }
    std::string typed;
    if (!spelling.typed.empty()) {
        fs::create_directories(root());
        for (const auto& [name, target] : spelling.links) {
            fs::create_directory_symlink(target, workspace_.file(name));
        }
        typed = workspace_.file(spelling.typed);
    }
    script_ = workspace_.writeSilentScript(sections, typed);
    setupprogram::RunResult installed =
        setupprogram::runSetup(workspace_, {"-s", "-f", script_, "-i", package().path()});
    // An exit code of 0 is not enough: setup.inf must exist too.
    if (installed.exitCode != 0 || !fs::exists(file("setup/setup.inf"))) {
        error_ = "setup: " + installed.out + installed.err;
        return;
    }
    // Drops the calls recorded during installation, so tests count only those of later runs.
    fs::remove(package().controlDirectory() + "/calls");
    // Has to follow setup, so that the uninstall program under test is the one left in the root.
    fs::copy_file(UNINSTALL_PROGRAM, program(), fs::copy_options::overwrite_existing);
}

std::vector<std::string> InstalledRoot::entries() const {
    std::vector<std::string> names;
    // The iterator below would throw on a missing root, which a complete uninstall may leave.
    if (!fs::exists(root())) {
        return names;
    }
    for (const auto& entry : fs::recursive_directory_iterator(root())) {
        names.push_back(fs::relative(entry.path(), root()).string());
    }
    // Directory order is unspecified; sorting lets lists be compared.
    std::sort(names.begin(), names.end());
    return names;
}

testsupport::ChildResult InstalledRoot::uninstall(const std::vector<std::string>& arguments,
                                                  const std::string& input) const {
    std::vector<std::string> argv{program()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return testsupport::runCommand(argv, input);
}

std::unique_ptr<setupprogram::SetupProcess> InstalledRoot::startUninstall(const std::vector<std::string>& arguments,
                                                                         const std::string& name) const {
    return std::make_unique<setupprogram::SetupProcess>(workspace_, program(), arguments, name);
}

std::unique_ptr<setupprogram::SetupProcess> InstalledRoot::startSetup() const {
    return std::make_unique<setupprogram::SetupProcess>(
        workspace_, setupprogram::setupProgram(), std::vector<std::string>{"-s", "-f", script_, "-i", package().path()},
        "setup-again");
}

// Gives the rest of each line that starts with prefix, in order: "a=1\nb=2\na=3" with "a=" gives
// "1" and "3". A last line without a newline counts.
std::vector<std::string> recordLines(const std::string& record, const std::string& prefix) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < record.size()) {
        size_t end = record.find('\n', at);
        std::string line = record.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (line.compare(0, prefix.size(), prefix) == 0) {
            lines.push_back(line.substr(prefix.size()));
        }
        at = end == std::string::npos ? record.size() : end + 1;
    }
    return lines;
}

}  // namespace uninstalltest
