// End-to-end runs of the plug-in in the test host, one host process per case
// (the watcher threads never end).
#include "support/child_process.h"
#include "support/file_text.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Fixture that gives a case its own temporary directory, small event scripts in it and a way to
// run the host. The scripts append to the file "calls", and the case compares that file and the
// host's output with what its command script should cause. The order of the lines in that command
// script is what makes the outcome repeatable.
class PluginHost : public ::testing::Test {
protected:
    /// An executable shell script in the test directory; without "#!" when interpreter is empty.
    std::string script(const std::string& name, const std::string& body,
                       const std::string& interpreter = "#!/bin/sh\n") {
        std::string path = dir.file(name);
        testsupport::writeFile(path, interpreter + body);
        // A file written as plain text has no execute bit, and without it exec would fail with a
        // permission error.
        chmod(path.c_str(), 0755);
        return path;
    }

    /// A command that appends its name, argument count and arguments to the file "calls".
    std::string recorder(const std::string& name, const std::string& interpreter = "#!/bin/sh\n") {
        // The brackets make empty arguments and blanks inside an argument visible: the arguments
        // CmdLow.pl and low give perl#2[CmdLow.pl][low]. The line is complete before a single
        // printf appends it, because two commands may write to the file at the same time.
        return script(name,
                      "line=\"$(basename \"$0\")#$#\"\n"
                      "for a in \"$@\"; do line=\"$line[$a]\"; done\n"
                      "printf '%s\\n' \"$line\" >> '" + calls + "'\n",
                      interpreter);
    }

    /// Runs the host over the script; PATH starts with the test directory.
    testsupport::ChildResult host(const std::string& commands, const std::string& asanOptions = "") {
        // The test directory comes first so that a script named perl is found before a real one.
        // The rest of PATH must stay, as the scripts call basename, ls and grep.
        std::string path = dir.path() + ":" + (getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin");
        // The case's own options follow the inherited ones, since the sanitizer lets a later
        // setting of the same flag win.
        std::string asan = std::string(getenv("ASAN_OPTIONS") ? getenv("ASAN_OPTIONS") : "") + ":" + asanOptions;
        // Going through env changes the two variables for the host and its children alone; the
        // test process keeps its own. The commands become the host's standard input.
        return testsupport::runCommand({"env", "PATH=" + path, "ASAN_OPTIONS=" + asan, LOADBAL_HOST, LOADBAL_PLUGIN},
                                       commands);
    }

    /// The lines of "calls", sorted: the commands run at the same time.
    std::vector<std::string> recordedCalls() {
        std::istringstream in(testsupport::readFile(calls));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        // "CmdHigh" sorts before "CmdLow", so expected lists name the high command first although
        // the low one is started first.
        std::sort(lines.begin(), lines.end());
        return lines;
    }

    // Must stay declared before calls, whose initializer asks it for a path; members are
    // initialized in the order of their declaration.
    testsupport::TempDir dir;
    std::string calls = dir.file("calls");
};

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

}  // namespace

// With no parameters set, the program name perl is looked up on PATH and finds the recorder. The
// host's own child has already been forked when the watcher starts, so a watcher that waited for
// just any child would collect it, and reap-own would then report it lost.
TEST_F(PluginHost, DefaultsRunPerlWithTheLowThenTheHighCommandAndReapOnlyTheirOwnChildren) {
    recorder("perl");
    // Three queued requests reach the default LowThreshold of 1 and lie below the default
    // HighThreshold of 4096, so one poll runs both commands. The queue is emptied only after both
    // lines are there: earlier, the first poll could miss the load, and left at 3, later polls
    // would start new children and no-children would not come to an end.
    testsupport::ChildResult result = host("pool 0 default 64\n"
                                           "stats 0 3 0 8\n"
                                           "own-child\n"
                                           "init loadbal\n"
                                           "wait-lines " + calls + " 2\n"
                                           "stats 0 0 8 8\n"
                                           "poll\n"
                                           "no-children 200\n"
                                           "poll\n"
                                           "reap-own\n");
    ASSERT_EQ(0, result.exitCode) << result.out << result.err;
    EXPECT_EQ((std::vector<std::string>{"perl#2[CmdHigh.pl][high]", "perl#2[CmdLow.pl][low]"}), recordedCalls());
    EXPECT_TRUE(contains(result.out, "init returned 0\n"));
    EXPECT_TRUE(contains(result.out, "LOG 0 Load balancer plugin event executable path not set, using default: perl\n"));
    // The host's own lines may come between the watcher's.
    size_t reducing = result.out.find("LOG 6 Load balancer plugin reducing load.\n");
    // The search for the second message starts at the first, which proves their order while
    // allowing other output between them.
    ASSERT_NE(std::string::npos, reducing) << result.out;
    EXPECT_NE(std::string::npos, result.out.find("LOG 6 Load balancer plugin increasing load.\n", reducing))
        << result.out;
    EXPECT_TRUE(contains(result.out, "no children left\n"));
    EXPECT_TRUE(contains(result.out, "own child reaped\n"));
}

