// The built plug-in loaded into a real 389 directory server, asked over LDAP.
#include <algorithm>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "digest_exop_client.h"
#include "directory_server.h"
#include "internal_search_log.h"
#include "digestauth-plugin/dn_ancestors.h"
#include "digestauth-plugin/rfc2617_example.h"

namespace {

using digesttest::describe;
using digesttest::ExopClient;
using digesttest::ExopOutcome;

const char* const kResponseOid = "2.16.840.1.113730.3.5.9";
const char* const kRfcResponse = digesttest::kRfc2617Response;

/// "uid=x," and "ou=a," levels above top: a DN of levels levels.
std::string dnOfLevels(int levels, const std::string& top) {
    std::string dn = "uid=x,";
    // Counts the commas, so top must not contain escaped ones. For 5 levels above "ou=inner,o=x",
    // top has 2 levels, the loop runs for 3 and 4, and the result is
    // "uid=x,ou=a,ou=a,ou=inner,o=x".
    const int levelsOfTop = static_cast<int>(std::count(top.begin(), top.end(), ',')) + 1;
    for (int level = 1 + levelsOfTop; level < levels; ++level) {
        dn += "ou=a,";
    }
    return dn + top;
}

/// Users below an entry of their own, made afresh for each test (a set-up that
/// fails, fails the test): mufasa with the RFC 2617 example's password in the
/// reversibly stored nsmultiplexorcredentials, checker who may compare mufasa's
/// attributes, outsider who may not, and plain without the attribute.
class DigestServer : public ::testing::Test {
protected:
    void SetUp() override {
        base_ = "ou=" + dirtest::uniqueName("digest") + "," + dirtest::facts().userSuffix;
        // Clears what an interrupted run may have left behind; otherwise the add below would fail
        // because the entry exists.
        server_.removeTree(base_);
        // Needed for the access rule before the entry exists; the rule only names the DN, and the
        // user is added further down.
        std::string checker = "uid=checker," + base_;
        // The attribute is not in the schema: an ACI may not name it, so "*" it is.
        std::string aci = "(targetattr=\"*\")(version 3.0; acl \"digest checkers\"; allow (compare) userdn=\"ldap:///" +
                          checker + "\";)";
        // The ou value is cut out of the DN: in "ou=digest7,o=users" the comma is at 10, so 7
        // characters from position 3 give "digest7". The access rule on this entry also applies to
        // everything below it, which is how checker gets its right on users and on missing
        // entries' ancestors.
        ASSERT_EQ(server_.add(base_, {{"objectClass", "organizationalUnit"}, {"ou", base_.substr(3, base_.find(',') - 3)},
                                      {"aci", aci}}),
                  LDAP_SUCCESS);
        // An ASSERT inside addUser() leaves only that function; this macro makes its failure end
        // the set-up as well. The description holds the same password unencrypted, so a request
        // for it can only be refused because of how it is stored.
        ASSERT_NO_FATAL_FAILURE(addUser("mufasa", {{"objectClass", "extensibleObject"},
                                                   {"nsmultiplexorcredentials", "Circle Of Life"},
                                                   {"description", "Circle Of Life"}}));
        ASSERT_NO_FATAL_FAILURE(addUser("checker"));
        ASSERT_NO_FATAL_FAILURE(addUser("outsider"));
        ASSERT_NO_FATAL_FAILURE(addUser("plain"));
    }

    // Also runs after a failed set-up, so a half-built tree is removed too.
    void TearDown() override { server_.removeTree(base_); }

    // The password is the uid followed by "-password", which ask() builds again to bind. The extra
    // attributes are appended, so an objectClass among them adds to inetOrgPerson and does not
    // replace it.
    void addUser(const std::string& uid, const dirtest::Attributes& extra = {}) {
        dirtest::Attributes attributes{{"objectClass", "inetOrgPerson"}, {"uid", uid}, {"cn", uid}, {"sn", uid},
                                       {"userPassword", uid + "-password"}};
        attributes.insert(attributes.end(), extra.begin(), extra.end());
        ASSERT_EQ(server_.add(dn(uid), attributes), LDAP_SUCCESS) << uid;
    }

    std::string dn(const std::string& uid) const { return "uid=" + uid + "," + base_; }

