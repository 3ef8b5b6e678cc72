// A new component against the copy installed in the server root.
#include "installcore/product.h"

#include "foundation/versions.h"
#include "installcore/package_keys.h"

int Product::compareVersion(const Product* installed, int buildCheck) const {
    int c = compareVersions(get(PKG_VERSION), installed->get(PKG_VERSION));
    if (c > 0) {
        // Newer: allowed when the installed version is at least the oldest compatible one.
        return compareVersions(get(PKG_COMPATIBLE), installed->get(PKG_VERSION)) <= 0 ? 1 : -1;
    }
    if (c < 0) {
        return -2;
    }
    return buildCheck ? compareBuildNumbers(get(PKG_BUILDNUMBER), installed->get(PKG_BUILDNUMBER)) : 0;
}

int Product::compareSecurity(const Product* other) const {
    // Levels that are not compared count as equal: no downgrade, no difference.
    if (!_needSecurity) {
        return 0;
    }
    return compareSecurityLevels(get(PKG_SECURITY), other->get(PKG_SECURITY));
}

int Product::isIdentical(const Product* installed) const {
    return compareVersions(get(PKG_VERSION), installed->get(PKG_VERSION)) == 0 &&
                   compareSecurity(installed) == 0 &&
                   compareBuildNumbers(get(PKG_BUILDNUMBER), installed->get(PKG_BUILDNUMBER)) == 0 &&
                   compareRevisions(get(PKG_REVISION), installed->get(PKG_REVISION)) == 0
               ? 1
               : 0;
}
