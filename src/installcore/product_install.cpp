// Installing a Product: its settings, the extraction of its archives with the file log, their size.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/make_directories.h"
#include "foundation/path_names.h"
#include "installcore/extraction_hooks.h"
#include "installcore/extraction_messages.h"
#include "installcore/file_names.h"
#include "installcore/installed_tree.h"
#include "installcore/interrupt_signals.h"
#include "installcore/package_keys.h"
#include "installcore/product.h"
#include "installcore/server_root_lock.h"
#include "installcore/unzip_hooks.h"

namespace {

/// The names of an "Archive" value, separated by commas and blanks.
std::vector<std::string> archiveNames(const char* value) {
    std::vector<std::string> names;
    std::string name;
    for (const char* c = value; c && *c; ++c) {
        if (*c == ',' || *c == ' ') {
            if (!name.empty()) {
                names.push_back(std::move(name));
                name.clear();
            }
        } else {
            name += *c;
        }
    }
    if (!name.empty()) {
        names.push_back(std::move(name));
    }
    return names;
}

bool isEmpty(const char* text) {
    return !text || !*text;
}

/// sourceDirectory/SourcePath/name; without a SourcePath, sourceDirectory/name.
std::string archivePath(const Product& product, const char* sourceDirectory, const std::string& name) {
    const char* sourcePath = product.get("SourcePath");
    std::string path = std::string(sourceDirectory) + "/";
    if (!isEmpty(sourcePath)) {
        path += std::string(sourcePath) + "/";
    }
    return path + name;
}

/// Runs the extractor with the texts as its argument vector.
int callExtractor(std::vector<std::string> arguments, UnzipHooks& hooks) {
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    return unzipMain(static_cast<int>(arguments.size()), argv.data(), &hooks);
}

UnzipHooks emptyHooks() {
    UnzipHooks hooks;
    memset(&hooks, 0, sizeof hooks);
    hooks.structLength = sizeof hooks;
    return hooks;
}

/// 0 when the Product's file log is saved at path.
int saveFileLog(const Product& product, const std::string& path) {
    InstallInfo* log = product.fileLog();
    log->setMode(0);
    return log->save(path.c_str());
}

/// The extraction under way, for its signal hook.
struct RunningExtraction {
    const Product* product;
    std::string logPath;  ///< empty when nothing is recorded
    UnzipSignalHandler handler;
};
RunningExtraction* runningExtraction = nullptr;

/// An interrupt reaches the hook between members (the extractor holds it back
/// until the member being written is in place): the file log of what landed
/// is saved first, so that uninstall can remove it, then the handler ends the
/// run. SIGBUS and SIGSEGV arrive at once and go straight to the handler.
void extractionSignal(int signalNumber) {
    const RunningExtraction* running = runningExtraction;
    if (isInterruptSignal(signalNumber) && !running->logPath.empty() &&
        running->product->fileLog()) {
        saveFileLog(*running->product, running->logPath);
    }
    running->handler(signalNumber);
}

/// Sets runningExtraction for one extraction.
class ExtractionScope {
public:
    explicit ExtractionScope(RunningExtraction& running) : previous_(runningExtraction) { runningExtraction = &running; }
    ~ExtractionScope() { runningExtraction = previous_; }
    ExtractionScope(const ExtractionScope&) = delete;
    ExtractionScope& operator=(const ExtractionScope&) = delete;

private:
    RunningExtraction* previous_;
};

}  // namespace

const char* Product::setting(InstallInfo* answers, const char* key) const {
    const char* nickname = get(PKG_NICKNAME);
    if (answers && nickname) {
        std::unique_ptr<InstallInfo> section(answers->section(nickname));
        if (const char* value = section ? section->getValue(key) : nullptr) {
            return value;  // lives in the answers document, not in the view
        }
    }
    return get(key);
}

VRString Product::install(const char* serverRoot, const char* sourceDirectory, InstallInfo* answers) {
    const char* destination = setting(answers, "Destination");
    const char* target = isEmpty(destination) ? serverRoot : destination;
    setSetupDir(VRString((std::string(serverRoot) + "/" + SETUP_DIR).c_str()));
    // Another run into this root waits until this component's files and records are done.
    ServerRootLock lock(serverRoot);
    if (!lock.held()) {
        return VRString(lock.failure().c_str());
    }
    backupDirectory_ = target;
    backupFiles(PKG_BACKUPFILES, target, serverRoot);
    backupFiles(PKG_RESTOREFILES, target, serverRoot);
    for (const std::string& name : archiveNames(setting(answers, PKG_ARCHIVE))) {
        VRString message = extractArchive(target, archivePath(*this, sourceDirectory, name).c_str(), nullptr, nullptr);
        if (message.data()) {
            return message;
        }
    }
    return VRString();
}

VRString Product::extractArchive(const char* target, const char* archive, const char* tarProgram,
                                 const char* extra) {
    fflush(stdout);
    fflush(stderr);
    if (!isEmpty(tarProgram)) {
        return untarArchive(target, archive, tarProgram, EXTRACT_FLAGS, extra);
    }
    return unzipArchive(target, archive);
}

VRString Product::unzipArchive(const char* target, const char* archive) {
    RunningExtraction running{this, std::string(), unzipSigHandler ? unzipSigHandler : sigHandler};
    UnzipHooks hooks = emptyHooks();
    hooks.fileBegin = fileBegin;
    hooks.fileEnd = fileEnd;
    hooks.signalHook = extractionSignal;
    hooks.userData = this;

    const char* logFile = get("LogFile");
    if (setupDir().data() && !isEmpty(logFile)) {
        std::optional<std::string> logPath = pathBelow(setupDir().data(), logFile);
        if (!logPath) {
            return VRString(("The file log name " + std::string(logFile) + " leads out of " + setupDir().data() +
                             "\n").c_str());
        }
        if (makeDirectories(dirName(logPath->c_str()).data(), 0755) == MKDIRS_DONE) {
            running.logPath = *logPath;
            setFileLog(std::make_unique<InstallInfo>(logPath->c_str()));
        }
    }
    int code;
    {
        ExtractionScope scope(running);
        code = callExtractor({"setup", "-o", "-qq", archive, "-d", target}, hooks);
    }
    installedFiles().forget();
    if (fileLog()) {
        int saved = saveFileLog(*this, running.logPath);
        int error = errno;
        setFileLog(nullptr);
        // Files in place that no record names could never be removed.
        if (saved != 0 && !unzipExitMessage(code)) {
            return VRString(("Cannot save the file log " + running.logPath + ": " + strerror(error) + "\n").c_str());
        }
    }
    // The extractor has put back the signal actions that were in place before.
    return VRString(unzipExitMessage(code));
}

void Product::listArchive(const char* archive) {
    UnzipHooks hooks = emptyHooks();
    hooks.unzipEnd = unzipEnd;
    hooks.userData = this;
    callExtractor({"setup", "-l", archive}, hooks);
}

long long Product::archiveSizeKB(const char* sourceDirectory, InstallInfo* answers) {
    const char* archives = setting(answers, PKG_ARCHIVE);
    if (!archives) {
        return 0;
    }
    setSizeKB(0);
    for (const std::string& name : archiveNames(archives)) {
        listArchive(archivePath(*this, sourceDirectory, name).c_str());
    }
    constexpr uint64_t largest = static_cast<uint64_t>(std::numeric_limits<long long>::max());
    return static_cast<long long>(std::min(sizeKB(), largest));
}