    std::string request(const std::string& first = "") const {
        return digesttest::rfc2617Request(dn("mufasa"), first);
    }

    // Binds afresh for each question, on a connection of its own. An empty requester stays
    // anonymous, with neither DN nor password. A failed bind is reported here, so that it is not
    // mistaken for the plug-in's answer.
    ExopOutcome ask(const std::string& requester, const std::string& value) const {
        ExopClient client(dirtest::facts().url, requester.empty() ? "" : dn(requester),
                          requester.empty() ? "" : requester + "-password");
        EXPECT_TRUE(client.ok()) << "bind as " << requester << ": " << client.bindCode();
        return client.send(DIGESTAUTH_OID, value);
    }

    /// A request for dn gets outsiderCode when outsider asks, checkerCode when checker
    /// asks, rootCode when the root DN asks.
    struct DnCase {
        const char* what;
        std::string dn;
        int checkerCode;
        int rootCode;
        // A refusal is the normal answer for outsider; cases give their own code only where
        // everyone has the right.
        int outsiderCode = LDAP_INSUFFICIENT_ACCESS;
    };

    void expectCodes(const std::vector<DnCase>& cases) const {
        // One connection serves all cases, unlike the two users, who connect anew through ask().
        ExopClient root(dirtest::facts().url, dirtest::facts().rootDn, dirtest::facts().rootPassword);
        for (const DnCase& c : cases) {
            // The DN goes in without percent-encoding: its "=" signs do no harm, as only the first
            // one in a parameter separates name and value.
            std::string value = request("dn=" + c.dn);
            ExopOutcome outsider = ask("outsider", value);
            EXPECT_EQ(outsider.code, c.outsiderCode) << c.what << ": " << describe(outsider);
            // The text has to be the same in every case, even where the code is not a refusal.
            EXPECT_EQ(outsider.responseValue.value_or("(none)"), "Entry not found.") << c.what;
            ExopOutcome checker = ask("checker", value);
            EXPECT_EQ(checker.code, c.checkerCode) << c.what << ": " << describe(checker);
            ExopOutcome byRoot = root.send(DIGESTAUTH_OID, value);
            EXPECT_EQ(byRoot.code, c.rootCode) << c.what << ": " << describe(byRoot);
        }
    }

