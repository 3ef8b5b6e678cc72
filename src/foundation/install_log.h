// The setup log: one file of time-stamped lines per run, shared by every InstallLog.
#pragma once

#include <ctime>

/// Level texts of a log line.
extern const char* FATAL;
extern const char* SETUP_LOG_FATAL;
extern const char* START;
extern const char* SUCCESS;
extern const char* WARN;
extern const char* INFO;

/// Writes lines to the process's one log file, which the first instance
/// constructed with a usable path opens; later instances write to that file.
/// Every line opens and closes the file, so lines written before a crash stay.
class InstallLog {
public:
    /// Creates the file (mode 0600) when no log is open yet. Nothing is opened
    /// through a symbolic link or waited for (a FIFO), and only a regular file
    /// of the running user's becomes the log: otherwise there is no log.
    explicit InstallLog(const char* path);
    /// Ends logging for every instance, but only when this instance opened the log.
    ~InstallLog();
    InstallLog(const InstallLog&) = delete;
    InstallLog& operator=(const InstallLog&) = delete;

    int isOpen() const { return opened_; }
    /// One line "[time] - [source] level message"; 1 when written, else 0.
    int logMessage(const char* level, const char* source, const char* format, ...)
        __attribute__((format(printf, 4, 5)));
    void logStart(const char* source);

    /// Path of the process's log file, NULL while none is open.
    static char* _logFile;

private:
    int opened_ = 0;
};

/// The log of the C-level functions, created by setupOpenLog.
extern InstallLog* _setupLog;

/// The clock of the time stamps; tests replace it (NULL restores time()).
using LogClock = time_t (*)();
void setLogClock(LogClock clock);

extern "C" {
/// Creates _setupLog once; 1 when it has opened the log file.
int setupOpenLog(const char* path);
/// 1 when the line was written to the log, else 0.
int setupLog(const char* level, const char* source, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
/// The text unchanged, as a stamped line of the named file, or of the log without a path.
int setupLogMessage(const char* path, const char* text);
/// The two appenders write only to a regular file, never through a symbolic link.
/// Appends the time stamp, the text and a newline to the file; 0 when not written.
int appendStampedLine(const char* path, const char* text);
/// Appends text and a newline to root/setup/product/(name or product).log.
int appendProductLog(const char* serverRoot, const char* product, const char* name, const char* text);
}
