// Runs the Java driver of the native methods in a real JVM (with -Xcheck:jni).
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/child_process.h"

/// Long enough for a JVM on a loaded machine; a call that waits on a FIFO never ends.
constexpr int SECONDS_FOR_A_FEW_CALLS = 120;

struct JvmRun {
    int exitCode;
    std::string out;
    std::string err;
    long peakRssKb;  ///< the JVM's largest resident set, in KB
};

/// A JVM whose own reservations are kept small (heap, class space, code cache, the C
/// library's memory arenas) and whose address space is capped: the native code has about
/// NATIVE_ROOM_MB of it.
constexpr long CAPPED_ADDRESS_SPACE_MB = 1400;
constexpr long NATIVE_ROOM_MB = 300;

/// Runs the driver with the calls (one per line, arguments separated by tabs).
/// With a time limit the JVM is killed once it has run that many seconds; capped,
/// it runs in CAPPED_ADDRESS_SPACE_MB of address space.
inline JvmRun runJava(const std::string& calls, int secondsAllowed = 0, bool capped = false) {
    // Signals are chained as the JVM asks of a process whose native code sets handlers.
    std::string preload = JSIG_LIBRARY;
#ifdef SANITIZER_RUNTIMES
    // The JVM handles its own SIGSEGV and never frees much at exit.
    preload = std::string(SANITIZER_RUNTIMES) + ":" + preload;
    setenv("ASAN_OPTIONS", "detect_leaks=0:handle_segv=0:allow_user_segv_handler=1:abort_on_error=1", 1);
#endif
    std::vector<std::string> command;
    if (secondsAllowed > 0) {
        command = {"timeout", "-s", "KILL", std::to_string(secondsAllowed)};
    }
#ifndef SANITIZER_RUNTIMES
    // The sanitizers reserve their shadow memory in the address space: they run uncapped.
    if (capped) {
        command.insert(command.end(), {"prlimit", "--as=" + std::to_string(CAPPED_ADDRESS_SPACE_MB << 20)});
    }
#endif
    command.insert(command.end(), {"env", "LD_PRELOAD=" + preload});
    if (capped) {
        command.push_back("MALLOC_ARENA_MAX=2");
    }
    command.push_back(JAVA_EXECUTABLE);
    if (capped) {
        command.insert(command.end(),
                       {"-Xmx512m", "-XX:CompressedClassSpaceSize=64m", "-XX:ReservedCodeCacheSize=64m"});
    }
    for (const char* word : {"-Xcheck:jni", "-XX:-UsePerfData", "-Xshare:auto",
                             "-Djava.library.path=" WEBADMIN_LIBRARY_DIR, "-cp", JNI_CLASSES_DIR, "jnitest.Driver"}) {
        command.push_back(word);
    }
    testsupport::ChildResult result = testsupport::runCommand(command, calls);
    return {result.exitCode, result.out, result.err, result.peakRssKb};
}

/// The JVM's own complaints about the native code.
inline void expectNoJniWarnings(const JvmRun& run) {
    for (const std::string& text : {run.out, run.err}) {
        EXPECT_EQ(text.find("WARNING"), std::string::npos) << text;
        EXPECT_EQ(text.find("FATAL"), std::string::npos) << text;
        EXPECT_EQ(text.find("Exception"), std::string::npos) << text;
    }
}
