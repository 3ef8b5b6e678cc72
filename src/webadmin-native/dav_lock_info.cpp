#include "webadmin-native/dav_lock_info.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "webdav/dav_admin_locks.h"

time_t (*lockInfoClock)() = [] { return time(nullptr); };

namespace {

/// Lines are at least this long, as the lock view has always had them; longer ones grow to fit.
constexpr size_t LOCK_LINE_SIZE = 1024;

char* allocatedLine(const std::string& line) {
    char* copy = static_cast<char*>(malloc(std::max(LOCK_LINE_SIZE, line.size() + 1)));
    if (copy) {
        memcpy(copy, line.c_str(), line.size() + 1);
    }
    return copy;
}

void freeLines(char** lines) {
    for (char** line = lines; *line; ++line) {
        free(*line);
    }
    free(lines);
}

/// The value with the field separator written as in a URL ("%7C"), so a value
/// taken from a client never adds or changes a field of the line.
std::string fieldValue(const char* value) {
    std::string escaped;
    for (const char* c = value; *c; ++c) {
        escaped += *c == '|' ? std::string("%7C") : std::string(1, *c);
    }
    return escaped;
}

/// Seconds from now to the expiry, negative once passed; times too far apart
/// for a long give its most negative or largest value.
long secondsLeft(int64_t expiry, time_t now) {
    long left;
    if (__builtin_sub_overflow(expiry, static_cast<int64_t>(now), &left)) {
        return expiry < 0 ? LONG_MIN : LONG_MAX;
    }
    return left;
}

/// "url=...|owner=...|lockscope=...|timeout=...|opaquelocktoken=..." for one lock.
std::string lockLine(const orws_dav_lock& lock, time_t now) {
    std::string line = "url=" + fieldValue(lock.url ? lock.url : "");
    line += "|owner=" + fieldValue(lock.owner ? lock.owner : "-");
    line += std::string("|lockscope=") + (lock.scope == 0 || lock.scope == 1 ? "Exclusive" : "Shared");
    line += "|timeout=";
    line += lock.expiry == 0 ? std::string("DOES NOT EXPIRE") : std::to_string(secondsLeft(lock.expiry, now));
    line += "|opaquelocktoken=";
    if (lock.token) {
        char token[ORWS_DAV_LOCKTOKEN_TEXT_SIZE];
        orws_dav_admin_format_locktoken(token, lock.token);
        line += token;
    }
    return line;
}

}  // namespace

char** getDirectLockInfoForURI(const char* lockDb, const char* uri) {
    if (!lockDb || !uri) {
        fprintf(stderr, "Error getting direct lock info for URI : %s as lock-db path : %s or uri is invalid\n",
                uri ? uri : "(null)", lockDb ? lockDb : "(null)");
        return nullptr;
    }
    orws_dav_lock* locks = nullptr;
    char* error = nullptr;
    orws_dav_admin_get_direct_locks_for_uri(lockDb, uri, &locks, &error);
    if (error) {
        fprintf(stderr, "LOCK DB ERROR : %s\n", error);
        orws_dav_admin_destroy_errmsg_memory(error);
        orws_dav_admin_destroy_locks_memory(locks);
        return nullptr;
    }
    if (!locks) {
        fprintf(stderr, "No lock information available against LockDB : %s and URL : %s\n", lockDb, uri);
        return nullptr;
    }
    size_t count = 0;
    for (orws_dav_lock* lock = locks; lock; lock = lock->next) {
        ++count;
    }
    char** lines = static_cast<char**>(calloc(count + 1, sizeof(char*)));
    time_t now = lockInfoClock();
    size_t made = 0;
    for (orws_dav_lock* lock = locks; lines && lock; lock = lock->next) {
        if (!(lines[made++] = allocatedLine(lockLine(*lock, now)))) {
            freeLines(lines);
            lines = nullptr;
        }
    }
    orws_dav_admin_destroy_locks_memory(locks);
    return lines;
}

int clearDirectLocksForURI(const char* lockDb, const char* uri, const char* third) {
    if (!lockDb || !uri) {
        fprintf(stderr, "LOCK_DB_CLEAR, ERROR : invalid LockDB %s or Url %s\n", lockDb ? lockDb : "(null)",
                uri ? uri : "(null)");
        return 0;
    }
    char* error = nullptr;
    orws_dav_admin_clear_direct_locks_for_uri(lockDb, uri, third, &error);
    if (error) {
        fprintf(stderr, "LOCK_DB_CLEAR, ERROR : %s\n", error);
        orws_dav_admin_destroy_errmsg_memory(error);
        return 0;
    }
    return 1;
}