// Traces the flag through four polls with thresholds 10 and 2. The poll made by init and the first
// "poll" see 12 queued and run low twice; the next sees 2 and runs high, which clears the flag;
// the last sees 2 again and runs nothing. That makes three lines.
TEST_F(PluginHost, LowRunsOnEveryBusyPollAndHighOnceWhenTheQueueDrops) {
    std::string event = recorder("event");
    // The host waits for the watcher to sleep before it carries out "poll", so the change to 2
    // queued falls between two polls and not inside one.
    testsupport::ChildResult result = host("pool 0 default 64\n"
                                           "stats 0 12 0 8\n"
                                           "param EventExePath=" + event + "\n"
                                           "param LowThreshold=10\n"
                                           "param HighThreshold=2\n"
                                           "init loadbal\n"
                                           "poll\n"
                                           "stats 0 2 6 8\n"
                                           "poll\n"
                                           "poll\n"
                                           "wait-lines " + calls + " 3\n"
                                           "no-children 200\n");
    ASSERT_EQ(0, result.exitCode) << result.out << result.err;
    EXPECT_EQ((std::vector<std::string>{"event#2[CmdHigh.pl][high]", "event#2[CmdLow.pl][low]",
                                        "event#2[CmdLow.pl][low]"}),
              recordedCalls());
}

// Checks both ends of the splitting: blanks that produce empty arguments, and more words than the
// argument list takes.
TEST_F(PluginHost, ArgumentsAreSplitAtEveryBlankAndAnEmptyCommandIsLeftOut) {
    std::string event = recorder("event");
    std::string many;
    for (int i = 0; i < 1100; ++i) {
        many += "x" + std::to_string(i) + " ";
    }
    // Here "asleep" stands before the change of statistics so that the first poll has ended and
    // has seen the 3 queued requests.
    testsupport::ChildResult result = host("pool 0 default 64\n"
                                           "stats 0 3 0 8\n"
                                           "param EventExePath=" + event + "\n"
                                           "param CmdLow=\n"
                                           "param ArgsLow=a  b \n"
                                           "param CmdHigh=up\n"
                                           "param ArgsHigh=" + many + "\n"
                                           "init resonate\n"
                                           "asleep\n"
                                           "stats 0 0 8 8\n"
                                           "wait-lines " + calls + " 2\n"
                                           "no-children 200\n");
    ASSERT_EQ(0, result.exitCode) << result.out << result.err;
    std::vector<std::string> lines = recordedCalls();  // sorted: the high command's line comes first
    ASSERT_EQ(2u, lines.size());
    // "a  b " has three blanks and so four pieces: a, an empty one, b and an empty one. The empty
    // CmdLow adds no argument of its own, otherwise the count would be 5.
    EXPECT_EQ("event#4[a][][b][]", lines[1]);
    std::string rest;
    // The count of 1023 is made up of "up", the 1021 words x0 to x1020, and one last argument.
    // That last one holds the remaining text from x1021 on, unsplit and with its closing blank.
    for (int i = 1021; i < 1100; ++i) {
        rest += "x" + std::to_string(i) + " ";
    }
    // Position 0 means that the line begins with this text; the middle of the long list is not
    // compared.
    EXPECT_EQ(0u, lines[0].find("event#1023[up][x0][x1]"));
    EXPECT_TRUE(contains(lines[0], "[x1020][" + rest + "]"));
    EXPECT_TRUE(contains(result.out, "LOG 6 Resonate plugin arguments for low command set to a  b \n"));
}

