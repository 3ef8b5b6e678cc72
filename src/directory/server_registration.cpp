/*
 * Registers a server instance by working down the configuration tree: domain, host, server group,
 * product, instance. One Registration carries the session, names and DNs found so far, and each
 * step builds its own DN from the one the step before filled in, so the steps cannot change
 * places. The caller's two entries are checked before the directory is touched. The first step
 * that returns a nonzero code ends the run, and entries written by earlier steps stay in the
 * directory.
 */
#include "directory/server_registration.h"

#include <optional>
#include <string>
#include <vector>

#include "directory/config_tree_acis.h"
#include "directory/config_tree_dns.h"
#include "directory/config_tree_domains.h"
#include "directory/config_tree_product.h"
#include "directory/config_tree_waits.h"
#include "directory/ldap_dn.h"
#include "directory/ldap_entry.h"
#include "directory/ldap_session.h"
#include "directory/owned_text.h"
#include "directory/server_registration_parts.h"
#include "directory/user_directory_info.h"
#include "foundation/ascii.h"
#include "foundation/host_queries.h"

namespace {

const char* const kServerObjectClass = "velmoraServer";
const char* const kAdminServerProduct = "Administration Server";

// A missing attribute comes back as an empty string, so callers test for it and for an empty value
// with one empty() call.
std::string firstValue(const LdapEntry& entry, const char* name) {
    OwnedText value(entry.getValue(name));
    return value ? value.get() : std::string();
}

/// What one registration has found out so far.
struct Registration {
    LdapSession* session;
    // Decides which ACIs are written: the host and product ACIs are left out for version 4, and
    // the group gets a different set.
    bool version4;
    std::string productName;
    std::string domainDn;
    std::string hostDn;
    // The host name up to its first dot, needed for the administration server's name.
    std::string shortHost;
    std::string groupDn;
    // Computed from names by setAdminServerDn and not looked up in the tree.
    std::string adminServerDn;
    std::string productDn;
    // Written to both product and instance, and then waited for, so that a rewritten entry can be
    // told from its older state.
    std::string stamp;
};

// An entry that appeared between the lookup and the add, for instance through a parallel
// registration, counts as written. Other codes pass through unchanged.
int writtenCode(int code) {
    return code == LDAP_ALREADY_EXISTS ? 0 : code;
}

// Adds nothing when aciForDn yields no text for the DN.
void addDnAci(LdapEntry& entry, const char* aciTemplate, const std::string& dn) {
    if (std::optional<std::string> aci = aciForDn(aciTemplate, dn.c_str())) {
        addAciOnce(entry, *aci);
    }
}

/// The domain gets exactly the container ACI, written only when the host is new.
int prepareDomain(Registration& run, const char* domain, LdapEntry& domainEntry) {
    int code = checkRootSuffix(run.session);
    if (code != 0) {
        return code;
    }
    run.domainDn = configDomainDn(domain);
    // The order matters: the domain entry must be readable before Global Preferences are ensured
    // below it. Either failure gives the same code.
    if (domainEntry.retrieve(run.domainDn.c_str()).code != 0 ||
        ensureGlobalPreferences(run.session, run.domainDn.c_str()) != 0) {
        return DIRECTORY_NO_ADMIN_DOMAIN;
    }
    // The ACI needs the domain's ou. When the entry holds none, the value of the first RDN of the
    // domain DN stands in, or an empty text when the DN yields no RDN.
    std::string ou = firstValue(domainEntry, "ou");
    if (ou.empty()) {
        std::vector<std::pair<std::string, std::string>> rdn = firstRdnValues(run.domainDn.c_str());
        ou = rdn.empty() ? std::string() : rdn.front().second;
    }
    // This changes only the loaded entry. registerHost does the write, which is why the caller
    // keeps domainEntry alive across both steps.
    domainEntry.setValue("aci", aciForFilterValue(DEFAULT_KV_CONTAINER_ACI, ou.c_str()).c_str());
    return 0;
}

int registerHost(Registration& run, const char* hostName, LdapEntry& domainEntry) {
    run.hostDn = childDn(hostName, run.domainDn);
    std::string name = hostName;
    // "mail.example.com" gives "mail". Without a dot, find returns npos and the whole name is
    // kept.
    run.shortHost = name.substr(0, name.find('.'));
    LdapEntry host(run.session);
    if (host.retrieve(run.hostDn.c_str()).code != 0) {
        InstallInfo os = osInfo();
        host.addValue("objectclass", "top");
        host.addValue("objectclass", "vrHost");
        host.addValue("objectclass", GROUP_OBJECT_CLASS);
        host.addValue("cn", hostName);
        host.addValue("serverHostname", hostName);
        host.addValue("vrOsVersion", os.getValue("osVersion"));
        host.addValue("vrHardwarePlatform", os.getValue("hardwarePlatform"));
        if (!run.version4) {
            addDnAci(host, DEFAULT_HOST_ACI, run.hostDn);
        }
        int code = host.add(run.hostDn.c_str()).code;
        // Tests the raw code, not writtenCode: the domain is rewritten only if this call really
        // created the host. If the host turned out to exist already, the run goes on without
        // touching the domain.
        if (code == 0) {
            domainEntry.replace(run.domainDn.c_str());
        } else if (writtenCode(code) != 0) {
            return code;
        }
    }
    waitUntilVisible(run.session, run.hostDn.c_str(), nullptr, nullptr);
    return 0;
}

/// "Server Group", then "Server Group (2)", "(3)", ...: the first that is not taken.
std::string freeGroupName(const Registration& run) {
    LdapEntry probe(run.session);
    std::string name = DEFAULT_ADMIN_GROUP;
    // The number is tried only after the name before it was found taken. With "Server Group" and
    // "Server Group (2)" present, the loop ends with number at 4 and the name "Server Group (3)".
    for (int number = 2; probe.exists(childDn(name.c_str(), run.hostDn).c_str()); ++number) {
        name = std::string(DEFAULT_ADMIN_GROUP) + " (" + std::to_string(number) + ")";
    }
    return name;
}

// Needs shortHost and groupDn, so registerGroup calls it as soon as the group's DN is settled and
// before the ACIs are built. For short host "mail" the DN names "admin-serv-mail" below
// "Administration Server" below the group.
void setAdminServerDn(Registration& run) {
    std::string adminServer = "admin-serv-" + run.shortHost;
    run.adminServerDn = childDn(adminServer.c_str(), childDn(kAdminServerProduct, run.groupDn));
}

int registerGroup(Registration& run, const char* serverRoot) {
    LdapEntry group(run.session);
    OwnedText filter(adminGroupFilter(serverRoot));
    GroupAciChoice choice{run.version4, false, asciiEqualsIgnoreCase(run.productName, kAdminServerProduct)};
    // A group belongs to a server root, not to a name: one directly below the host with the same
    // vrConfigRoot is reused under whatever DN it has. A second server from the same root
    // therefore lands in the same group.
    if (group.search(filter.get(), LDAP_SCOPE_ONELEVEL, run.hostDn.c_str()).code == 0) {
        run.groupDn = group.dn();
        setAdminServerDn(run);
        for (const std::string& aci : serverGroupAcis(choice, run.groupDn, run.adminServerDn)) {
            addAciOnce(group, aci);
        }
        group.replace(run.groupDn.c_str());
        return 0;
    }
    std::string name = freeGroupName(run);
    run.groupDn = childDn(name.c_str(), run.hostDn);
    setAdminServerDn(run);
    // Must be set before serverGroupAcis is called below, since a new group can get fewer ACIs
    // than a reused one.
    choice.newGroup = true;
    group.addValue("objectclass", DEFAULT_ADMIN_GROUP_OBJECT);
    group.addValue("objectclass", GROUP_OBJECT_CLASS);
    group.addValue("vrAdminGroupName", name.c_str());
    group.addValue("vrConfigRoot", serverRoot);
    group.addValue("objectclass", DEFAULT_USER_DIRINFO_OBJECT);
    // Points at the domain's shared user directory entry. followDirectoryInfoRef later follows
    // this reference when the group itself holds no URL.
    group.addValue("vrDirectoryInfoRef", userDirectoryInfoDn(run.domainDn.c_str()).c_str());
    group.addValue("vrAdminSIEDN", run.adminServerDn.c_str());
    for (const std::string& aci : serverGroupAcis(choice, run.groupDn, run.adminServerDn)) {
        addAciOnce(group, aci);
    }
    int code = writtenCode(group.add(run.groupDn.c_str()).code);
    if (code != 0) {
        return code;
    }
    waitUntilVisible(run.session, run.groupDn.c_str(), nullptr, nullptr);
    addMemberOnce(run.session, run.hostDn, run.groupDn);
    return 0;
}

/// A product already there keeps its members and ACIs; its other attributes become the caller's.
int registerProduct(Registration& run, LdapEntry& product) {
    run.productDn = childDn(run.productName.c_str(), run.groupDn);
    product.addValue("objectclass", GROUP_OBJECT_CLASS);
    product.addValue("objectclass", "vrApplication");
    // The stamp goes in before the add or replace, because the wait at the end looks for exactly
    // this value.
    product.setValue("installationTimeStamp", run.stamp.c_str());
    LdapEntry existing(run.session);
    int code = 0;
    if (existing.retrieve(run.productDn.c_str()).code != 0) {
        if (!run.version4) {
            addDnAci(product, DEFAULT_PRODUCT_ACI, run.productDn);
        }
        code = writtenCode(product.add(run.productDn.c_str()).code);
        // Only the branch that adds the product links it into the group, also when the add found
        // it already there. A replaced product is not linked again.
        if (code == 0) {
            addMemberOnce(run.session, run.groupDn, run.productDn);
        }
    } else {
        // The caller's entry is about to replace the stored one, so the stored members and ACIs
        // are copied into it first. Without this, instances registered earlier would drop out of
        // the product's member list.
        for (const char* name : {"uniquemember", "aci"}) {
            if (const LdapAttributeTable::Attribute* held = existing.attributes().find(name)) {
                for (const std::string& value : held->values) {
                    product.addValue(name, value.c_str());
                }
            }
        }
        code = product.replace(run.productDn.c_str()).code;
    }
    if (code != 0) {
        return code;
    }
    waitUntilVisible(run.session, run.productDn.c_str(), "installationTimeStamp", run.stamp.c_str());
    // Reloads the caller's entry from the directory, so that it shows the product as stored.
    product.retrieve(run.productDn.c_str());
    return 0;
}

int registerInstance(Registration& run, LdapEntry& server, const char* hostName) {
    server.addValue("objectclass", GROUP_OBJECT_CLASS);
    server.setValue("serverHostName", hostName);
    std::string cn = firstValue(server, "cn");
    // checkEntries has already made sure that vrServerID is not empty, so the instance has a name
    // for its DN after this.
    if (cn.empty()) {
        cn = firstValue(server, "vrServerID");
        server.setValue("cn", cn.c_str());
    }
    std::string serverDn = childDn(cn.c_str(), run.productDn);
    addDnAci(server, DEFAULT_SIE_ACI_1, serverDn);
    addDnAci(server, DEFAULT_SIE_ACI_2, serverDn);
    // The instance is a member of its own entry, next to the administration server of its group.
    // Both DNs are normalized, the form in which addMemberOnce compares them.
    server.addValue("uniquemember", memberForm(serverDn).c_str());
    server.addValue("uniquemember", memberForm(run.adminServerDn).c_str());
    server.setValue("installationTimeStamp", run.stamp.c_str());
    LdapEntry existing(run.session);
    // Unlike the other adds, this one does not go through writtenCode, so an "already exists"
    // answer is returned as a failure.
    int code = existing.exists(serverDn.c_str()) ? server.replace(serverDn.c_str()).code
                                                 : server.add(serverDn.c_str()).code;
    if (code != 0) {
        return code;
    }
    waitUntilVisible(run.session, serverDn.c_str(), "installationTimeStamp", run.stamp.c_str());
    // Runs after a replace as well as after an add. addMemberOnce leaves the list alone if the
    // instance is already in it.
    addMemberOnce(run.session, run.productDn, serverDn);
    return 0;
}

/// 0 when both entries hold what registration needs; the product's name is then known.
int checkEntries(LdapEntry& server, LdapEntry& product, std::string& productName) {
    if (server.attributes().empty() || product.attributes().empty()) {
        return DIRECTORY_NO_ATTRIBUTES;
    }
    if (!server.hasValue("objectclass", kServerObjectClass) || firstValue(server, "vrServerID").empty()) {
        return DIRECTORY_NOT_SERVER_INSTANCE;
    }
    // The product's cn names its entry below the group. If it is missing, vrProductName takes its
    // place and is also stored as cn, so that the entry agrees with its DN.
    productName = firstValue(product, "cn");
    if (productName.empty()) {
        productName = firstValue(product, "vrProductName");
        if (!productName.empty()) {
            product.setValue("cn", productName.c_str());
        }
    }
    if (product.attributes().find("objectclass") == nullptr || productName.empty() ||
        firstValue(product, "vrProductVersion").empty()) {
        return DIRECTORY_NO_ATTRIBUTES;
    }
    return 0;
}

}  // namespace

