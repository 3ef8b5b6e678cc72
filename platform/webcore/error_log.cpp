/*
 * Formats a report into a stack buffer and passes it to the installed sink, or to standard error
 * when there is none. The sink and its data sit in one guarded callback, so a report gets a
 * matching pair even while another thread replaces them.
 */
#include "webcore/error_log.h"

#include "guarded_callback.h"

#include <cstdarg>
#include <cstdio>

namespace {

GuardedCallback<log_line_sink> sink;

const char* degreeName(int degree) {
    switch (degree) {
    case LOG_WARN:
        return "warning";
    case LOG_FAILURE:
        return "failure";
    case LOG_INFORM:
        return "info";
    default:
        return "degree";
    }
}

}  // namespace

extern "C" {

int INTlog_ereport(int degree, const char* format, ...) {
    if (!format) {
        return -1;
    }
    char line[4096];
    va_list arguments;
    va_start(arguments, format);
    // Longer reports are cut to 4095 characters plus the terminator.
    vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);

    // The lock is released before the call, so a sink may itself log or install another sink
    // without deadlock.
    auto [function, data] = sink.get();
    if (function) {
        function(degree, line, data);
    } else {
        fprintf(stderr, "[%s %d] %s\n", degreeName(degree), degree, line);
    }
    return 0;
}

void webcore_set_log_sink(log_line_sink function, void* data) {
    sink.set(function, data);
}

}  // extern "C"
