// The administration server's configuration variables.
//
// They are read from the file named by the environment variable ADMSERV_CONF,
// one "Name: value" line each; other lines are skipped.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/// The value of the variable (names compared exactly), or NULL. The text
/// stays valid until the process ends.
char* get_vradm_var(const char* name);

#ifdef __cplusplus
}
#endif
