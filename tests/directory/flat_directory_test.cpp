/*
 * Drives the C interface to the directory and checks that arguments, results and error codes come
 * through it unchanged. One test leaves out required arguments call by call, one takes a session
 * through search, add, read and delete on the test server, and one tries sessions that cannot
 * open. ServerView looks at the server over its own connection, so what the interface reports can
 * be compared with what is stored. The helper written in C shows that the header also works for a
 * C caller.
 */
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config_tree_support.h"
#include "directory/flat_directory.h"
#include "directory/ldap_entry.h"
#include "directory_server.h"

// The definition is compiled as C, so without C linkage the linker would look for a C++ mangled
// name and not find it.
extern "C" int readEntryFromC(const char* url, const char* dn);

namespace {

using namespace c_api;
using dirtest::facts;

/// An entry of the flat interface, destroyed at the end.
struct FlatEntry {
    explicit FlatEntry(LdapSession* session) : entry(createLdapEntry(session)) {}
    // A failed ASSERT_ returns from the test at once; the destructor still releases the entry on
    // that path.
    ~FlatEntry() { destroyLdapEntry(entry); }
    LdapEntry* entry;
};

TEST(FlatDirectory, NullGuardsAnswerWithoutCallingAnything) {
    std::unique_ptr<::LdapSession> session = dirtest::openRootSession();
    FlatEntry flat(session.get());
    LdapSession* out = nullptr;
    // Each row leaves out a required argument. Most answers are 144, but ldapEntryExists gives 0,
    // its "no" answer, and ldapEntrySave also gives 0 for a null entry.
    const struct {
        const char* name;
        std::function<int()> call;
        int result;
    } codes[] = {
        {"createLdapSession: no out", [] { return createLdapSession(nullptr, "ldap://h:1/", 0, 0, 0, 0); }, 144},
        {"createLdapSession: no url", [&] { return createLdapSession(&out, nullptr, 0, 0, 0, 0); }, 144},
        {"ldapEntryExists: no DN", [&] { return ldapEntryExists(flat.entry, nullptr); }, 0},
        {"ldapEntryRetrieve: no DN", [&] { return ldapEntryRetrieve(flat.entry, nullptr); }, 144},
        {"ldapEntrySearch: no filter", [&] { return ldapEntrySearch(flat.entry, nullptr, 0, "o=x"); }, 144},
        {"ldapEntryNext", [] { return ldapEntryNext(nullptr); }, 144},
        {"ldapEntryRename: no RDN", [&] { return ldapEntryRename(flat.entry, "cn=a,o=x", nullptr); }, 144},
        {"ldapEntryReplace: no DN", [&] { return ldapEntryReplace(flat.entry, nullptr); }, 144},
        {"ldapEntryAdd: no entry", [] { return ldapEntryAdd(nullptr, "cn=a,o=x"); }, 144},
        {"ldapEntryModify: no DN", [&] { return ldapEntryModify(flat.entry, nullptr); }, 144},
        {"ldapDeleteEntry: no session", [] { return ldapDeleteEntry(nullptr, "cn=a,o=x"); }, 144},
        {"ldapDeleteTree: no DN", [&] { return ldapDeleteTree(session.get(), nullptr); }, 144},
        {"ldapEntrySave: no entry", [] { return ldapEntrySave(nullptr, nullptr); }, 0},
        {"checkAdminDomain: no domain", [&] { return checkAdminDomain(session.get(), nullptr); }, 144},
        {"registerServerInstance: no entries",
         [] { return registerServerInstance(nullptr, nullptr, "h", "/r", "d"); }, 144},
        {"updateProductEntry: no source",
         [&] { return updateProductEntry(session.get(), nullptr, "p", "h", "/r", "d"); }, 144},
        {"addSieConfigAci: no group", [&] { return addSieConfigAci(flat.entry, nullptr); }, 144},
    };
    for (const auto& c : codes) {
        EXPECT_EQ(c.call(), c.result) << c.name;
    }
    // The row without a URL did pass &out, so this shows that the refused call left no session
    // behind.
    EXPECT_EQ(out, nullptr);
    // These functions return different pointer types; const void* lets one table hold them all,
    // since each converts to it.
    const struct {
        const char* name;
        std::function<const void*()> call;
    } nulls[] = {
        {"ldapSessionBoundDN", [] { return ldapSessionBoundDN(nullptr); }},
        {"ldapSessionServerVersion", [] { return ldapSessionServerVersion(nullptr); }},
        {"createLdapEntry", [] { return createLdapEntry(nullptr); }},
        {"ldapEntryDN", [] { return ldapEntryDN(nullptr); }},
        {"ldapEntryAttributeNames", [] { return ldapEntryAttributeNames(nullptr); }},
        {"ldapEntryGetValues: no name", [&] { return ldapEntryGetValues(flat.entry, nullptr); }},
        {"firstAdminDomain: no url", [] { return firstAdminDomain(nullptr, nullptr, nullptr); }},
    };
    for (const auto& c : nulls) {
        EXPECT_EQ(c.call(), nullptr) << c.name;
    }
    // Guards of functions without a result: nothing may happen.
    ldapEntrySetValue(flat.entry, "cn", nullptr);
    ldapEntryAddValue(flat.entry, nullptr, "x");
    ldapEntryAddValues(flat.entry, "cn", nullptr);
    ldapEntryFreeList(flat.entry, nullptr);
    destroyLdapEntry(nullptr);
    destroyLdapSession(nullptr);
    // The entry never received a complete name and value, so a null name list shows that none of
    // the calls above stored half of a pair.
    EXPECT_EQ(ldapEntryAttributeNames(flat.entry), nullptr);
}

TEST(FlatDirectory, PassesArgumentsAndResultsThrough) {
    // Declared before the subtree because the subtree keeps a reference to it; locals are
    // destroyed in reverse order, so the server view is still there when the subtree goes.
    dirtest::ServerView server;
    dirtest::TestSubtree subtree(server, facts().configSuffix, "Flat", {{"description", "flat"}});
    LdapSession* session = nullptr;
    ASSERT_EQ(createLdapSession(&session, facts().url.c_str(), facts().rootDn.c_str(), facts().rootPassword.c_str(),
                                nullptr, nullptr),
              0);
    EXPECT_STRCASEEQ(ldapSessionBoundDN(session), facts().rootDn.c_str());
    EXPECT_NE(ldapSessionServerVersion(session), nullptr);
    FlatEntry flat(session);

    // The description given to the subtree is what this filter looks for, and 2 is the LDAP
    // subtree scope, so the search may start at the suffix above it.
    ASSERT_EQ(ldapEntrySearch(flat.entry, "(description=flat)", 2, facts().configSuffix.c_str()), 0);
    EXPECT_STRCASEEQ(ldapEntryDN(flat.entry), subtree.dn().c_str());
    // After a search the entry already stands on the first match, so with a single match the first
    // step forward runs past the end.
    EXPECT_EQ(ldapEntryNext(flat.entry), 153);
    EXPECT_EQ(ldapEntryExists(flat.entry, subtree.dn().c_str()), 1);

    std::vector<std::string> texts;
    for (int i = 0; i < 600; ++i) {
        texts.push_back("value " + std::to_string(i));
    }
    // The pointers refer to the buffers of the strings in texts. They are taken only after texts
    // is complete, because a growing vector may move its strings and leave earlier pointers
    // dangling.
    std::vector<const char*> values;
    for (const std::string& t : texts) {
        values.push_back(t.c_str());
    }
    // The array is passed without a length, so a null pointer has to mark its end.
    values.push_back(nullptr);
    FlatEntry added(session);
    ldapEntryAddValue(added.entry, "objectclass", "vrResourceRef");
    ldapEntrySetValue(added.entry, "cn", "many");
    ldapEntryAddValues(added.entry, "description", values.data());
    std::string dn = subtree.below("cn=many");
    ASSERT_EQ(ldapEntryAdd(added.entry, dn.c_str()), 0);
    // Of the 600 values passed in, the flat call is expected to keep 500, whereas
    // LdapEntry::addValues keeps all of its 600.
    EXPECT_EQ(server.read(dn)["description"].size(), 500u);
    // Codes from the server come through as the plain LDAP result, here 68, beside the interface's
    // own codes such as 144 and 153.
    EXPECT_EQ(ldapEntryAdd(added.entry, dn.c_str()), LDAP_ALREADY_EXISTS);

    // The name list and the value list are both the caller's to release, each through its own
    // function.
    char** names = ldapEntryAttributeNames(added.entry);
    ASSERT_NE(names, nullptr);
    ldapEntryFreeList(added.entry, names);
    char** cn = ldapEntryGetValues(added.entry, "cn");
    ASSERT_NE(cn, nullptr);
    EXPECT_STREQ(cn[0], "many");
    ldapEntryFreeValues(added.entry, cn);

    EXPECT_EQ(checkAdminDomain(session, "NoSuchDomain"), 153);
    EXPECT_EQ(testWriteAccess(session, subtree.dn().c_str()), 0);
    EXPECT_EQ(ldapDeleteEntry(session, dn.c_str()), 0);
    EXPECT_EQ(ldapDeleteEntry(session, dn.c_str()), LDAP_NO_SUCH_OBJECT);
    // The C helper opens its session without a user, so this read depends on the subtree being
    // readable by anyone. The same call after the tree delete must turn from 0 to 153.
    EXPECT_EQ(readEntryFromC(facts().url.c_str(), subtree.dn().c_str()), 0);
    EXPECT_EQ(ldapDeleteTree(session, subtree.dn().c_str()), 0);
    EXPECT_EQ(readEntryFromC(facts().url.c_str(), subtree.dn().c_str()), 153);
    destroyLdapSession(session);
}

TEST(FlatDirectory, SessionsThatCannotOpenAreNotHandedOut) {
    std::string noPort = "ldap://127.0.0.1/" + facts().configSuffix;
    // The pointer starts with a non-null value that is no session and is never followed, so the
    // null checked below can only come from the call having cleared it.
    LdapSession* session = reinterpret_cast<LdapSession*>(&noPort);
    EXPECT_EQ(createLdapSession(&session, noPort.c_str(), nullptr, nullptr, nullptr, nullptr), 145);
    EXPECT_EQ(session, nullptr);
    EXPECT_EQ(readEntryFromC(noPort.c_str(), "o=x"), 145);
    // The URL is usable here and only the password is wrong, so the code differs from the 145 of a
    // URL without a port.
    EXPECT_EQ(verifyLdapUser(facts().url.c_str(), facts().rootDn.c_str(), "wrong"), 146);
}

}  // namespace
