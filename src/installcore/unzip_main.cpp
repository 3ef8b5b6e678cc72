// The extractor's entry point: the command line, the hooks and the signal handling of one run.
#include "installcore/unzip_hooks.h"

#include "foundation/saturating_add.h"
#include "installcore/unzip_archive.h"
#include "installcore/unzip_arguments.h"
#include "installcore/unzip_extractor.h"
#include "installcore/unzip_hook_fields.h"
#include "installcore/unzip_report.h"
#include "installcore/unzip_signal_hooks.h"
#include "installcore/unzip_target_tree.h"

#include <cstring>
#include <new>

namespace {

// Members that cannot be described are reported and left out of the sum, and the loop goes on. The
// hook runs even then, so only the exit code tells the caller that the total is incomplete.
void listArchive(ZipArchive& archive, const TakenHooks& hooks, UnzipReport& report) {
    uint64_t total = 0;
    for (uint64_t index = 0; index < archive.memberCount(); ++index) {
        MemberInfo info;
        if (archive.describe(index, info)) {
            total = saturatingAdd(total, info.size);
        } else {
            report.fail(kUnzipMemberError, "cannot read member " + std::to_string(index) + ": " + archive.error());
        }
    }
    if (hooks.unzipEnd) {
        hooks.unzipEnd(total, hooks.userData);
    }
}

// The target must be open before the extractor is built on it. A target that cannot be opened ends
// the run with at least code 2, before any member is touched.
void extractArchive(ZipArchive& archive, const UnzipCommand& command, const TakenHooks& hooks, UnzipReport& report) {
    TargetTree tree;
    if (int error = tree.open(command.targetDirectory)) {
        report.fail(kUnzipMemberError, "cannot create " + command.targetDirectory + ": " + strerror(error));
        return;
    }
    ArchiveExtractor(archive, tree, hooks, report, command.targetDirectory).run();
}

int runUnzip(int argc, char** argv, const TakenHooks& hooks) {
    auto command = parseUnzipArguments(argc, argv);
    // A command line that did not parse counts as no listing, so the usage message still reaches
    // standard output when there is no printer.
    bool listing = command && command->action == UnzipCommand::Action::list;
    // A listing runs while a screen is up: it prints nothing on the terminal.
    UnzipReport report(hooks.messagePrinter, listing);
    if (!command) {
        report.fail(kUnzipBadArguments, "usage: -o -qq ARCHIVE -d DIRECTORY, or -l ARCHIVE");
        return report.exitCode();
    }
    // An interrupt is taken between members, so that what landed can be recorded.
    SignalHookScope signals(hooks.signalHook, true);
    // Runs with the signal handling already in place but before the archive is opened, so it is
    // called even for a missing archive, though not for bad arguments.
    if (hooks.userFunction) {
        hooks.userFunction();
    }
    ZipArchive archive;
    if (int code = archive.open(command->archive)) {
        report.fail(static_cast<UnzipExitCode>(code), "cannot open " + command->archive + ": " + archive.error());
        return report.exitCode();
    }
    // Only a warning: the run goes on, and a listing still reports a total of 0 through unzipEnd.
    if (archive.memberCount() == 0) {
        report.warn(command->archive + " holds no members");
    }
    if (listing) {
        listArchive(archive, hooks, report);
    } else {
        extractArchive(archive, *command, hooks, report);
    }
    return report.exitCode();
}

}  // namespace

// By the time the handler returns 4, unwinding has destroyed the signal scope and put the previous
// actions back. The code gathered in the report is lost with it.
int unzipMain(int argc, char** argv, UnzipHooks* hooks) {
    try {
        return runUnzip(argc, argv, takeHooks(hooks));
    } catch (const std::bad_alloc&) {
        return kUnzipNoMemory;
    }
}
