// The extractor's messages and its exit code: the worst outcome of the run.
#pragma once

#include <string>

enum UnzipExitCode : int {
    kUnzipOk = 0,
    kUnzipWarning = 1,
    kUnzipMemberError = 2,     ///< a member could not be extracted
    kUnzipSevereError = 3,     ///< the file cannot be read as a ZIP archive
    kUnzipNoMemory = 4,
    kUnzipArchiveMissing = 9,
    kUnzipBadArguments = 10,
    kUnzipDiskFull = 50,
    kUnzipUnexpectedEnd = 51,  ///< the archive ends inside a member's data
    kUnzipInterrupted = 80,
    kUnzipNothingExtractable = 81,  ///< every member is encrypted or compressed by an unknown method
};

using UnzipMessagePrinter = int (*)(const char* text, unsigned long length, int isError);

/// Collects the outcome of one run and prints its messages, each at the place
/// where the problem is found.
class UnzipReport {
public:
    /// Messages go to the printer, else to standard output unless silent.
    UnzipReport(UnzipMessagePrinter printer, bool silent) : printer_(printer), silent_(silent) {}

    /// Prints "error:  " + message and raises the exit code to at least code.
    void fail(UnzipExitCode code, const std::string& message);
    /// Prints "warning:  " + message; the exit code becomes at least 1.
    void warn(const std::string& message);
    /// Raises the exit code without a message.
    void raise(UnzipExitCode code);

    int exitCode() const { return code_; }

private:
    void print(const std::string& line, bool isError);

    UnzipMessagePrinter printer_;
    bool silent_;
    int code_ = kUnzipOk;
};
