/*
 * Prints each message as it comes and keeps the highest exit code seen.
 */
#include "installcore/unzip_report.h"

#include <cstdio>

void UnzipReport::fail(UnzipExitCode code, const std::string& message) {
    print("error:  " + message + "\n", true);
    raise(code);
}

void UnzipReport::warn(const std::string& message) {
    print("warning:  " + message + "\n", false);
    raise(kUnzipWarning);
}

void UnzipReport::raise(UnzipExitCode code) {
    // The codes are ordered by their numbers: a member error (2) followed by a warning (1) leaves
    // 2, and a full disk (50) then replaces it.
    if (code > code_) {
        code_ = code;
    }
}

void UnzipReport::print(const std::string& line, bool isError) {
    if (printer_) {
        printer_(line.c_str(), line.size(), isError ? 1 : 0);
    } else if (!silent_) {
        fwrite(line.data(), 1, line.size(), stdout);
        fflush(stdout);
    }
}