    dirtest::ServerView server_;
    std::string base_;
};

// The handler's main outcomes through the real server. A missing attribute, a hashed one and one
// stored in plain text share one code, so a requester with rights cannot tell them apart. The OID
// and the text are the same for all outcomes, successful or not.
TEST_F(DigestServer, Outcomes) {
    const struct {
        const char* what;
        std::string requester;
        std::string value;
        int code;
        const char* responseValue;
    } cases[] = {
        {"matching response", "checker", request(), LDAP_SUCCESS, kRfcResponse},
        {"other response", "checker", request("cresponse=00000000000000000000000000000000"),
         LDAP_INVALID_CREDENTIALS, "Digest failure."},
        {"missing parameter", "checker", request("realm="), LDAP_INVALID_CREDENTIALS,
         "digest-pugin received invalid parameters"},
        {"no such entry", "checker", request("dn=uid%3Dnobody," + base_), LDAP_NO_SUCH_OBJECT, "Entry not found."},
        {"no such attribute", "checker", request("dn=" + dn("plain")), LDAP_INAPPROPRIATE_AUTH, "Entry not found."},
        {"hashed attribute", "checker", request("passattr=userPassword"), LDAP_INAPPROPRIATE_AUTH, "Entry not found."},
        {"plain attribute", "checker", request("passattr=description"), LDAP_INAPPROPRIATE_AUTH, "Entry not found."},
        {"anonymous requester", "", request(), LDAP_INSUFFICIENT_ACCESS, "Entry not found."},
        {"requester without rights", "outsider", request(), LDAP_INSUFFICIENT_ACCESS, "Entry not found."},
    };
    for (const auto& c : cases) {
        ExopOutcome outcome = ask(c.requester, c.value);
        EXPECT_EQ(outcome.code, c.code) << c.what << ": " << describe(outcome);
        EXPECT_EQ(outcome.responseOid.value_or("(none)"), kResponseOid) << c.what << ": " << describe(outcome);
        EXPECT_EQ(outcome.responseValue.value_or("(none)"), c.responseValue) << c.what << ": " << describe(outcome);
        EXPECT_EQ(outcome.errorText, "operation complete") << c.what;
    }
}

/// A backend of this process's own whose two-level suffix, an entry on which checker
/// may compare, has no entry above it.
class TwoLevelSuffix {
public:
    // Each name is built from the one before: with process id 42 the backend is "digestlevels42",
    // its suffix "ou=inner,o=digestlevels42", and the mapping entry's cn is that suffix in quotes,
    // because it contains a comma.
    TwoLevelSuffix(dirtest::ServerView& server, const std::string& checker)
        : server_(server),
          name_("digestlevels" + std::to_string(getpid())),
          suffix_("ou=inner,o=" + name_),
          backend_("cn=" + name_ + ",cn=ldbm database,cn=plugins,cn=config"),
          mapping_("cn=\"" + suffix_ + "\",cn=mapping tree,cn=config") {
        // An earlier process with the same id may have left its backend behind.
        removeAll();
        std::string aci = "(targetattr=\"*\")(version 3.0; acl \"digest checkers\"; allow (compare) userdn=\"ldap:///" +
                          checker + "\";)";
        // The order matters: the backend instance comes first, then the mapping that routes the
        // suffix to it, and only then can the suffix entry be stored. The first failure skips the
        // rest and leaves ok_ false. Nothing is added for the "o=" level above, which is the gap
        // the tests need.
        ok_ = server_.add(backend_, {{"objectClass", "extensibleObject"}, {"objectClass", "nsBackendInstance"},
                                     {"cn", name_}, {"nsslapd-suffix", suffix_}}) == LDAP_SUCCESS &&
              server_.add(mapping_, {{"objectClass", "extensibleObject"}, {"objectClass", "nsMappingTree"},
                                     {"cn", suffix_}, {"nsslapd-state", "backend"}, {"nsslapd-backend", name_}}) ==
                  LDAP_SUCCESS &&
              server_.add(suffix_, {{"objectClass", "organizationalUnit"}, {"ou", "inner"}, {"aci", aci}}) ==
                  LDAP_SUCCESS;
    }
    ~TwoLevelSuffix() { removeAll(); }
    // A copy's destructor would remove the backend while the other object still uses it.
    TwoLevelSuffix(const TwoLevelSuffix&) = delete;
    TwoLevelSuffix& operator=(const TwoLevelSuffix&) = delete;
    bool ok() const { return ok_; }
    const std::string& suffix() const { return suffix_; }

private:
    // The reverse of the set-up: the entries go while the mapping still leads to them, then the
    // mapping, then the backend. Results are ignored, because before the set-up there is normally
    // nothing to remove.
    void removeAll() {
        server_.removeTree(suffix_);
        server_.removeTree(mapping_);
        server_.removeTree(backend_);
    }

