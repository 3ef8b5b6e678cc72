/*
 * Lists or removes the locks in a text database whose URL equals a given URI. Both operations read
 * the whole file and split its lines at tabs. Listing builds a linked list of locks; clearing
 * gathers the lines to keep and replaces the file with them. Lists and error texts belong to the
 * caller, who returns them to the two destroy functions. An allocation exception is turned into -1
 * with an error text, as it must not reach a C caller.
 */
#include "webdav/dav_admin_locks.h"

#include "webcore/text_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>

namespace {

/// Far above the locks a server holds at once; a larger database is not read.
constexpr size_t LOCK_DB_LIMIT = size_t(16) << 20;

/// The fields of a lock line, viewed in the database's text: URL, scope, expiry,
/// token and, when there is one, the owner; none for a comment or an empty line.
struct LockFields {
    std::string_view field[5];
    size_t count = 0;
};

// The fields are views, so the database text must outlive them. A line "/a", "1", "0", "", "bob"
// joined by tabs gives five fields, the fourth empty; without the last tab and "bob" the count is
// 4, which means no owner.
LockFields fieldsOf(std::string_view line) {
    LockFields fields;
    if (line.empty() || line[0] == '#') {
        return fields;
    }
    for (size_t start = 0; fields.count < 5;) {
        size_t tab = line.find('\t', start);
        fields.field[fields.count++] = line.substr(start, tab == std::string_view::npos ? tab : tab - start);
        if (tab == std::string_view::npos) {
            break;
        }
        start = tab + 1;
    }
    return fields;
}

// Allocated with strdup, to match the free in orws_dav_admin_destroy_errmsg_memory; NULL when
// there is no memory for the text itself.
char* errorText(const std::string& text) {
    return strdup(text.c_str());
}

/// Reads the database for a request on uri, and where it was found; false with
/// *error set when it cannot.
bool readDatabase(const char* lockDb, const char* uri, std::string& text, webcore::FoundFile& found,
                  char** error) {
    if (!lockDb || !uri) {
        *error = errorText("no lock database or URI given");
        return false;
    }
    if (webcore::readTextFile(lockDb, LOCK_DB_LIMIT, text, &found) != webcore::ReadResult::Read) {
        *error = errorText(std::string("cannot read lock database ") + lockDb + ": " + strerror(errno));
        return false;
    }
    return true;
}

// The URL must match byte for byte: "/a" does not match "/a/". A line with fewer than four fields
// is no lock, so it is neither listed nor cleared; an empty token field still counts as a field.
bool isDirectLock(const LockFields& fields, const char* uri) {
    return fields.count >= 4 && fields.field[0] == uri;
}

std::optional<orws_dav_locktoken> parseToken(std::string_view hexView) {
    orws_dav_locktoken token{};
    if (hexView.size() != 2 * sizeof token.uuid) {
        return std::nullopt;
    }
    // sscanf needs a closing NUL, which a view into the database text does not have.
    const std::string hex(hexView);
    for (size_t i = 0; i < sizeof token.uuid; ++i) {
        unsigned value = 0;
        // Two digits make one byte: for i = 3 the digits at positions 6 and 7 are read, and "a0"
        // gives 160.
        if (sscanf(hex.c_str() + 2 * i, "%2x", &value) != 1) {
            return std::nullopt;
        }
        token.uuid[i] = static_cast<unsigned char>(value);
    }
    return token;
}

// A token that cannot be parsed gives an empty text, which equals no token a caller asks for,
// since clearing compares only with non-empty ones.
std::string tokenText(std::string_view hex) {
    std::optional<orws_dav_locktoken> token = parseToken(hex);
    if (!token) {
        return "";
    }
    char text[ORWS_DAV_LOCKTOKEN_TEXT_SIZE];
    orws_dav_admin_format_locktoken(text, &*token);
    return text;
}

/// The lock of a line's fields, or NULL when memory ran out. One allocation
/// holds the lock and, after it, its token, URL and owner.
orws_dav_lock* makeLock(const LockFields& fields) {
    std::optional<orws_dav_locktoken> token = parseToken(fields.field[3]);
    const std::string_view url = fields.field[0];
    const std::optional<std::string_view> owner =
        fields.count > 4 ? std::optional<std::string_view>(fields.field[4]) : std::nullopt;
    // With a token, the URL "/a" and the owner "bob" this is the lock plus 16 + 3 + 4 bytes; each
    // text has one byte for its NUL.
    size_t size = sizeof(orws_dav_lock) + (token ? sizeof *token : 0) + url.size() + 1 + (owner ? owner->size() + 1 : 0);
    // The zeroed block supplies the NUL after each copied text, and leaves token, owner and next
    // NULL where nothing is stored in them.
    auto* block = static_cast<char*>(calloc(1, size));
    if (!block) {
        return nullptr;
    }
    auto* lock = reinterpret_cast<orws_dav_lock*>(block);
    char* rest = block + sizeof(orws_dav_lock);
    if (token) {
        lock->token = reinterpret_cast<orws_dav_locktoken*>(rest);
        *lock->token = *token;
        rest += sizeof *token;
    }
    lock->url = static_cast<char*>(memcpy(rest, url.data(), url.size()));
    rest += url.size() + 1;
    if (owner) {
        lock->owner = static_cast<char*>(memcpy(rest, owner->data(), owner->size()));
    }
    // The copies give strtol and strtoll the closing NUL the views lack. A field with no leading
    // number becomes 0.
    lock->scope = static_cast<int>(strtol(std::string(fields.field[1]).c_str(), nullptr, 10));
    lock->expiry = strtoll(std::string(fields.field[2]).c_str(), nullptr, 10);
    return lock;
}

/// Drops the locks made so far; -1 with the error.
int outOfMemory(orws_dav_lock** locks, char** error) {
    // An empty list is fine here, so this also serves an exception thrown before the first lock
    // was made.
    orws_dav_admin_destroy_locks_memory(*locks);
    *locks = nullptr;
    *error = errorText("out of memory");
    return -1;
}

}  // namespace

