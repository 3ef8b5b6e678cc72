/*
 * Orders version texts by splitting them into a part compared as a number and a remainder compared
 * as text without regard to case. Product versions and build numbers take this route; security
 * levels and revisions go to the text comparison whole. The split parts point into existing texts,
 * and nothing is allocated.
 */
#include "foundation/versions.h"

#include <cstdlib>
#include <cstring>

#include "foundation/ascii.h"

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

/// The minor number of "d.xy<suffix>" in hundredths (4.1 -> 10, 4.12 -> 12)
/// and the suffix behind its digits.
struct MinorPart {
    int hundredths = 0;
    const char* suffix = nullptr;
};

// Reads from the third character on, so the caller must have checked the leading digit and dot. A
// single digit counts as tens: 4.1 and 4.10 both give 10, while 4.123 gives 12 with the suffix
// "3".
MinorPart readMinor(const char* version) {
    MinorPart minor;
    const char* p = version + 2;
    if (isDigit(*p)) {
        minor.hundredths = (*p++ - '0') * 10;
        if (isDigit(*p)) {
            minor.hundredths += *p++ - '0';
        }
    }
    minor.suffix = p;
    return minor;
}

struct BuildNumber {
    long year = 0;
    const char* rest = nullptr;
};

/// Splits "yy.rest"; a number without "." stands for the given default rest in 1990.
BuildNumber readBuildNumber(const char* text, const char* restWithoutDot) {
    BuildNumber build;
    const char* dot = strchr(text, '.');
    if (!dot) {
        build.year = 1990;
        build.rest = restWithoutDot;
        return build;
    }
    build.year = strtol(text, nullptr, 10);
    // Two-digit years wrap at 90: "01" becomes 2001 and "99" becomes 1999, while a four-digit year
    // such as 2003 stays as written.
    if (build.year < 90) {
        build.year += 2000;
    } else if (build.year <= 99) {
        build.year += 1900;
    }
    build.rest = dot + 1;
    return build;
}

}  // namespace

int compareVersions(const char* a, const char* b) {
    if (!a) {
        a = "4.0";
    }
    if (!b) {
        b = "4.0";
    }
    // Texts that do not start with digit and dot, or whose first digits differ, are ordered as
    // whole texts; 4.x against 5.x is settled here.
    if (!isDigit(a[0]) || !isDigit(b[0]) || a[1] != '.' || b[1] != '.' || a[0] != b[0]) {
        return asciiCaseCompare(a, b);
    }
    MinorPart minorA = readMinor(a);
    MinorPart minorB = readMinor(b);
    if (minorA.hundredths != minorB.hundredths) {
        return minorA.hundredths < minorB.hundredths ? -1 : 1;
    }
    int suffixOrder = asciiCaseCompare(minorA.suffix, minorB.suffix);
    if (suffixOrder == 0) {
        return 0;
    }
    // A release without a suffix is newer than its betas (4.1 after 4.1b2).
    if (!*minorA.suffix) {
        return 1;
    }
    if (!*minorB.suffix) {
        return -1;
    }
    return suffixOrder;
}

int compareSecurityLevels(const char* a, const char* b) {
    return -asciiCaseCompare(a ? a : "{none}", b ? b : "{none}");
}

int compareRevisions(const char* a, const char* b) {
    return asciiCaseCompare(a ? a : "0", b ? b : "0");
}

int compareBuildNumbers(const char* a, const char* b) {
    if (!a || !b) {
        return b ? -1 : 1;
    }
    BuildNumber buildA = readBuildNumber(a, "001.0002");
    BuildNumber buildB = readBuildNumber(b, "001.0001");
    if (buildA.year != buildB.year) {
        return buildA.year < buildB.year ? -1 : 1;
    }
    return asciiCaseCompare(buildA.rest, buildB.rest);
}
