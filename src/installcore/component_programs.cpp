// The pre-install, post-install, pre-uninstall and post-uninstall programs of a component.
#include <string>
#include <vector>

#include "foundation/ascii.h"
#include "installcore/component_program_flags.h"
#include "installcore/component_program_runner.h"
#include "installcore/component_source_path.h"
#include "installcore/package_keys.h"
#include "installcore/product.h"

namespace {

const char* const kTypicalType = "2";
const char* const kExpressType = "1";
// The run mode in which the pre-install program gets "-s" and a log path instead of an install
// type.
constexpr int kSilentRun = 2;

bool hasText(const char* text) {
    return text != nullptr && *text != '\0';
}

/// The value when it is an absolute path, else the path below the server root.
std::string programPath(const char* serverRoot, const char* value) {
    // The first character is read without a check, so value must not be null; the callers test it
    // with hasText before. With server root "/srv", "bin/post" becomes "/srv/bin/post".
    if (value[0] == '/') {
        return value;
    }
    return std::string(serverRoot ? serverRoot : "") + "/" + value;
}

/// " -S" (and " -r" when reconfiguring) in the integrated variant, else " -r" when a
/// copy of the component is already in the server root.
void appendInstallFlags(const Product& product, std::vector<std::string>& command) {
    // The integrated variant decides first: there an existing copy of the component adds nothing,
    // and "-r" depends on QenzReconfig alone.
    if (QenzUmbrix) {
        command.push_back("-S");
        if (QenzReconfig) {
            command.push_back("-r");
        }
    } else if (product.installed || product.identical) {
        command.push_back("-r");
    }
}

}  // namespace

int Product::runPreInstall(const char* serverRoot, const char* sourceDirectory, const char* installType,
                           int runMode, const char* logPath, const char* cachePath) {
    (void)serverRoot;
    std::string type = hasText(installType) ? installType : kTypicalType;
    // A missing install type has already become "2" here, so the package's force key turns it into
    // "1" as well. Other types, such as "3", are left as they are.
    if (asciiEqualsIgnoreCase(type, kTypicalType) && isTrue(PKG_FORCE_XPRESS)) {
        type = kExpressType;
    }
    const char* program = get(PKG_PREINSTALL);
    if (!hasText(program)) {
        return 0;
    }
    // The "./" refers to the component's source directory, which runComponentProgram makes the
    // program's working directory below.
    std::vector<std::string> command{std::string("./") + program};
    if (runMode == kSilentRun) {
        // The silent form is "./pre -s -l log -f cache", the other one "./pre -m 2 -f cache"; the
        // type is not passed on in a silent run.
        command.insert(command.end(), {"-s", "-l", logPath ? logPath : ""});
    } else {
        command.insert(command.end(), {"-m", type});
    }
    command.insert(command.end(), {"-f", cachePath ? cachePath : ""});
    appendInstallFlags(*this, command);
    std::string directory = componentSourcePath(*this, sourceDirectory);
    return runComponentProgram(command, directory.c_str());
}

int Product::runPostInstall(const char* serverRoot, const char* sourceDirectory, const char* cachePath,
                            InstallInfo* answers) {
    int status = 0;
    // A component without a post-install program keeps status 0, so its directory updates below
    // still run.
    if (const char* program = get(PKG_POSTINSTALL); hasText(program)) {
        std::vector<std::string> command{programPath(serverRoot, program), "-f", cachePath ? cachePath : ""};
        appendInstallFlags(*this, command);
        status = runInstalledProgram(serverRoot, program, command, serverRoot);
    }
    // A failed program skips both updates and its status is returned. Otherwise the schema files
    // go before the LDIF files, and the result of the LDIF import becomes the result of the whole
    // step.
    if (status == 0) {
        updateSchema(sourceDirectory, answers);
        status = updateLdif(sourceDirectory, answers);
    }
    return status;
}

int Product::runPreUninstall(const char* serverRoot, const char* filePath) {
    const char* program = get(PKG_PREUNINSTALL);
    if (!hasText(program)) {
        return 0;
    }
    std::vector<std::string> command{programPath(serverRoot, program), "-f", filePath ? filePath : ""};
    // Here "-S" is added directly and not by appendInstallFlags, which could add "-r" for a
    // component that is installed.
    if (QenzUmbrix) {
        command.push_back("-S");
    }
    return runInstalledProgram(serverRoot, program, command, nullptr);
}

int Product::runPostUninstall(const char* serverRoot, const char* filePath) {
    const char* program = get(PKG_POSTUNINSTALL);
    if (!hasText(program)) {
        return 0;
    }
    // The null directory leaves the program in the current directory, as for the pre-uninstall
    // program; the post-install program runs in the server root.
    return runInstalledProgram(serverRoot, program, {programPath(serverRoot, program), "-f", filePath ? filePath : ""},
                               nullptr);
}
