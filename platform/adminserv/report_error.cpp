/*
 * Formats one line to standard error, with a NULL text read as empty.
 */
#include "adminserv/report_error.h"

#include <cstdio>

extern "C" {

void report_error(int type, const char* where, const char* text) {
    fprintf(stderr, "%s: %s (error type %d)\n", where ? where : "", text ? text : "", type);
}

}  // extern "C"
