// Refreshing an installed component's product entry in the configuration directory.
#include "directory/config_tree_product.h"
#include "directory/ldap_entry.h"
#include "directory/ldap_session.h"
#include "installcore/answer_keys.h"
#include "installcore/package_keys.h"
#include "setup/installer_session.h"

namespace {

/// Product entry attribute <- component key.
const struct {
    const char* attribute;
    const char* key;
} kProductAttributes[] = {
    {"vrVendor", PKG_VENDOR},
    {"vrProductVersion", PKG_VERSION},
    {"vrRevisionNumber", PKG_REVISION},
    {"vrBuildNumber", PKG_BUILDNUMBER},
    {"vrBuildSecurity", PKG_SECURITY},
    {"vrLdapSchemaVersion", PKG_SCHEMAVERSION},
};

}  // namespace

// Runs once for each child that writeComponentInfs records, when entries are to be refreshed, and
// opens a new directory session each time. It returns nothing, so a component without directory
// use, a missing URL or a failed connection leaves the record's result unchanged.
void Installer::writeProductEntry(Product* product) {
    const char* url = answers->getValue(CONFIG_LDAP_URL);
    if (!product->isTrue(PKG_USELDAP) || !url) {
        return;
    }
    LdapStatus status;
    LdapSession session(&status, url, answers->getValue(TG_ADMIN_ID), answers->getValue(TG_ADMIN_PWD),
                        defaultBindDN.data(), defaultBindPassword.data());
    // The session's constructor has filled in the status, so it is tested before an entry is built
    // on the session.
    if (status.code != 0) {
        return;
    }
    LdapEntry source(&session);
    // The table alone decides which component keys are copied, so a further attribute needs only a
    // new row there.
    for (const auto& attribute : kProductAttributes) {
        source.setValue(attribute.attribute, product->get(attribute.key));
    }
    updateProductEntry(&session, &source, product->get("Name"), answers->getValue(MACHINE_NAME),
                       answers->getValue(SERVER_ROOT), answers->getValue(DS_ADMIN_DOMAIN));
}
