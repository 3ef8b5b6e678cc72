#include "foundation/install_log.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/file_handles.h"

const char* FATAL = "Fatal";
const char* SETUP_LOG_FATAL = "Fatal";
const char* START = "Start";
const char* SUCCESS = "Success";
const char* WARN = "Warning";
const char* INFO = "Info";

char* InstallLog::_logFile = nullptr;
InstallLog* _setupLog = nullptr;

namespace {

LogClock logClock = nullptr;

time_t now() {
    return logClock ? logClock() : time(nullptr);
}

/// Which files a line may be appended to.
enum class Target {
    logFile,    ///< the process's log: only once it exists, and only a file of the running user's
    plainFile,  ///< a file created like fopen's "a" when missing
};

/// Opens the file for appending without following a link or blocking on a
/// FIFO; only a regular file is kept (the log must also be the running user's).
UniqueFd openForAppending(const char* path, Target target, int createFlags, mode_t mode) {
    UniqueFd file(open(path, O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | createFlags, mode));
    struct stat status;
    if (!file.valid() || fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        (target == Target::logFile && status.st_uid != geteuid())) {
        return UniqueFd();
    }
    return file;
}

/// Appends the bytes to the file with one write where the system allows it.
bool appendToFile(const char* path, const std::string& bytes, Target target, int createFlags = 0) {
    UniqueFd file = openForAppending(path, target, createFlags, target == Target::logFile ? 0600 : 0666);
    if (!file.valid()) {
        return false;
    }
    size_t written = 0;
    while (written < bytes.size()) {
        ssize_t n = write(file.get(), bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        written += static_cast<size_t>(n);
    }
    return file.reset();  // a failed close is a failed write
}

/// The log file is only appended to once it exists: a line never creates it again.
bool appendToLogFile(const char* path, const std::string& bytes) {
    return appendToFile(path, bytes, Target::logFile);
}

bool appendToPlainFile(const char* path, const std::string& bytes) {
    return appendToFile(path, bytes, Target::plainFile, O_CREAT);
}

std::string vformatted(const char* format, va_list args) {
    if (!format) {
        return std::string();
    }
    va_list probe;
    va_copy(probe, args);
    int length = vsnprintf(nullptr, 0, format, probe);
    va_end(probe);
    if (length <= 0) {
        return std::string();
    }
    std::string text(static_cast<size_t>(length) + 1, '\0');
    vsnprintf(&text[0], text.size(), format, args);
    text.resize(static_cast<size_t>(length));
    return text;
}

/// "[%y/%m/%d:%H:%M:%S] - " in local time.
std::string timeStamp() {
    time_t seconds = now();
    struct tm local;
    tzset();
    localtime_r(&seconds, &local);
    char stamp[64];
    size_t length = strftime(stamp, sizeof stamp, "[%y/%m/%d:%H:%M:%S] - ", &local);
    return std::string(stamp, length);
}

std::string logLine(const char* level, const char* source, const std::string& message) {
    std::string line = timeStamp();
    if (source) {
        line += '[';
        line += source;
        line += "] ";
    }
    if (level) {
        line += level;
        line += ' ';
    }
    line += message;
    line += '\n';
    return line;
}

}  // namespace

void setLogClock(LogClock clock) {
    logClock = clock;
}

InstallLog::InstallLog(const char* path) {
    if (!path || _logFile) {
        return;
    }
    if (!appendToFile(path, "\n", Target::logFile, O_CREAT)) {
        return;
    }
    _logFile = strdup(path);
    opened_ = 1;
}

InstallLog::~InstallLog() {
    if (opened_) {
        free(_logFile);
        _logFile = nullptr;
    }
}

int InstallLog::logMessage(const char* level, const char* source, const char* format, ...) {
    if (!_logFile) {
        return 0;
    }
    va_list args;
    va_start(args, format);
    std::string message = vformatted(format, args);
    va_end(args);
    return appendToLogFile(_logFile, logLine(level, source, message)) ? 1 : 0;
}

void InstallLog::logStart(const char* source) {
    time_t seconds = now();
    char started[32];  // ctime_r's "Www Mmm dd hh:mm:ss yyyy\n"
    tzset();
    if (!ctime_r(&seconds, started)) {
        return;
    }
    started[strcspn(started, "\n")] = '\0';
    logMessage(INFO, source, "Log starts %s", started);
}

extern "C" int setupOpenLog(const char* path) {
    if (!_setupLog) {
        _setupLog = new InstallLog(path);
    }
    return _setupLog->isOpen();
}

extern "C" int setupLog(const char* level, const char* source, const char* format, ...) {
    if (!_setupLog) {
        return 0;
    }
    va_list args;
    va_start(args, format);
    std::string message = vformatted(format, args);
    va_end(args);
    return _setupLog->logMessage(level, source, "%s", message.c_str());
}

extern "C" int setupLogMessage(const char* path, const char* text) {
    if (path) {
        return appendStampedLine(path, text);
    }
    if (!_setupLog) {
        return 0;
    }
    return _setupLog->logMessage(nullptr, nullptr, "%s", text ? text : "");
}

extern "C" int appendStampedLine(const char* path, const char* text) {
    if (!path) {
        return 0;
    }
    return appendToPlainFile(path, timeStamp() + (text ? text : "") + "\n") ? 1 : 0;
}

extern "C" int appendProductLog(const char* serverRoot, const char* product, const char* name,
                                const char* text) {
    if (!serverRoot || !product || !text) {
        return 0;
    }
    std::string path = std::string(serverRoot) + "/setup/" + product + "/" + (name ? name : product) + ".log";
    return appendToPlainFile(path.c_str(), std::string(text) + "\n") ? 1 : 0;
}
