// The search scheduler's job configuration: one process-wide copy is loaded,
// changed and written back whole.
//
// The configuration is the text file named by the environment variable
// WEBCORE_CRON_CONF. One job per block, blocks separated by empty lines:
//   Job: <name>
//   Command: <command line>
//   Directory: <directory>     (absent: none)
//   User: <user>
//   Time: <hh:mm>
//   Days: <day names>
// A value runs from after ": " to the end of the line, blanks included;
// a backslash is written as \\ and a line break as \n.
// Not safe for concurrent use: callers keep to one thread.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

typedef struct https_cron_conf_obj {
    char* name;
    char* command;
    char* dir;          ///< NULL: none
    char* user;
    char* start_time;   ///< hours ":" minutes
    char* days;         ///< day names separated by blanks
} https_cron_conf_obj;

typedef struct https_cron_conf_list {
    char* name;
    https_cron_conf_obj* obj;
    struct https_cron_conf_list* next;
} https_cron_conf_list;

/// The path of the configuration file, or NULL when none is set.
const char* https_cron_conf_path(void);
/// Loads the configuration, replacing what was loaded. A missing file loads
/// an empty one. 0, or -1 (nothing loaded) when WEBCORE_CRON_CONF is unset
/// or the file cannot be read or is no regular file (a FIFO is not waited on),
/// with errno set (ENOMEM when memory ran out).
int https_cron_conf_read(void);
/// The loaded jobs in file order, or NULL; owned by the configuration.
https_cron_conf_list* https_cron_conf_get_list(void);
/// A new record holding copies of the texts (dir may be NULL; other NULLs read as "").
/// It belongs to the caller until it is handed to https_cron_conf_set.
https_cron_conf_obj* https_cron_conf_create_obj(const char* name, const char* command, const char* dir,
                                                const char* user, const char* time, const char* days);
/// Adds or replaces the job called name, taking ownership of record; a NULL
/// record deletes the job. 0, or -1 for a NULL name.
int https_cron_conf_set(const char* name, https_cron_conf_obj* record);
/// Stores the loaded configuration, replacing the file as a whole. 0, or -1
/// (file untouched) when it failed, with errno set, or no read succeeded since the
/// last free: jobs that could not be read are never overwritten.
int https_cron_conf_write(void);
/// Releases what was loaded.
void https_cron_conf_free(void);

#ifdef __cplusplus
}
#endif
