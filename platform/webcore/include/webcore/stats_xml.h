// Statistics XML and DTD writers over the server's statistics file.
//
// The statistics file, which the server writes and callers map whole, is
// binary, in the machine's byte order:
//   stats_file_header, then counterCount stats_counter records, then
//   threadCount stats_thread records.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct PRFileDesc;
typedef struct PListStruct* PList_t;

#define STATS_FILE_MAGIC "VRSTATS1"

typedef struct stats_file_header {
    char magic[8];          ///< STATS_FILE_MAGIC without its NUL
    uint32_t counterCount;
    uint32_t threadCount;
} stats_file_header;

typedef struct stats_counter {
    char name[48];          ///< NUL-terminated
    uint64_t value;
} stats_counter;

typedef struct stats_thread {
    uint32_t id;
    uint32_t busy;          ///< 1 while serving a request
    uint64_t requests;
} stats_thread;

/// Writes the statistics as XML at the file's position. The list's "dtd"
/// value, when present and not empty, is named in a DOCTYPE line; "thread"
/// set to "disable" leaves out the per-thread elements. Returns the bytes
/// written, or -1 for bad statistics (wrong magic) or a failed write. The
/// records the header counts are read without a bound: the caller makes sure
/// they lie within the data.
int write_stats_xml(struct PRFileDesc* file, const void* stats, PList_t list);
/// Writes the DTD of that XML; the bytes written, or -1.
int write_stats_dtd(struct PRFileDesc* file);

#ifdef __cplusplus
}
#endif