extern "C" {

int orws_dav_admin_get_direct_locks_for_uri(const char* lockDb, const char* uri, orws_dav_lock** locks,
                                            char** error) {
    *locks = nullptr;
    *error = nullptr;
    // A C library reports running out of memory; it throws nothing.
    try {
        std::string text;
        webcore::FoundFile found;
        if (!readDatabase(lockDb, uri, text, found, error)) {
            return -1;
        }
        // Points to where the next lock belongs: first the caller's list head, then the next field
        // of the last lock. This keeps file order without walking the list.
        orws_dav_lock** tail = locks;
        for (std::string_view line : webcore::lineViews(text)) {
            LockFields fields = fieldsOf(line);
            if (!isDirectLock(fields, uri)) {
                continue;
            }
            // A failed makeLock stores NULL here, so the list is still properly ended when
            // outOfMemory walks it.
            if (!(*tail = makeLock(fields))) {
                return outOfMemory(locks, error);
            }
            tail = &(*tail)->next;
        }
        return 0;
    } catch (const std::bad_alloc&) {
        return outOfMemory(locks, error);
    }
}

int orws_dav_admin_clear_direct_locks_for_uri(const char* lockDb, const char* uri, const char* token,
                                              char** error) {
    *error = nullptr;
    try {
        std::string text;
        webcore::FoundFile found;
        if (!readDatabase(lockDb, uri, text, found, error)) {
            return -1;
        }
        std::string kept;
        // The extra byte is for a last line without a newline, which gains one: "a" becomes "a\n".
        kept.reserve(text.size() + 1);
        for (std::string_view line : webcore::lineViews(text)) {
            LockFields fields = fieldsOf(line);
            // Without a token all locks of the URI go. Otherwise the formatted texts are compared,
            // so upper-case digits in the file match a lower-case token.
            bool removed = isDirectLock(fields, uri) && (!token || !*token || tokenText(fields.field[3]) == token);
            if (!removed) {
                // Kept lines are copied as they stand, comments, empty lines and malformed ones
                // included.
                kept.append(line).append("\n");
            }
        }
        // The file is also replaced, and 0 returned, when no lock matched.
        if (!webcore::replaceTextFile(found, kept)) {
            *error = errorText(std::string("cannot write lock database ") + lockDb + ": " + strerror(errno));
            return -1;
        }
        return 0;
    } catch (const std::bad_alloc&) {
        *error = errorText("out of memory");
        return -1;
    }
}

void orws_dav_admin_format_locktoken(char* buffer, const orws_dav_locktoken* token) {
    const unsigned char* u = token->uuid;
    // The text takes 36 characters and a NUL, well within the 64 bytes the buffer must have.
    snprintf(buffer, ORWS_DAV_LOCKTOKEN_TEXT_SIZE,
             "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", u[0], u[1], u[2],
             u[3], u[4], u[5], u[6], u[7], u[8], u[9], u[10], u[11], u[12], u[13], u[14], u[15]);
}

void orws_dav_admin_destroy_locks_memory(orws_dav_lock* locks) {
    while (locks) {
        // Read before the free, because next lies in the block being freed. Token, URL and owner
        // share that block and need no free of their own.
        orws_dav_lock* next = locks->next;
        free(locks);
        locks = next;
    }
}

void orws_dav_admin_destroy_errmsg_memory(char* error) {
    free(error);
}

}  // extern "C"
