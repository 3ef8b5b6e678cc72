// The pre-install and post-install phases: each selected component's program, with the failure prompt.
#include <cstdio>
#include <string>

#include "dialogs/dialog_manager.h"
#include "foundation/ascii.h"
#include "foundation/install_log.h"
#include "installcore/answer_keys.h"
#include "installcore/component_program_runner.h"
#include "installcore/package_keys.h"
#include "installcore/program_spawn.h"
#include "setup/installer_session.h"
#include "setup/selected_products.h"

namespace {

/// Pre-install exit code of a component that its program has configured already.
constexpr int kPreConfigured = 7;
/// Bytes read for the answer to the failure prompt, with the line end.
constexpr int kAnswerSize = 48;

bool isPostInstall(const char* phase) {
    return asciiEqualsIgnoreCase(phase, PKG_POSTINSTALL);
}

/// 1 when the answer to "Do you want to continue [n]?" means no: n, N, an empty line,
/// a control character or a byte above seven bits.
bool answersNo(const char* line) {
    auto first = static_cast<unsigned char>(line[0]);
    return first == 'n' || first == 'N' || first < 32 || first >= 128;
}

}  // namespace

int Installer::preInstall() {
    return runProgramPhase(PKG_PREINSTALL);
}

int Installer::postInstall() {
    return runProgramPhase(PKG_POSTINSTALL);
}

int Installer::runProgramPhase(const char* phase) {
    if (mode == INSTALLER_BINARIES_ONLY) {
        return 0;
    }
    bool post = isPostInstall(phase);
    if (writeInstallCache(post ? 0 : 1) != 0) {
        return -1;
    }
    int result = 0;
    forEachSelectedChild(package(), [&](Product* component) {
        if (!post && mode != INSTALLER_INTERACTIVE) {
            setupLog(START, "Setup", "Installing %s", displayName(component));
            printf("Installing %s\n", displayName(component));
            fflush(stdout);
        }
        result = runPhaseProgram(component, phase);
        if (result != 0) {
            component->failed = 1;
        } else if (post && mode != INSTALLER_INTERACTIVE) {
            setupLog(SUCCESS, "Setup", "Installing %s.", displayName(component));
        }
    });
    readInstallCache();
    return result;
}

int Installer::runPhaseProgram(Product* product, const char* phase) {
    if (product->preConfigured) {
        const char* start = product->get(PKG_START_PROGRAM);
        if (isPostInstall(phase) && start && *start && mayRunInstalledProgram(serverRoot.data(), start)) {
            // Run without a shell: the server root's name cannot change what runs.
            std::string program = start[0] == '/' ? start : std::string(serverRoot.data()) + "/" + start;
            spawnInDirectory(nullptr, {program});
        }
        return 0;
    }
    if (product->childCount() > 0) {
        int code = 0;
        forEachSelectedChild(product, [&](Product* child) { code = runPhaseProgram(child, phase); });
        return code;
    }
    // The program owns the terminal while it runs.
    DialogManager::endScreen();
    int code;
    if (isPostInstall(phase)) {
        code = product->runPostInstall(serverRoot.data(), packageDir.data(), tempAnswersPath.data(), answers);
    } else {
        int status = product->runPreInstall(serverRoot.data(), packageDir.data(), answers->getValue(INSTALL_TYPE),
                                            mode, logPath.data(), tempAnswersPath.data());
        code = (status >> 8) & 0xff;
        if (code == kPreConfigured) {
            product->preConfigured = 1;
            code = 0;
        }
    }
    DialogManager::endScreen();
    if (code != 0) {
        product->failed = 1;
        componentFailed_ = true;
        confirmAfterFailure(product);
    }
    return code;
}

void Installer::confirmAfterFailure(Product* product) {
    if (mode == INSTALLER_SILENT) {
        setupLog(WARN, "Setup", "Failure installing %s\n.", displayName(product));
        return;
    }
    printf("ERROR. Failure installing %s. Do you want to continue [n]? ", displayName(product));
    fflush(stdout);
    char line[kAnswerSize];
    // No answer at all (end of input) is the default: no.
    if (!fgets(line, sizeof line, stdin) || answersNo(line)) {
        endRun(1);
    }
}
