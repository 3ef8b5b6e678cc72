#include "foundation/connection_files.h"

#include <ldap.h>
#include <string>

#include "foundation/answer_keys.h"
#include "foundation/conf_values.h"
#include "foundation/config_lines.h"
#include "foundation/ldap_url_text.h"
#include "foundation/library_memory.h"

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

char* readValue(const char* serverRoot, const char* relativePath, const char* key, const char* delimiter) {
    return readConfValue(key, delimiter, pathIn(serverRoot, relativePath).c_str());
}

char* readUrl(const char* serverRoot) {
    char* url = readValue(serverRoot, LDAP_CONF, CONFIG_URL_KEY, BLANK);
    if (!url) {
        url = readValue(serverRoot, DBSWITCH_CONF, DIRECTORY_DEFAULT_KEY, BLANK);
    }
    if (url && ldap_is_ldap_url(url)) {
        decodePercent(url);
    }
    return url;
}

char* readAdminDomain(const char* serverRoot) {
    char* domain = readValue(serverRoot, LDAP_CONF, DS_ADMIN_DOMAIN, COLON);
    if (domain) {
        return domain;
    }
    char* dn = readValue(serverRoot, DS_CONF, DS_ADMIN_DOMAIN, COLON);
    if (!dn) {
        return nullptr;
    }
    domain = firstRdnValue(dn);
    freeString(dn);
    return domain;
}

int replaceLine(const char* serverRoot, const char* relativePath, const char* prefix, const std::string& line) {
    const char* prefixes[] = {prefix, nullptr};
    const char* lines[] = {line.c_str(), nullptr};
    return replaceConfigLines(prefixes, lines, pathIn(serverRoot, relativePath).c_str());
}

}  // namespace

void readConfigDirectoryInfo(const char* serverRoot, char** url, char** adminId, char** adminDomain) {
    if (url) {
        *url = serverRoot ? readUrl(serverRoot) : nullptr;
    }
    if (adminId) {
        *adminId = serverRoot ? readValue(serverRoot, LDAP_CONF, ADMIN_ID_KEY, BLANK) : nullptr;
    }
    if (adminDomain) {
        *adminDomain = serverRoot ? readAdminDomain(serverRoot) : nullptr;
    }
}

int writeConfigDirectoryInfo(const char* serverRoot, const char* url, const char* adminId, const char* adminDomain) {
    if (!serverRoot) {
        return REPLACE_LINES_UNWRITABLE;
    }
    int firstFailure = REPLACE_LINES_DONE;
    auto keep = [&firstFailure](int result) {
        if (firstFailure == REPLACE_LINES_DONE) {
            firstFailure = result;
        }
    };
    if (url) {
        keep(replaceLine(serverRoot, DBSWITCH_CONF, DIRECTORY_DEFAULT_PREFIX, std::string(DIRECTORY_DEFAULT_PREFIX) + url));
    }
    if (adminId) {
        keep(replaceLine(serverRoot, LDAP_CONF, ADMIN_ID_KEY, std::string(ADMIN_ID_KEY) + "  " + adminId));
    }
    if (adminDomain) {
        keep(replaceLine(serverRoot, DS_CONF, DS_ADMIN_DOMAIN, std::string(DS_ADMIN_DOMAIN) + COLON + adminDomain));
    }
    return firstFailure;
}
