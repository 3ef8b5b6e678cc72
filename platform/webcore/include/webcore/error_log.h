// The server's error log: one line per report, with a numeric degree.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

enum {
    LOG_WARN = 0,
    LOG_FAILURE = 3,
    LOG_INFORM = 6
};

/// Formats one line and hands it to the log; 0, or -1 for a NULL format.
int INTlog_ereport(int degree, const char* format, ...) __attribute__((format(printf, 2, 3)));

/// Receives each formatted line (without a line break).
typedef void (*log_line_sink)(int degree, const char* line, void* data);
/// Replaces where lines go (NULL: back to standard error, as "[info 6] line").
/// The server's embedding sets it; tests capture the log with it.
void webcore_set_log_sink(log_line_sink sink, void* data);

#ifdef __cplusplus
}
#endif
