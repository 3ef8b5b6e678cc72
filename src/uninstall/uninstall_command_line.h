// uninstall's command line: the usage text, the options and the silent credential check.
#pragma once

#include "foundation/vr_string.h"

class Uninstaller;

/// What the options of a silent run give the credential check.
struct SilentOptions {
    VRString adminId;
    VRString password;
    VRString url;
    /// 1 when an argument is exactly "-force": the check never stops the run.
    int force = 0;
};

/// The usage text on standard output.
void printUsage();
/// Checks the silent run's credentials against the configuration directory and stores
/// them in the session's answers. 0 goes on; 1 after an error line (the run ends, status 0).
int checkSilentCredentials(Uninstaller& session, const SilentOptions& options);
