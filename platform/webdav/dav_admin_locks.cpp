#include "webdav/dav_admin_locks.h"

#include "webcore/text_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

/// Far above the locks a server holds at once; a larger database is not read.
constexpr size_t LOCK_DB_LIMIT = size_t(16) << 20;

struct LockLine {
    std::string text;
    std::vector<std::string> fields;
};

std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) {
            return fields;
        }
        start = tab + 1;
    }
}

char* errorText(const std::string& text) {
    return strdup(text.c_str());
}

/// Reads the database's lines for a request on uri, and where it was found; false with
/// *error set when it cannot.
bool readLines(const char* lockDb, const char* uri, std::vector<LockLine>& lines, webcore::FoundFile& found,
               char** error) {
    if (!lockDb || !uri) {
        *error = errorText("no lock database or URI given");
        return false;
    }
    std::string text;
    if (webcore::readTextFile(lockDb, LOCK_DB_LIMIT, text, &found) != webcore::ReadResult::Read) {
        *error = errorText(std::string("cannot read lock database ") + lockDb + ": " + strerror(errno));
        return false;
    }
    for (std::string& lineText : webcore::splitLines(text)) {
        LockLine line{std::move(lineText), {}};
        if (!line.text.empty() && line.text[0] != '#') {
            line.fields = splitTabs(line.text);
        }
        lines.push_back(std::move(line));
    }
    return true;
}

bool isDirectLock(const LockLine& line, const char* uri) {
    return line.fields.size() >= 4 && line.fields[0] == uri;
}

std::optional<orws_dav_locktoken> parseToken(const std::string& hex) {
    orws_dav_locktoken token{};
    if (hex.size() != 2 * sizeof token.uuid) {
        return std::nullopt;
    }
    for (size_t i = 0; i < sizeof token.uuid; ++i) {
        unsigned value = 0;
        if (sscanf(hex.c_str() + 2 * i, "%2x", &value) != 1) {
            return std::nullopt;
        }
        token.uuid[i] = static_cast<unsigned char>(value);
    }
    return token;
}

std::string tokenText(const std::string& hex) {
    std::optional<orws_dav_locktoken> token = parseToken(hex);
    if (!token) {
        return "";
    }
    char text[ORWS_DAV_LOCKTOKEN_TEXT_SIZE];
    orws_dav_admin_format_locktoken(text, &*token);
    return text;
}

/// The lock of a line, or NULL when memory ran out.
orws_dav_lock* makeLock(const LockLine& line) {
    auto* lock = static_cast<orws_dav_lock*>(calloc(1, sizeof(orws_dav_lock)));
    if (!lock) {
        return nullptr;
    }
    lock->scope = static_cast<int>(strtol(line.fields[1].c_str(), nullptr, 10));
    lock->expiry = strtoll(line.fields[2].c_str(), nullptr, 10);
    bool complete = (lock->url = strdup(line.fields[0].c_str())) != nullptr;
    if (line.fields.size() > 4) {
        complete = (lock->owner = strdup(line.fields[4].c_str())) != nullptr && complete;
    }
    if (std::optional<orws_dav_locktoken> token = parseToken(line.fields[3])) {
        lock->token = static_cast<orws_dav_locktoken*>(malloc(sizeof(orws_dav_locktoken)));
        complete = lock->token != nullptr && complete;
        if (lock->token) {
            *lock->token = *token;
        }
    }
    if (!complete) {
        orws_dav_admin_destroy_locks_memory(lock);
        return nullptr;
    }
    return lock;
}

}  // namespace

extern "C" {

int orws_dav_admin_get_direct_locks_for_uri(const char* lockDb, const char* uri, orws_dav_lock** locks,
                                            char** error) {
    *locks = nullptr;
    *error = nullptr;
    std::vector<LockLine> lines;
    webcore::FoundFile found;
    if (!readLines(lockDb, uri, lines, found, error)) {
        return -1;
    }
    orws_dav_lock** tail = locks;
    for (const LockLine& line : lines) {
        if (!isDirectLock(line, uri)) {
            continue;
        }
        orws_dav_lock* lock = makeLock(line);
        if (!lock) {
            orws_dav_admin_destroy_locks_memory(*locks);
            *locks = nullptr;
            *error = errorText("out of memory");
            return -1;
        }
        *tail = lock;
        tail = &lock->next;
    }
    return 0;
}

int orws_dav_admin_clear_direct_locks_for_uri(const char* lockDb, const char* uri, const char* token,
                                              char** error) {
    *error = nullptr;
    std::vector<LockLine> lines;
    webcore::FoundFile found;
    if (!readLines(lockDb, uri, lines, found, error)) {
        return -1;
    }
    std::string kept;
    for (const LockLine& line : lines) {
        bool removed = isDirectLock(line, uri) && (!token || !*token || tokenText(line.fields[3]) == token);
        if (!removed) {
            kept += line.text + "\n";
        }
    }
    if (!webcore::replaceTextFile(found, kept)) {
        *error = errorText(std::string("cannot write lock database ") + lockDb + ": " + strerror(errno));
        return -1;
    }
    return 0;
}

void orws_dav_admin_format_locktoken(char* buffer, const orws_dav_locktoken* token) {
    const unsigned char* u = token->uuid;
    snprintf(buffer, ORWS_DAV_LOCKTOKEN_TEXT_SIZE,
             "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", u[0], u[1], u[2],
             u[3], u[4], u[5], u[6], u[7], u[8], u[9], u[10], u[11], u[12], u[13], u[14], u[15]);
}

void orws_dav_admin_destroy_locks_memory(orws_dav_lock* locks) {
    while (locks) {
        orws_dav_lock* next = locks->next;
        free(locks->token);
        free(locks->url);
        free(locks->owner);
        free(locks);
        locks = next;
    }
}

void orws_dav_admin_destroy_errmsg_memory(char* error) {
    free(error);
}

}  // extern "C"