    // Only referenced, so the server view has to outlive this object, whose destructor uses it.
    dirtest::ServerView& server_;
    // Members are initialized in the order of their declaration, and suffix_, backend_ and
    // mapping_ read name_ or suffix_: keep this order.
    std::string name_;
    std::string suffix_;
    std::string backend_;
    std::string mapping_;
    bool ok_ = false;
};

// Which entries exist is told only to requesters with the rights: on the entry, else on
// its nearest existing ancestor; the root DN has them everywhere.
TEST_F(DigestServer, RefusalsDoNotTellWhichEntriesExist) {
    TwoLevelSuffix twoLevels(server_, dn("checker"));
    ASSERT_TRUE(twoLevels.ok());
    // After the DN come the codes for checker, for root and, where it is not a refusal, for
    // outsider. What checker learns depends on the nearest existing ancestor: a malformed DN below
    // base_ gets its syntax error, while "not a DN" has no ancestor and is refused. Directly below
    // the user suffix checker is refused as well, because its right starts one level further down,
    // at base_.
    expectCodes({
        {"existing entry", dn("mufasa"), LDAP_SUCCESS, LDAP_SUCCESS},
        {"missing entry", dn("nobody"), LDAP_NO_SUCH_OBJECT, LDAP_NO_SUCH_OBJECT},
        {"missing parent", "uid=nobody,ou=none," + base_, LDAP_NO_SUCH_OBJECT, LDAP_NO_SUCH_OBJECT},
        {"malformed DN", "=nobody," + base_, LDAP_INVALID_DN_SYNTAX, LDAP_INVALID_DN_SYNTAX},
        {"malformed DN without ancestor", "not a DN", LDAP_INSUFFICIENT_ACCESS, LDAP_INVALID_DN_SYNTAX},
        {"no such suffix", "uid=nobody,o=nowhere", LDAP_INSUFFICIENT_ACCESS, LDAP_NO_SUCH_OBJECT},
        {"beside the checker's subtree", "uid=nobody," + dirtest::facts().userSuffix, LDAP_INSUFFICIENT_ACCESS,
         LDAP_NO_SUCH_OBJECT},
        {"deep below no entry", dnOfLevels(kMaxDnLevels, "o=nowhere"), LDAP_INSUFFICIENT_ACCESS, LDAP_NO_SUCH_OBJECT},
        {"deep below a missing entry", dnOfLevels(kMaxDnLevels, "ou=none," + base_), LDAP_NO_SUCH_OBJECT,
         LDAP_NO_SUCH_OBJECT},
        {"below a suffix without entry above it", "uid=nobody," + twoLevels.suffix(),
         LDAP_NO_SUCH_OBJECT, LDAP_NO_SUCH_OBJECT},
        {"deep below it", dnOfLevels(kMaxDnLevels, twoLevels.suffix()), LDAP_NO_SUCH_OBJECT,
         LDAP_NO_SUCH_OBJECT},
        {"below a malformed ancestor", "uid=nobody,=none," + base_, LDAP_INVALID_DN_SYNTAX, LDAP_INVALID_DN_SYNTAX},
        {"below the configuration", "cn=nobody,cn=config", LDAP_INSUFFICIENT_ACCESS, LDAP_NO_SUCH_OBJECT},
        {"deep below the configuration", dnOfLevels(kMaxDnLevels, "cn=config"), LDAP_INSUFFICIENT_ACCESS,
         LDAP_NO_SUCH_OBJECT},
        // Anyone may compare there.
        {"below the schema", "cn=nobody,cn=schema", LDAP_NO_SUCH_OBJECT, LDAP_NO_SUCH_OBJECT, LDAP_NO_SUCH_OBJECT},
        {"below the monitor", "cn=nobody,cn=monitor", LDAP_NO_SUCH_OBJECT, LDAP_NO_SUCH_OBJECT, LDAP_NO_SUCH_OBJECT},
    });
}

// A DN of up to kMaxDnLevels levels is looked up; a deeper one, existing or not, is
// refused without a look (the server's search for a missing entry walks up its DN, and
// the walk for the nearest existing ancestor made a deep request cost minutes).
TEST_F(DigestServer, DnLevelsAreBounded) {
    std::string parent = base_;  // two levels
    // Ends with a parent of kMaxDnLevels - 1 levels: were the bound 5, the loop would add levels 3
    // and 4, and "uid=deep" below them would be the fifth. Each level is added before the next,
    // since an entry needs an existing parent.
    for (int level = 3; level < kMaxDnLevels; ++level) {
        parent = "ou=a," + parent;
        ASSERT_EQ(server_.add(parent, {{"objectClass", "organizationalUnit"}, {"ou", "a"}}), LDAP_SUCCESS);
    }
    const dirtest::Attributes user{{"objectClass", "inetOrgPerson"}, {"objectClass", "extensibleObject"},
                                   {"cn", "deep"}, {"sn", "deep"}, {"nsmultiplexorcredentials", "Circle Of Life"}};
    ASSERT_EQ(server_.add("uid=deep," + parent, user), LDAP_SUCCESS);
    // One level more, so that the same user also exists at kMaxDnLevels + 1. Its refusal then
    // cannot come from a missing entry.
    ASSERT_EQ(server_.add("ou=a," + parent, {{"objectClass", "organizationalUnit"}, {"ou", "a"}}), LDAP_SUCCESS);
    ASSERT_EQ(server_.add("uid=deep,ou=a," + parent, user), LDAP_SUCCESS);
    std::string farPast = "uid=x,";
    // Semicolons separate the parts of a DN as well. A count of commas alone would find just the
    // one in base_ and take this DN for two levels.
    std::string farPastBySemicolons = "uid=x;";
    for (int level = 0; level < 100000; ++level) {
        farPast += "ou=a,";
        farPastBySemicolons += "ou=a;";
    }
    // Past the bound the codes are the same for existing and missing entries: checker is refused
    // although the access rule on base_ covers them, and root gets a syntax error. At the bound
    // both still get the lookup's own answer.
    expectCodes({
        {"existing entry at the bound", "uid=deep," + parent, LDAP_SUCCESS, LDAP_SUCCESS},
        {"missing entry at the bound", "uid=nobody," + parent, LDAP_NO_SUCH_OBJECT, LDAP_NO_SUCH_OBJECT},
        {"existing entry past the bound", "uid=deep,ou=a," + parent, LDAP_INSUFFICIENT_ACCESS,
         LDAP_INVALID_DN_SYNTAX},
        {"missing entry far past the bound", farPast + base_, LDAP_INSUFFICIENT_ACCESS, LDAP_INVALID_DN_SYNTAX},
        {"the same with semicolons", farPastBySemicolons + base_, LDAP_INSUFFICIENT_ACCESS, LDAP_INVALID_DN_SYNTAX},
    });
}

// The nearest existing ancestor of a missing entry is sought from the top, and no
// further than the first missing entry: one search for the DN and one for each level
// down to that entry; one for the top alone where the DN is under no backend.
TEST_F(DigestServer, MissingEntriesCostFewSearches) {
    // An existing level between base_ and the missing "ou=gone", so that the walk has to go past
    // it before it stops.
    ASSERT_EQ(server_.add("ou=mid," + base_, {{"objectClass", "organizationalUnit"}, {"ou", "mid"}}), LDAP_SUCCESS);
    TwoLevelSuffix twoLevels(server_, dn("checker"));
    ASSERT_TRUE(twoLevels.ok());
    digesttest::InternalSearchLog log(server_);
    ASSERT_TRUE(log.ok());
    // The counts include the first search for the DN itself. For the last case they are the DN,
    // the user suffix, base_, ou=mid and the missing ou=gone, so 5. For the two-level suffix they
    // are the DN, the missing "o=" level, the suffix and the first "ou=a" below it, so 4. The
    // number of levels below the first missing entry does not matter.
    const struct {
        const char* what;
        std::string dn;
        int code;
        int searches;
    } cases[] = {
        {"no entry at the top", dnOfLevels(kMaxDnLevels, "o=nowhere"), LDAP_INSUFFICIENT_ACCESS, 2},
        {"no entry above a two-level suffix", dnOfLevels(kMaxDnLevels, twoLevels.suffix()), LDAP_NO_SUCH_OBJECT, 4},
        {"missing entry below the suffix", dnOfLevels(kMaxDnLevels, dirtest::facts().userSuffix), LDAP_INSUFFICIENT_ACCESS,
         3},
        {"missing entry in the middle", dnOfLevels(kMaxDnLevels, "ou=gone,ou=mid," + base_), LDAP_NO_SUCH_OBJECT, 5},
    };
    for (const auto& c : cases) {
        ExopOutcome outcome = ask("checker", request("dn=" + c.dn));
        EXPECT_EQ(outcome.code, c.code) << c.what << ": " << describe(outcome);
        // Read straight after the request, as the log is asked for the last extended operation of
        // this requester.
        EXPECT_EQ(log.searchesOfLastExtendedOperation(dn("checker")), c.searches) << c.what;
    }
}

TEST_F(DigestServer, PasswordIsStoredReversibly) {
    // The set-up sent the password as plain text, so a scheme prefix on the value read back shows
    // that the server encrypted it on the way in. Without that, the lookup would refuse it, as it
    // does the plain description.
    auto stored = server_.read(dn("mufasa"))["nsmultiplexorcredentials"];
    // Fatal, because stored[0] is read next.
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].rfind("{AES-", 0), 0u) << stored[0];
}

// The access rule names only checker; the root DN gets its answer without one.
TEST_F(DigestServer, RootMayAsk) {
    ExopClient client(dirtest::facts().url, dirtest::facts().rootDn, dirtest::facts().rootPassword);
    ExopOutcome outcome = client.send(DIGESTAUTH_OID, request());
    EXPECT_EQ(outcome.code, LDAP_SUCCESS) << describe(outcome);
}

}  // namespace
