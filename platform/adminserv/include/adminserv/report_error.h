// Error report of an administration CGI program.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

enum { SYSTEM_ERROR = 7 };

/// Writes "<where>: <text>" and the type to standard error and returns: the
/// program decides whether to go on.
void report_error(int type, const char* where, const char* text);

#ifdef __cplusplus
}
#endif