// The exec fails in the child, after the start has succeeded for the watcher. The watcher
// therefore logs "reducing load" as usual and goes on to the high command, which gives the message
// twice.
TEST_F(PluginHost, ACommandThatCannotBeExecutedReportsOnItsStandardErrorAndIsReaped) {
    // No script runs that could write to "calls", so "asleep" takes the place of wait-lines as the
    // sign that the first poll is over.
    testsupport::ChildResult result = host("pool 0 default 64\n"
                                           "stats 0 3 0 8\n"
                                           "param EventExePath=" + dir.file("missing") + "\n"
                                           "init loadbal\n"
                                           "asleep\n"
                                           "stats 0 0 8 8\n"
                                           "no-children 200\n");
    ASSERT_EQ(0, result.exitCode) << result.out << result.err;
    // The whole of standard error is compared, so a sanitizer report or other stray output fails
    // the case too.
    EXPECT_EQ("resonate-spawn could not exec process: No such file or directory\n"
              "resonate-spawn could not exec process: No such file or directory\n",
              result.err);
    EXPECT_TRUE(contains(result.out, "LOG 6 Load balancer plugin reducing load.\n"));
}

// The host opens a marker file without close-on-exec and blocks a signal, then the event program
// reports what reached it. Both must happen before init: a new thread takes over the signal mask
// of the thread that creates it.
TEST_F(PluginHost, TheChildInheritsNoDescriptorAndNoBlockedSignal) {
    std::string marker = dir.file("inherit-marker");
    testsupport::writeFile(marker, "");
    // $$ stays the process id of the script's shell even inside $( ), so ls and grep look at the
    // shell that was started and not at themselves. grep -c prints 0 when no descriptor leads to
    // the marker.
    std::string probe = script("probe",
                               "open=$(ls -l /proc/$$/fd | grep -c inherit-marker)\n"
                               "mask=$(grep SigBlk /proc/$$/status)\n"
                               "printf '%s %s\\n' \"$open\" \"$mask\" >> '" + calls + "'\n");
    testsupport::ChildResult result = host("pool 0 default 64\n"
                                           "stats 0 3 0 8\n"
                                           "open-fd " + marker + "\n"
                                           "block-signal\n"
                                           "param EventExePath=" + probe + "\n"
                                           "init loadbal\n"
                                           "asleep\n"
                                           "stats 0 0 8 8\n"
                                           "wait-lines " + calls + " 2\n"
                                           "no-children 200\n");
    ASSERT_EQ(0, result.exitCode) << result.out << result.err;
    // SigBlk is a hexadecimal mask with one bit for each signal, so all zeros means that SIGUSR1
    // is no longer blocked in the child.
    EXPECT_EQ((std::vector<std::string>{"0 SigBlk:\t0000000000000000", "0 SigBlk:\t0000000000000000"}),
              recordedCalls());
}

TEST_F(PluginHost, APoolThatPublishesItsStatisticsLateIsWatchedFromThen) {
    std::string event = recorder("event");
    // Until "publish" the pool reads as zeros, and 0 queued is below LowThreshold 10, so the first
    // two polls run nothing. The poll after it sees 12 and runs low. The queue of 5 then lies
    // between the thresholds 2 and 10, so the polls of no-children add neither command.
    testsupport::ChildResult result = host("pool 0 default 64\n"
                                           "hidden-pool 1 search 32\n"
                                           "stats 1 12 0 8\n"
                                           "param ThreadPool=SEARCH\n"
                                           "param EventExePath=" + event + "\n"
                                           "param LowThreshold=10\n"
                                           "param HighThreshold=2\n"
                                           "init loadbal\n"
                                           "poll\n"
                                           "publish 1\n"
                                           "poll\n"
                                           "stats 1 5 0 8\n"
                                           "wait-lines " + calls + " 1\n"
                                           "no-children 200\n");
    ASSERT_EQ(0, result.exitCode) << result.out << result.err;
    // The pool is named search; the match ignores case, but the log line repeats the spelling of
    // the parameter.
    EXPECT_TRUE(contains(result.out, "LOG 6 Load balancer plugin watching thread pool SEARCH\n"));
    EXPECT_EQ((std::vector<std::string>{"event#2[CmdLow.pl][low]"}), recordedCalls());
}

