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

/// What the options and the credential check leave the run to do.
enum OptionsOutcome {
    OPTIONS_GO_ON = 0,
    /// The run ends here with status 0 (-h).
    OPTIONS_END = 1,
    /// The run ends here with status 1: an unknown option, or a refusal of the credential check.
    OPTIONS_FAILED = 2,
};

/// The usage text on standard output.
void printUsage();
/// Checks the silent run's credentials against the configuration directory and stores
/// them in the session's answers; an OptionsOutcome.
int checkSilentCredentials(Uninstaller& session, const SilentOptions& options);
