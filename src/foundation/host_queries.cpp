/*
 * Asks the system who this host is and hands the answers out in the forms callers need. domainText
 * and fullHostText do the work on std::string; the VRString functions and their C-linkage twins
 * only wrap the result, so both forms agree. The domain comes from the resolver configuration
 * first and from the system second, and it completes a short host name, which hostAddress in turn
 * resolves when it is given no name. Failures show as empty texts, or as "Unknown" in osInfo.
 */
#include "foundation/host_queries.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netdb.h>
#include <string>
#include <sys/utsname.h>
#include <unistd.h>

#include "foundation/ascii.h"
#include "foundation/file_handles.h"
#include "foundation/library_memory.h"

namespace {

constexpr size_t NAME_SIZE = 256;  // up to 255 characters and the NUL
constexpr char RESOLVER_DOMAIN_KEY[] = "domain ";
/// What the system answers when no domain name is set.
constexpr char NO_DOMAIN[] = "(none)";

/// The word after "domain " on the first line that begins with it; false when
/// the file cannot be read or has no such line.
bool resolverDomain(std::string& domain) {
    UniqueFile file(fopen(PATH_RESCONF, "r"));
    if (!file.get()) {
        return false;
    }
    const size_t keyLength = strlen(RESOLVER_DOMAIN_KEY);
    char* line = nullptr;
    size_t capacity = 0;
    bool found = false;
    // getline reuses and enlarges one buffer across lines, so it is freed once, after the loop.
    while (!found && getline(&line, &capacity, file.get()) >= 0) {
        if (asciiCaseCompareN(line, RESOLVER_DOMAIN_KEY, keyLength) == 0) {
            const char* word = line + keyLength;
            while (*word && isAsciiSpace(*word)) {
                ++word;
            }
            const char* end = word;
            while (*end && !isAsciiSpace(*end)) {
                ++end;
            }
            // A "domain " line with no word after it still counts as found: the domain is then
            // empty and the system is not asked.
            domain.assign(word, end);
            found = true;
        }
    }
    free(line);
    return found;
}

std::string systemDomain() {
    char name[NAME_SIZE] = {};
    // One byte less than the buffer is offered, so the zero fill leaves a NUL at the end even
    // after a cut name.
    if (getdomainname(name, sizeof name - 1) != 0 || strcmp(name, NO_DOMAIN) == 0) {
        return "";
    }
    return name;
}

std::string domainText() {
    std::string domain;
    if (!resolverDomain(domain)) {
        domain = systemDomain();
    }
    if (!domain.empty() && domain[0] == '.') {
        domain.erase(0, 1);
    }
    return domain;
}

std::string fullHostText() {
    char name[NAME_SIZE] = {};
    if (gethostname(name, sizeof name - 1) != 0) {
        name[0] = '\0';
    }
    std::string host = name;
    if (!host.empty() && host.find('.') == std::string::npos) {
        std::string domain = domainText();
        // Host "db1" with the configured domain ".example.org" gives "db1.example.org": domainText
        // has dropped the leading dot.
        if (!domain.empty()) {
            host += "." + domain;
        }
    }
    return host;
}

}  // namespace

VRString domainName() {
    return VRString(domainText().c_str());
}

VRString fullHostName() {
    return VRString(fullHostText().c_str());
}

char* c_api::domainName() {
    return copyString(domainText().c_str());
}

char* c_api::fullHostName() {
    return copyString(fullHostText().c_str());
}

VRString hostAddress(const char* name) {
    std::string host = name ? name : fullHostText();
    struct addrinfo hints = {};
    hints.ai_family = AF_INET;
    struct addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) {
        return VRString();
    }
    char address[INET_ADDRSTRLEN] = {};
    // The cast holds because the hints ask for IPv4 alone; of several addresses the first is
    // taken.
    inet_ntop(AF_INET, &reinterpret_cast<struct sockaddr_in*>(found->ai_addr)->sin_addr, address, sizeof address);
    freeaddrinfo(found);
    return VRString(address);
}

VRString osName() {
    struct utsname system;
    return uname(&system) == 0 ? VRString(system.sysname) : VRString();
}

InstallInfo osInfo() {
    InstallInfo info;
    struct utsname system;
    if (uname(&system) != 0) {
        info.setValue("osVersion", "Unknown");
        info.setValue("hardwarePlatform", "Unknown");
        return info;
    }
    std::string version = std::string(system.sysname) + " " + system.release + " " + system.version;
    info.setValue("osVersion", version.c_str());
    info.setValue("hardwarePlatform", system.machine);
    return info;
}
