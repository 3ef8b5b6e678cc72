/*
 * Gives the tests their own root connection to the directory server, through libldap and apart
 * from the library under test, so that a fault in the library cannot hide itself. The address,
 * root DN and suffixes come from a facts file read once at first use; without it or without a bind
 * the process aborts. Test subtrees and persons are created through this connection, and removing
 * a subtree takes the persons in it along. A port that refuses connections completes the set.
 */
#include "directory_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include <gtest/gtest.h>

#include "directory/ldap_dn.h"
#include "foundation/ascii.h"

namespace dirtest {

// Test subtrees carry this so that a session without rights still finds entries; a refusal then
// comes from the write under test.
const char* const kAnonymousReadAci =
    "(targetattr=\"*\")(version 3.0; acl \"tests read\"; allow (read, search, compare) userdn=\"ldap:///anyone\";)";

namespace {

DirectoryFacts readFacts() {
    const char* path = DIRECTORY_FACTS;
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "no directory server facts in %s\n", path);
        std::abort();
    }
    std::map<std::string, std::string> values;
    for (std::string line; std::getline(in, line);) {
        // The line is cut at its first equals sign only, because the values are often DNs:
        // "DIRECTORY_USER_SUFFIX=o=Example" gives the value "o=Example".
        size_t equals = line.find('=');
        if (equals != std::string::npos) {
            values[line.substr(0, equals)] = line.substr(equals + 1);
        }
    }
    // A key that the file lacks becomes an empty string here and is not reported.
    return DirectoryFacts{values["DIRECTORY_URL"], values["DIRECTORY_ROOT_DN"], values["DIRECTORY_ROOT_PASSWORD"],
                          values["DIRECTORY_CONFIG_SUFFIX"], values["DIRECTORY_USER_SUFFIX"]};
}

// With this control a server treats referral entries as ordinary ones instead of sending the
// client elsewhere. It is marked critical, so a server that does not know it must refuse the
// operation.
LDAPControl manageDsaIt{const_cast<char*>(LDAP_CONTROL_MANAGEDSAIT), {0, nullptr}, 1};
LDAPControl* serverControls[] = {&manageDsaIt, nullptr};

}  // namespace

const DirectoryFacts& facts() {
    // The reference stays valid until the process ends, so callers may keep pointers into these
    // strings.
    static const DirectoryFacts loaded = readFacts();
    return loaded;
}

std::string configUrl() {
    return facts().url + "/" + facts().configSuffix;
}

std::string uniqueName(const std::string& prefix) {
    // The process id keeps test processes that run side by side apart. Within one process the same
    // prefix gives the same name again.
    return prefix + "-" + std::to_string(getpid());
}

ServerView::ServerView() {
    int version = LDAP_VERSION3;
    berval password{facts().rootPassword.size(), const_cast<char*>(facts().rootPassword.c_str())};
    if (ldap_initialize(&ld_, facts().url.c_str()) != LDAP_SUCCESS ||
        ldap_set_option(ld_, LDAP_OPT_PROTOCOL_VERSION, &version) != LDAP_SUCCESS ||
        ldap_sasl_bind_s(ld_, facts().rootDn.c_str(), LDAP_SASL_SIMPLE, &password, nullptr, nullptr, nullptr) !=
            LDAP_SUCCESS) {
        std::fprintf(stderr, "cannot bind to the test directory server at %s\n", facts().url.c_str());
        // No test could judge anything without this view, so the run ends here.
        std::abort();
    }
}

ServerView::~ServerView() {
    ldap_unbind_ext_s(ld_, nullptr, nullptr);
}

// Adds an entry and returns the LDAP code. Values under a repeated name are gathered into one
// modification: objectClass, ou, aci, aci becomes three, the last with two values. Names are
// compared exactly, so the same attribute has to be spelled the same way each time.
int ServerView::add(const std::string& dn, const Attributes& attributes) {
    std::map<std::string, std::vector<berval>> grouped;
    std::vector<std::string> order;
    for (const auto& [name, value] : attributes) {
        if (grouped.find(name) == grouped.end()) {
            order.push_back(name);
        }
        grouped[name].push_back(berval{value.size(), const_cast<char*>(value.data())});
    }
    // Both vectors get their full size before any address is taken, since growing them later would
    // move what the pointers refer to.
    std::vector<LDAPMod> mods(order.size());
    std::vector<std::vector<berval*>> pointers(order.size());
    std::vector<LDAPMod*> modPointers;
    for (size_t i = 0; i < order.size(); ++i) {
        // The loop needs a reference: the address must be that of the value in the map, not of a
        // copy that ends with the round.
        for (berval& value : grouped[order[i]]) {
            pointers[i].push_back(&value);
        }
        // libldap finds the end of the values by the null pointer, and the end of the
        // modifications below likewise.
        pointers[i].push_back(nullptr);
        mods[i].mod_op = LDAP_MOD_ADD | LDAP_MOD_BVALUES;
        mods[i].mod_type = order[i].data();
        mods[i].mod_bvalues = pointers[i].data();
        modPointers.push_back(&mods[i]);
    }
    modPointers.push_back(nullptr);
    return ldap_add_ext_s(ld_, dn.c_str(), modPointers.data(), serverControls, nullptr);
}

