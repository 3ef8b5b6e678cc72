// The test directory server that scripts/directory-server started, seen without the library.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include <ldap.h>

namespace dirtest {

/// The connection facts the start script wrote to the facts file of this build.
struct DirectoryFacts {
    std::string url;  ///< "ldap://127.0.0.1:<port>"
    std::string rootDn;
    std::string rootPassword;
    std::string configSuffix;  ///< "o=VelmoraRoot"
    std::string userSuffix;    ///< a second suffix that stands in for the user directory
};

const DirectoryFacts& facts();

/// The URL of the configuration suffix on the test server.
std::string configUrl();

/// A URL whose port nothing listens on.
inline constexpr char kDeadUrl[] = "ldap://127.0.0.1:1/o=VelmoraRoot";

/// A name no other test process uses at the same time.
std::string uniqueName(const std::string& prefix);

using Attributes = std::vector<std::pair<std::string, std::string>>;
/// Values by lower-case attribute name.
using EntryValues = std::map<std::string, std::vector<std::string>>;

/// Sets up and checks entries through libldap directly, bound as the root DN;
/// referral entries are handled as ordinary entries (ManageDsaIT).
class ServerView {
public:
    ServerView();
    ~ServerView();
    ServerView(const ServerView&) = delete;
    ServerView& operator=(const ServerView&) = delete;

    /// The LDAP result code of adding the entry.
    int add(const std::string& dn, const Attributes& attributes);
    /// The LDAP result code of replacing the attribute's values with value.
    int replace(const std::string& dn, const std::string& attribute, const std::string& value);
    /// The entry's user attributes and aci; empty when it does not exist.
    EntryValues read(const std::string& dn);
    bool exists(const std::string& dn);
    std::vector<std::string> children(const std::string& dn);
    void removeTree(const std::string& dn);

private:
    LDAP* ld_ = nullptr;
};

/// An entry "ou=<prefix>-<pid>" under a suffix for one test, readable by anyone, removed
/// with all below it at the end; extra attributes (an object class, say) are added to it.
class TestSubtree {
public:
    TestSubtree(ServerView& server, const std::string& suffix, const std::string& prefix,
                const Attributes& extra = {});
    ~TestSubtree();
    const std::string& dn() const { return dn_; }
    /// The ou value.
    const std::string& name() const { return name_; }
    /// rdn + "," + dn()
    std::string below(const std::string& rdn) const { return rdn + "," + dn_; }

private:
    ServerView& server_;
    std::string name_;
    std::string dn_;
};

/// Adds a person with a user ID and password below the parent; returns its DN.
std::string addPerson(ServerView& server, const std::string& parent, const std::string& uid,
                      const std::string& password);

/// A local port on which nothing listens while the object lives.
class ClosedPort {
public:
    ClosedPort();
    ~ClosedPort();
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;
    int port() const { return port_; }
    /// "ldap://127.0.0.1:<port>/" + base
    std::string url(const std::string& base) const;

private:
    int fd_;
    int port_;
};

/// An ACI that lets anyone read and search the entry and those below it.
extern const char* const kAnonymousReadAci;

}  // namespace dirtest