// As execvp does, a file the system cannot execute is read by /bin/sh, found on
// PATH or named by its path.
TEST_F(PluginHost, AScriptWithoutInterpreterLineRunsWithTheShell) {
    // The empty interpreter leaves out the "#!" line, so the kernel refuses the file with ENOEXEC
    // and the shell has to be started for it.
    std::string event = recorder("plain-event", "");
    for (const std::string& path : {std::string("plain-event"), event}) {
        // Both rounds use the same file, and without emptying it wait-lines would be satisfied by
        // the lines of the first.
        testsupport::writeFile(calls, "");
        testsupport::ChildResult result = host("pool 0 default 64\n"
                                               "stats 0 3 0 8\n"
                                               "param EventExePath=" + path + "\n"
                                               "init loadbal\n"
                                               "asleep\n"
                                               "stats 0 0 8 8\n"
                                               "wait-lines " + calls + " 2\n"
                                               "no-children 200\n");
        ASSERT_EQ(0, result.exitCode) << path << ": " << result.out << result.err;
        EXPECT_EQ("", result.err) << path;
        // The recorder writes only the base name of $0, so the expected lines are the same for the
        // PATH search and the full path.
        EXPECT_EQ((std::vector<std::string>{"plain-event#2[CmdHigh.pl][high]", "plain-event#2[CmdLow.pl][low]"}),
                  recordedCalls())
            << path;
    }
}

// The host exits with exit() while its watcher polls without pause and its
// commands still run: the watcher's state outlives the exit. (The leak check at
// exit would wait for ever on a report from the watcher.)
TEST_F(PluginHost, TheHostMayExitWhileTheWatcherRuns) {
    // The script gives up the inherited output streams before it sleeps, so that a reader waiting
    // for their end is not held up for five seconds. The sleep keeps the command running while the
    // host exits.
    std::string event = script("event", "printf 'x\\n' >> '" + calls + "'\nexec >/dev/null 2>&1\nsleep 5\n");
    // Whether the watcher touches its state during exit depends on timing, so the run is repeated
    // to give a clash more chances to show.
    for (int run = 0; run < 20; ++run) {
        testsupport::writeFile(calls, "");
        // The queue is emptied before free-run; a watcher that polls without pause would otherwise
        // start new processes as fast as it can.
        testsupport::ChildResult result = host("pool 0 default 64\n"
                                               "stats 0 3 0 8\n"
                                               "param EventExePath=" + event + "\n"
                                               "init loadbal\n"
                                               "wait-lines " + calls + " 2\n"
                                               "stats 0 0 8 8\n"
                                               "free-run\n"
                                               "exit\n",
                                               "detect_leaks=0");
        ASSERT_EQ(0, result.exitCode) << "run " << run << ": " << result.out << result.err;
        // A sanitizer report about state destroyed under the running watcher would appear here.
        ASSERT_EQ("", result.err) << "run " << run;
    }
}

// Closing the module does not unload it from under its watcher.
TEST_F(PluginHost, TheModuleStaysLoadedAfterItIsClosed) {
    std::string event = recorder("event");
    // The first poll, before any statistics are set, runs nothing. After "unload" the sleeping
    // watcher wakes up in the module's code, so the poll that sees 3 queued and runs both commands
    // works only if that code is still mapped.
    testsupport::ChildResult result = host("pool 0 default 64\n"
                                           "param EventExePath=" + event + "\n"
                                           "init loadbal\n"
                                           "asleep\n"
                                           "unload\n"
                                           "stats 0 3 0 8\n"
                                           "poll\n"
                                           "wait-lines " + calls + " 2\n"
                                           "stats 0 0 8 8\n"
                                           "no-children 200\n");
    ASSERT_EQ(0, result.exitCode) << result.out << result.err;
    EXPECT_TRUE(contains(result.out, "module still mapped\n")) << result.out;
    EXPECT_EQ((std::vector<std::string>{"event#2[CmdHigh.pl][high]", "event#2[CmdLow.pl][low]"}), recordedCalls());
}
