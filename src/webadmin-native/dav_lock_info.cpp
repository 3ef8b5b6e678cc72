/*
 * Fetches a URI's direct locks from the lock database, renders them as C strings, and clears them
 * on request. directLocksForURI takes ownership of the raw list and reports errors;
 * getDirectLockInfoForURI walks that list twice, once to size its array and once to fill it
 * through lockLine. The array and its lines are plain malloc memory, since C callers free them.
 */
#include "webadmin-native/dav_lock_info.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "webadmin-native/dav_lock_line.h"
#include "webadmin-native/jni_boundary.h"

time_t (*lockInfoClock)() = [] { return time(nullptr); };

namespace {

/// Lines are at least this long, as the lock view has always had them; longer ones grow to fit.
constexpr size_t LOCK_LINE_SIZE = 1024;

// Copies the line with its terminator: 300 characters get 1024 bytes, 2000 get 2001. NULL when
// memory runs out.
char* allocatedLine(const std::string& line) {
    char* copy = static_cast<char*>(malloc(std::max(LOCK_LINE_SIZE, line.size() + 1)));
    if (copy) {
        memcpy(copy, line.c_str(), line.size() + 1);
    }
    return copy;
}

/// Frees the lines up to the first NULL, and the array.
struct LinesFree {
    // unique_ptr skips its deleter for a null pointer, so the array can be read here unchecked.
    void operator()(char** lines) const {
        for (char** line = lines; *line; ++line) {
            free(*line);
        }
        free(lines);
    }
};

}  // namespace

LockList directLocksForURI(const char* lockDb, const char* uri) {
    if (!lockDb || !uri) {
        fprintf(stderr, "Error getting direct lock info for URI : %s as lock-db path : %s or uri is invalid\n",
                uri ? uri : "(null)", lockDb ? lockDb : "(null)");
        return nullptr;
    }
    orws_dav_lock* found = nullptr;
    char* error = nullptr;
    orws_dav_admin_get_direct_locks_for_uri(lockDb, uri, &found, &error);
    // Owned before the error is looked at, so a list that came with an error is freed too.
    LockList locks(found);
    if (error) {
        fprintf(stderr, "LOCK DB ERROR : %s\n", error);
        orws_dav_admin_destroy_errmsg_memory(error);
        return nullptr;
    }
    if (!locks) {
        fprintf(stderr, "No lock information available against LockDB : %s and URL : %s\n", lockDb, uri);
    }
    return locks;
}

char** getDirectLockInfoForURI(const char* lockDb, const char* uri) {
    return answerNativeCall("getDirectLockInfoForURI", static_cast<char**>(nullptr), [&]() -> char** {
        LockList locks = directLocksForURI(lockDb, uri);
        if (!locks) {
            return nullptr;
        }
        size_t count = 0;
        for (orws_dav_lock* lock = locks.get(); lock; lock = lock->next) {
            ++count;
        }
        // One zeroed slot more than there are locks ends the array; the zeroes also let LinesFree
        // stop at the first unfilled slot when the filling breaks off.
        std::unique_ptr<char*, LinesFree> lines(static_cast<char**>(calloc(count + 1, sizeof(char*))));
        time_t now = lockInfoClock();
        size_t made = 0;
        // Without memory for the array the loop is skipped and release() gives NULL.
        for (orws_dav_lock* lock = locks.get(); lines && lock; lock = lock->next) {
            if (!(lines.get()[made++] = allocatedLine(lockLine(*lock, now)))) {
                return nullptr;
            }
        }
        return lines.release();
    });
}

int clearDirectLocksForURI(const char* lockDb, const char* uri, const char* third) {
    if (!lockDb || !uri) {
        fprintf(stderr, "LOCK_DB_CLEAR, ERROR : invalid LockDB %s or Url %s\n", lockDb ? lockDb : "(null)",
                uri ? uri : "(null)");
        return 0;
    }
    char* error = nullptr;
    orws_dav_admin_clear_direct_locks_for_uri(lockDb, uri, third, &error);
    // The result rests on the error message alone: 1 does not say that a lock was there.
    if (error) {
        fprintf(stderr, "LOCK_DB_CLEAR, ERROR : %s\n", error);
        orws_dav_admin_destroy_errmsg_memory(error);
        return 0;
    }
    return 1;
}