int registerServerInstance(LdapEntry* serverEntry, LdapEntry* productEntry, const char* hostName,
                           const char* serverRoot, const char* domain) {
    if (serverEntry == nullptr || productEntry == nullptr || hostName == nullptr || serverRoot == nullptr ||
        domain == nullptr || productEntry->session() == nullptr) {
        return DIRECTORY_BAD_ARGUMENT;
    }
    Registration run{};
    run.session = productEntry->session();
    int code = checkEntries(*serverEntry, *productEntry, run.productName);
    if (code != 0) {
        return code;
    }
    const char* version = run.session->serverVersion();
    // Only the first character counts: "4.1" selects the version 4 rules, while any other text or
    // an unknown version selects the newer ones.
    run.version4 = version != nullptr && version[0] == '4';
    LdapEntry domainEntry(run.session);
    code = prepareDomain(run, domain, domainEntry);
    if (code == 0) {
        code = registerHost(run, hostName, domainEntry);
    }
    if (code == 0) {
        code = registerGroup(run, serverRoot);
    }
    if (code == 0) {
        // Taken once, so the product and the instance carry the same stamp.
        run.stamp = installationTimeStamp();
        code = registerProduct(run, *productEntry);
    }
    if (code == 0) {
        code = registerInstance(run, *serverEntry, hostName);
    }
    return code;
}
