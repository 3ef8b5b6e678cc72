#include "installed_root.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "foundation/message_table.h"
#include "installcore/answer_keys.h"
#include "setup/installer_session.h"
#include "support/file_text.h"

namespace uninstalltest {

namespace {

namespace fs = std::filesystem;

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

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    size_t at = text.find(from);
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

}  // namespace

InstalledRoot::InstalledRoot() : package_(dir_.path()), root_(dir_.file("root")) {
    const char* tmpdir = getenv("TMPDIR");
    hadTmpdir_ = tmpdir != nullptr;
    savedTmpdir_ = tmpdir ? tmpdir : "";
    fs::create_directories(temporaryDirectory());
    setenv("TMPDIR", temporaryDirectory().c_str(), 1);
    error_ = package_.error();
    if (error_.empty()) {
        addUninstallPrograms();
    }
    if (error_.empty()) {
        install();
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
        std::string recorder = testsupport::readFile(package_.path() + "/" + leaf.sourcePath + "/pre-" + nickname + ".sh");
        std::string staging = dir_.file("staging-" + nickname);
        fs::create_directories(staging + "/bin");
        for (const std::string& phase : {std::string("preun"), std::string("postun")}) {
            std::string path = staging + "/bin/" + phase + "-" + nickname + ".sh";
            testsupport::writeFile(path, replaced(recorder, "label='pre-" + nickname + "'",
                                                  "label='" + phase + "-" + nickname + "'"));
            fs::permissions(path, fs::perms(0755));
        }
        testsupport::ChildResult zipped = testsupport::runCommand(
            {"sh", "-c", "cd \"$1\" && zip -q -r \"$2\" bin", "sh", staging, package_.archive(nickname)});
        if (zipped.exitCode != 0) {
            error_ += "zip: " + zipped.err;
        }
        fs::remove_all(staging);
        std::string description = package_.path() + "/" + leaf.description;
        std::string postInstall = "PostInstall = bin/post-" + nickname + ".sh\n";
        testsupport::writeFile(description, replaced(testsupport::readFile(description), postInstall,
                                                     postInstall + "PreUnInstall = bin/preun-" + nickname +
                                                         ".sh\nPostUnInstall = bin/postun-" + nickname + ".sh\n"));
    }
}

void InstalledRoot::install() {
    // setup's phases keep process-wide state (the log, the message table): they run in a child.
    std::string packageDirectory = package_.path();
    std::string root = root_;
    testsupport::ChildResult installed = testsupport::runInChild([&] {
        fillMessageTable(nullptr);
        Installer installer;
        installer.setAnswers(std::make_unique<InstallInfo>());
        installer.mode = INSTALLER_SILENT;
        installer.serverRoot = root.c_str();
        installer.answers->setValue(SERVER_ROOT, root.c_str());
        if (installer.createRunFiles() != 0 || installer.loadPackage(packageDirectory.c_str(), "setup.inf") != 0) {
            return 1;
        }
        installer.openLog();
        for (int i = 0; i < installer.package()->childCount(); ++i) {
            installer.package()->child(i)->selectAll();
        }
        int failed = installer.preInstall() | installer.unzipComponents() | installer.postInstall();
        installer.closeLog();
        return failed ? 1 : 0;
    });
    if (installed.exitCode != 0) {
        error_ = "install: " + installed.out + installed.err;
        return;
    }
    fs::remove(package_.controlDirectory() + "/calls");
    fs::copy_file(UNINSTALL_PROGRAM, program(), fs::copy_options::overwrite_existing);
}

std::vector<std::string> InstalledRoot::entries() const {
    std::vector<std::string> names;
    if (!fs::exists(root_)) {
        return names;
    }
    for (const auto& entry : fs::recursive_directory_iterator(root_)) {
        names.push_back(fs::relative(entry.path(), root_).string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

testsupport::ChildResult InstalledRoot::uninstall(const std::vector<std::string>& arguments,
                                                  const std::string& input) const {
    std::vector<std::string> argv{program()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return testsupport::runCommand(argv, input);
}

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