// All present values of the attribute give way to the single new one.
int ServerView::replace(const std::string& dn, const std::string& attribute, const std::string& value) {
    berval replacement{value.size(), const_cast<char*>(value.data())};
    berval* values[] = {&replacement, nullptr};
    LDAPMod mod{};
    mod.mod_op = LDAP_MOD_REPLACE | LDAP_MOD_BVALUES;
    mod.mod_type = const_cast<char*>(attribute.c_str());
    mod.mod_bvalues = values;
    LDAPMod* mods[] = {&mod, nullptr};
    return ldap_modify_ext_s(ld_, dn.c_str(), mods, serverControls, nullptr);
}

// Returns the values by attribute name in lower case. A missing entry and a failed search both
// give an empty map.
EntryValues ServerView::read(const std::string& dn) {
    EntryValues values;
    // The star covers user attributes only; a server may treat aci as operational, so it is asked
    // for by name.
    const char* attributes[] = {"*", "aci", nullptr};
    LDAPMessage* result = nullptr;
    int code = ldap_search_ext_s(ld_, dn.c_str(), LDAP_SCOPE_BASE, "(objectclass=*)",
                                 const_cast<char**>(attributes), 0, serverControls, nullptr, nullptr,
                                 LDAP_NO_LIMIT, &result);
    LDAPMessage* entry = code == LDAP_SUCCESS ? ldap_first_entry(ld_, result) : nullptr;
    if (entry != nullptr) {
        BerElement* cursor = nullptr;
        for (char* name = ldap_first_attribute(ld_, entry, &cursor); name;
             name = ldap_next_attribute(ld_, entry, cursor)) {
            berval** found = ldap_get_values_len(ld_, entry, name);
            for (berval** value = found; value && *value; ++value) {
                // The length is passed on, so a value with a zero byte is kept whole.
                values[asciiLowered(name)].emplace_back((*value)->bv_val, (*value)->bv_len);
            }
            ldap_value_free_len(found);
            ldap_memfree(name);
        }
        // The 0 leaves the buffer alone, as it belongs to the result that is freed below.
        ber_free(cursor, 0);
    }
    ldap_msgfree(result);
    return values;
}

bool ServerView::exists(const std::string& dn) {
    // A present entry has at least its objectClass, so an empty map means there is none that could
    // be read.
    return !read(dn).empty();
}

std::vector<std::string> ServerView::children(const std::string& dn) {
    std::vector<std::string> dns;
    // "1.1" asks for no attributes at all; only the DNs are needed.
    const char* noAttributes[] = {"1.1", nullptr};
    LDAPMessage* result = nullptr;
    if (ldap_search_ext_s(ld_, dn.c_str(), LDAP_SCOPE_ONELEVEL, "(objectclass=*)", const_cast<char**>(noAttributes),
                          0, serverControls, nullptr, nullptr, LDAP_NO_LIMIT, &result) == LDAP_SUCCESS) {
        for (LDAPMessage* entry = ldap_first_entry(ld_, result); entry; entry = ldap_next_entry(ld_, entry)) {
            char* child = ldap_get_dn(ld_, entry);
            dns.emplace_back(child);
            ldap_memfree(child);
        }
    }
    ldap_msgfree(result);
    return dns;
}

// Goes depth first, because a server deletes only entries without children. The results are not
// looked at, so a DN that does not exist is simply passed over.
void ServerView::removeTree(const std::string& dn) {
    for (const std::string& child : children(dn)) {
        removeTree(child);
    }
    ldap_delete_ext_s(ld_, dn.c_str(), serverControls, nullptr);
}

TestSubtree::TestSubtree(ServerView& server, const std::string& suffix, const std::string& prefix,
                         const Attributes& extra)
    : server_(server), name_(uniqueName(prefix)), dn_(makeRdn("ou", name_) + "," + suffix) {
    // A run that broke off under the same process id may have left the subtree behind, and the add
    // would then fail.
    server_.removeTree(dn_);
    Attributes attributes{{"objectClass", "organizationalUnit"}, {"ou", name_}, {"aci", kAnonymousReadAci}};
    // An extra objectClass or aci does not replace the one above; add turns both into values of
    // one attribute.
    attributes.insert(attributes.end(), extra.begin(), extra.end());
    int code = server_.add(dn_, attributes);
    EXPECT_EQ(code, LDAP_SUCCESS) << "cannot create " << dn_;
}

TestSubtree::~TestSubtree() {
    server_.removeTree(dn_);
}

std::string addPerson(ServerView& server, const std::string& parent, const std::string& uid,
                      const std::string& password) {
    static int count = 0;
    // The counter keeps the DNs apart within the process, whatever uid is given: "cn=person 1",
    // then "cn=person 2".
    std::string cn = "person " + std::to_string(++count);
    std::string dn = "cn=" + cn + "," + parent;
    int code = server.add(dn, {{"objectClass", "inetOrgPerson"},
                               {"cn", cn},
                               {"sn", "Person"},
                               {"uid", uid},
                               {"userPassword", password}});
    EXPECT_EQ(code, 0) << dn;
    return dn;
}

// Binds a port without listening on it, so connections are refused, and keeps the socket open so
// that no other program gets the port meanwhile.
ClosedPort::ClosedPort() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    bind(fd_, reinterpret_cast<sockaddr*>(&address), size);
    // The port was left at zero for the system to choose; this call tells which one it took.
    getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
}

ClosedPort::~ClosedPort() {
    close(fd_);
}

std::string ClosedPort::url(const std::string& base) const {
    return "ldap://127.0.0.1:" + std::to_string(port_) + "/" + base;
}

}  // namespace dirtest
