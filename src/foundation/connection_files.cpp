/*
 * Reads and writes the configuration directory's URL, administrator and administration domain in
 * the files below a server root. Reading goes through ConnectionFiles, which keeps each file's
 * content for the length of one call and looks in a second file when the first lacks the URL or
 * domain. Writing replaces one line per value through replaceConfigLines().
 */
#include "foundation/connection_files.h"

#include <ldap.h>
#include <map>
#include <optional>
#include <string>

#include "foundation/answer_keys.h"
#include "foundation/conf_values.h"
#include "foundation/config_lines.h"
#include "foundation/ldap_url_text.h"
#include "foundation/library_memory.h"
#include "foundation/regular_file.h"

namespace {

constexpr char CONFIG_URL_KEY[] = "ConfigURL";
constexpr char DIRECTORY_DEFAULT_KEY[] = "directory default";
constexpr char DIRECTORY_DEFAULT_PREFIX[] = "directory default ";
constexpr char ADMIN_ID_KEY[] = "admnm";
constexpr char BLANK[] = " ";
constexpr char COLON[] = ":";

std::string pathIn(const char* serverRoot, const char* relativePath) {
    return std::string(serverRoot) + "/" + relativePath;
}

bool readFileBelow(const char* serverRoot, const char* relativePath, std::string& content) {
    return readRegularFileError(pathIn(serverRoot, relativePath).c_str(), CONF_FILE_LIMIT, content) == 0;
}

/// The connection files of one server root, each read once, when its first value is wanted.
class ConnectionFiles {
public:
    ConnectionFiles(const ConnectionFileReader& read, const char* serverRoot) : read_(read), serverRoot_(serverRoot) {}

    char* value(const char* relativePath, const char* key, const char* delimiter) {
        auto found = contents_.find(relativePath);
        if (found == contents_.end()) {
            std::string content;
            bool read = read_(serverRoot_, relativePath, content);
            // A failed read is stored as an empty optional, so a missing file is not tried again
            // for the next value.
            found = contents_.emplace(relativePath, read ? std::optional<std::string>(content) : std::nullopt).first;
        }
        return found->second ? confValueIn(*found->second, key, delimiter) : nullptr;
    }

    char* url() {
        char* url = value(LDAP_CONF, CONFIG_URL_KEY, BLANK);
        if (!url) {
            url = value(DBSWITCH_CONF, DIRECTORY_DEFAULT_KEY, BLANK);
        }
        // Percent escapes are decoded in place, and only in a text that libldap takes for an LDAP
        // URL; other values stay as written.
        if (url && ldap_is_ldap_url(url)) {
            decodePercent(url);
        }
        return url;
    }

    char* adminDomain() {
        char* domain = value(LDAP_CONF, DS_ADMIN_DOMAIN, COLON);
        if (domain) {
            return domain;
        }
        // The value in ds.conf is read as a distinguished name, of which only the first RDN's
        // value is the domain; ldap.conf gives the domain directly. The name is a text of its own
        // and is freed once the value has been taken from it.
        char* dn = value(DS_CONF, DS_ADMIN_DOMAIN, COLON);
        if (!dn) {
            return nullptr;
        }
        domain = firstRdnValue(dn);
        freeString(dn);
        return domain;
    }

private:
    // Held by reference, so the reader must outlive this object. In readConfigDirectoryInfo() the
    // temporary made from readFileBelow lasts until the call returns.
    const ConnectionFileReader& read_;
    const char* serverRoot_;
    std::map<std::string, std::optional<std::string>> contents_;
};

// The line has to begin with the prefix itself, or the next rewrite would not find it and would
// append a second one.
int replaceLine(const char* serverRoot, const char* relativePath, const char* prefix, const std::string& line) {
    const char* prefixes[] = {prefix, nullptr};
    const char* lines[] = {line.c_str(), nullptr};
    return replaceConfigLines(prefixes, lines, pathIn(serverRoot, relativePath).c_str());
}

}  // namespace

void readConfigDirectoryInfo(const char* serverRoot, char** url, char** adminId, char** adminDomain) {
    readConfigDirectoryInfoWith(readFileBelow, serverRoot, url, adminId, adminDomain);
}

void readConfigDirectoryInfoWith(const ConnectionFileReader& read, const char* serverRoot, char** url,
                                 char** adminId, char** adminDomain) {
    // Stays empty without a server root, and every requested output is then set to NULL. One
    // object serves all three values, so ldap.conf is read once even when all are wanted.
    std::optional<ConnectionFiles> files;
    if (serverRoot) {
        files.emplace(read, serverRoot);
    }
    if (url) {
        *url = files ? files->url() : nullptr;
    }
    if (adminId) {
        *adminId = files ? files->value(LDAP_CONF, ADMIN_ID_KEY, BLANK) : nullptr;
    }
    if (adminDomain) {
        *adminDomain = files ? files->adminDomain() : nullptr;
    }
}

int writeConfigDirectoryInfo(const char* serverRoot, const char* url, const char* adminId, const char* adminDomain) {
    if (!serverRoot) {
        return REPLACE_LINES_UNWRITABLE;
    }
    int firstFailure = REPLACE_LINES_DONE;
    // Remembers the first result that is not REPLACE_LINES_DONE; later results no longer change
    // it, and the remaining rewrites still run.
    auto keep = [&firstFailure](int result) {
        if (firstFailure == REPLACE_LINES_DONE) {
            firstFailure = result;
        }
    };
    if (url) {
        // The prefix ends in a blank, which also separates the URL; url() reads the line back with
        // the key without that blank and drops it as the delimiter.
        keep(replaceLine(serverRoot, DBSWITCH_CONF, DIRECTORY_DEFAULT_PREFIX, std::string(DIRECTORY_DEFAULT_PREFIX) + url));
    }
    if (adminId) {
        // Of the two blanks, reading drops one as the delimiter and trims the other.
        keep(replaceLine(serverRoot, LDAP_CONF, ADMIN_ID_KEY, std::string(ADMIN_ID_KEY) + "  " + adminId));
    }
    if (adminDomain) {
        keep(replaceLine(serverRoot, DS_CONF, DS_ADMIN_DOMAIN, std::string(DS_ADMIN_DOMAIN) + COLON + adminDomain));
    }
    return firstFailure;
}
