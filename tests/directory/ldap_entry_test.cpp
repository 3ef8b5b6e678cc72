/*
 * Exercises LdapEntry, which holds a local set of attributes and moves it to and from the
 * directory. The first tests use no session and check only the local set. The EntryTest cases then
 * run searches, adds, merges, replaces, renames and deletes on a test server, usually preparing
 * entries and checking the outcome through ServerView so that LdapEntry is not its own witness.
 * The last test runs the operations on a session that never opened and on none at all.
 */
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "directory/ldap_entry.h"
#include "directory/ldap_session.h"
#include "directory_server.h"
#include "foundation/install_info.h"
#include "support/temp_dir.h"

namespace {

using dirtest::Attributes;
using dirtest::facts;
using dirtest::ServerView;
using dirtest::TestSubtree;

// Returns a copy, so the result stays valid when the entry changes later. A missing attribute
// gives an empty list, which lets callers compare without a null check.
std::vector<std::string> valuesOf(const LdapEntry& entry, const char* name) {
    const LdapAttributeTable::Attribute* attribute = entry.attributes().find(name);
    return attribute ? attribute->values : std::vector<std::string>();
}

// A name may occur more than once to give it several values. Values pass as C strings and so end
// at the first NUL byte; binary values need the string_view form of addValue.
void addLocal(LdapEntry& entry, const Attributes& attributes) {
    for (const auto& [name, value] : attributes) {
        entry.addValue(name.c_str(), value.c_str());
    }
}

// Attribute names match without regard to case, but values are kept apart by case: "Value" and
// "value" both stay, and the third add is dropped as an exact duplicate.
TEST(LocalAttributes, KeepByteStringsAndEveryDistinctValue) {
    LdapEntry entry(nullptr);
    entry.addValue("description", "Value");
    entry.addValue("Description", "value");
    entry.addValue("DESCRIPTION", "Value");
    entry.addValue("jpegPhoto", std::string_view("a\0b", 3));
    EXPECT_EQ(valuesOf(entry, "description"), (std::vector<std::string>{"Value", "value"}));
    EXPECT_EQ(valuesOf(entry, "jpegphoto"), std::vector<std::string>{std::string("a\0b", 3)});
    // Looking up a value ignores case, unlike storing one, so "VALUE" is found although only
    // "Value" and "value" are held.
    EXPECT_EQ(entry.hasValue("description", "VALUE"), 1);
    EXPECT_EQ(entry.hasValue("description", "other"), 0);

    // The result is a copy of the first value that the caller must free.
    char* first = entry.getValue("DESCRIPTION");
    EXPECT_STREQ(first, "Value");
    std::free(first);
    char** names = entry.attributeNames();
    ASSERT_NE(names, nullptr);
    // Names come back in the order they were first added and in their first spelling, so
    // "Description" and "DESCRIPTION" leave no trace.
    EXPECT_STREQ(names[0], "description");
    EXPECT_STREQ(names[1], "jpegPhoto");
    EXPECT_EQ(names[2], nullptr);
    LdapEntry::freeList(names);

    entry.setValue("description", "only");
    EXPECT_EQ(valuesOf(entry, "description"), std::vector<std::string>{"only"});
    // Setting a null value removes the attribute rather than leaving it with no values.
    entry.setValue("description", nullptr);
    EXPECT_EQ(entry.attributes().find("description"), nullptr);
    entry.removeAttribute("JPEGPHOTO");
    EXPECT_TRUE(entry.attributes().empty());
    // With nothing to list, the getters return null and not an empty array, so callers must check
    // before reading the first element.
    EXPECT_EQ(entry.attributeNames(), nullptr);
    EXPECT_EQ(entry.getValue("description"), nullptr);
    EXPECT_EQ(entry.getValues("description"), nullptr);
}

TEST(LocalAttributes, AddValuesTakesTheWholeArray) {
    std::vector<std::string> texts;
    for (int i = 0; i < 600; ++i) {
        texts.push_back("value " + std::to_string(i));
    }
    std::vector<const char*> values;
    for (const std::string& text : texts) {
        values.push_back(text.c_str());
    }
    values.push_back(nullptr);
    LdapEntry entry(nullptr);
    entry.addValues("description", values.data());
    EXPECT_EQ(valuesOf(entry, "description").size(), 600u);
    char** copies = entry.getValues("description");
    ASSERT_NE(copies, nullptr);
    // The 600 copies fill indexes 0 to 599, and the terminating null follows at 600.
    EXPECT_STREQ(copies[599], "value 599");
    EXPECT_EQ(copies[600], nullptr);
    LdapEntry::freeValues(copies);

    // An array that starts with its terminator holds no values and must not create an empty
    // "title"; a null name or null array is ignored in the same way.
    const char* none[] = {nullptr};
    entry.addValues("title", none);
    entry.addValues(nullptr, values.data());
    entry.addValues("title", nullptr);
    EXPECT_EQ(entry.attributes().find("title"), nullptr);
}

// Gives each test its own subtree and two sessions: one bound as the root DN, which may write, and
// an anonymous one, which can read but is refused writes.
class EntryTest : public ::testing::Test {
protected:
    EntryTest() {
        // A constructor cannot return a code, so the session reports through this status, which is
        // used again for the second session.
        LdapStatus status;
        session = std::make_unique<LdapSession>(&status, facts().url.c_str(), facts().rootDn.c_str(),
                                                facts().rootPassword.c_str(), nullptr, nullptr);
        // An ASSERT_ would have to return from the function, which does not work in a constructor,
        // so failures are recorded with EXPECT_ instead.
        EXPECT_EQ(status.code, 0);
        anonymous = std::make_unique<LdapSession>(&status, facts().url.c_str(), nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(status.code, 0);
    }

    // Creates the entry through ServerView, so the setup does not rely on LdapEntry. Pairs in more
    // are appended and may repeat a name to give it several values.
    std::string addPerson(const std::string& cn, const Attributes& more = {}) {
        std::string dn = tree.below("cn=" + cn);
        Attributes attributes{{"objectClass", "inetOrgPerson"}, {"cn", cn}, {"sn", "Person"}};
        attributes.insert(attributes.end(), more.begin(), more.end());
        EXPECT_EQ(server.add(dn, attributes), 0) << dn;
        return dn;
    }

    // Order matters: tree is built with server and keeps a reference to it, so server must be
    // constructed first and destroyed last.
    ServerView server;
    TestSubtree tree{server, facts().userSuffix, "entries"};
    std::unique_ptr<LdapSession> session;
    std::unique_ptr<LdapSession> anonymous;
};

TEST_F(EntryTest, AddsAndReadsBackBinaryValuesCaseVariantsAndManyValues) {
    std::string dn = tree.below("cn=binary");
    LdapEntry entry(session.get());
    entry.addValue("objectclass", "inetOrgPerson");
    entry.addValue("cn", "binary");
    entry.addValue("sn", "Person");
    entry.addValue("jpegPhoto", std::string_view("a\0b", 3));
    // The two photos differ only in letter case, yet both must be stored, because binary values
    // are compared byte by byte.
    entry.addValue("jpegPhoto", std::string_view("A\0B", 3));
    for (int i = 0; i < 600; ++i) {
        entry.addValue("description", ("value " + std::to_string(i)).c_str());
    }
    LdapStatus status = entry.add(dn.c_str());
    ASSERT_EQ(status.code, 0) << status.message.data();
    // A successful add also moves the entry to the new DN, with a result count of 1 as if it had
    // been read.
    EXPECT_STREQ(entry.dn(), dn.c_str());
    EXPECT_EQ(entry.resultCount(), 1);

    dirtest::EntryValues stored = server.read(dn);
    EXPECT_EQ(stored["jpegphoto"], (std::vector<std::string>{std::string("a\0b", 3), std::string("A\0B", 3)}));
    EXPECT_EQ(stored["description"].size(), 600u);
    // The local attributes never named "top", so it must reach the stored entry without the
    // caller's help.
    EXPECT_NE(std::find(stored["objectclass"].begin(), stored["objectclass"].end(), "top"),
              stored["objectclass"].end());

    // A second entry starts with no attributes, so what it holds afterwards must have come from
    // the server.
    LdapEntry read(session.get());
    ASSERT_EQ(read.retrieve(dn.c_str()).code, 0);
    EXPECT_EQ(valuesOf(read, "jpegPhoto"), stored["jpegphoto"]);
    EXPECT_EQ(valuesOf(read, "description").size(), 600u);
}

// An add with nothing to store is answered with its own code before any request goes out, and the
// server must have no trace of the entry.
TEST_F(EntryTest, AddWithoutAttributesSendsNothing) {
    std::string dn = tree.below("cn=empty");
    LdapEntry entry(session.get());
    EXPECT_EQ(entry.add(dn.c_str()).code, DIRECTORY_NO_ATTRIBUTES);
    EXPECT_FALSE(server.exists(dn));
}

TEST_F(EntryTest, SearchesWithACursor) {
    addPerson("first");
    addPerson("second");
    LdapEntry entry(session.get());
    ASSERT_EQ(entry.search("(objectclass=inetOrgPerson)", LDAP_SCOPE_ONELEVEL, tree.dn().c_str()).code, 0);
    EXPECT_EQ(entry.resultCount(), 2);
    // The search already stands on the first match, so its values are read before next() is
    // called. The server promises no order, hence the sort before comparing.
    std::vector<std::string> cns = valuesOf(entry, "cn");
    EXPECT_EQ(entry.next().code, 0);
    cns.push_back(valuesOf(entry, "cn").at(0));
    EXPECT_EQ(entry.next().code, DIRECTORY_NOT_FOUND);
    std::sort(cns.begin(), cns.end());
    EXPECT_EQ(cns, (std::vector<std::string>{"first", "second"}));

    ASSERT_EQ(entry.search("(cn=first)", LDAP_SCOPE_SUBTREE, tree.dn().c_str()).code, 0);
    EXPECT_EQ(entry.resultCount(), 1);
    EXPECT_EQ(entry.next().code, DIRECTORY_NOT_FOUND);
    // No match is reported as DIRECTORY_NOT_FOUND, not as success with a count of 0, and
    // retrieving a missing DN gives the same code. The cursor is then at its end too.
    EXPECT_EQ(entry.search("(cn=nobody)", LDAP_SCOPE_SUBTREE, tree.dn().c_str()).code, DIRECTORY_NOT_FOUND);
    EXPECT_EQ(entry.retrieve(tree.below("cn=nobody").c_str()).code, DIRECTORY_NOT_FOUND);
    EXPECT_EQ(entry.next().code, DIRECTORY_NOT_FOUND);

    EXPECT_EQ(entry.exists(tree.below("CN=First").c_str()), 1);
    // After exists() the entry carries the DN as the server spells it, "cn=first", not the
    // "CN=First" that was asked for.
    EXPECT_STREQ(entry.dn(), tree.below("cn=first").c_str());
    EXPECT_EQ(entry.exists(tree.below("cn=nobody").c_str()), 0);
}

TEST_F(EntryTest, MergeAddsValuesAndDeletesOnlyMarkedAttributes) {
    std::string dn = addPerson("merged", {{"description", "one"}, {"mail", "a@example.com"}, {"title", "kept"}});
    LdapEntry entry(session.get());
    entry.addValue("description", "two");
    // "one" is already stored, so only "two" may be sent; adding an existing value would make the
    // server refuse the whole modify.
    entry.addValue("description", "one");
    entry.addValue("telephoneNumber", "123");
    // The stored entry has mail but no roomNumber. The first must go, and the second must not make
    // the modify fail, although LDAP refuses to delete an attribute that is not there.
    entry.addValue("mail", "");
    entry.addValue("roomNumber", "");
    LdapStatus status = entry.modify(dn.c_str());
    ASSERT_EQ(status.code, 0) << status.message.data();
    EXPECT_EQ(entry.resultCount(), 1);

    dirtest::EntryValues stored = server.read(dn);
    std::sort(stored["description"].begin(), stored["description"].end());
    EXPECT_EQ(stored["description"], (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(stored["telephonenumber"], std::vector<std::string>{"123"});
    EXPECT_EQ(stored.count("mail"), 0u);
    EXPECT_EQ(stored.count("roomnumber"), 0u);
    // An attribute the local set does not name is left alone by modify; replace would remove it.
    EXPECT_EQ(stored["title"], std::vector<std::string>{"kept"});

    EXPECT_EQ(entry.modify(tree.below("cn=nobody").c_str()).code, DIRECTORY_NOT_FOUND);
}

TEST_F(EntryTest, ReplaceMakesTheEntryHoldExactlyTheLocalAttributes) {
    std::string dn = addPerson("replaced", {{"description", "old"}, {"telephoneNumber", "123"}});
    LdapEntry entry(session.get());
    // The classes above inetOrgPerson are listed too, because replace works towards exactly the
    // local values and would otherwise treat them as surplus.
    entry.addValue("objectClass", "inetOrgPerson");
    entry.addValue("objectClass", "organizationalPerson");
    entry.addValue("objectClass", "person");
    entry.addValue("sn", "Person");
    entry.addValue("description", "new");
    entry.addValue("title", "added");
    LdapStatus status = entry.replace(dn.c_str());
    ASSERT_EQ(status.code, 0) << status.message.data();

    dirtest::EntryValues stored = server.read(dn);
    EXPECT_EQ(stored["description"], std::vector<std::string>{"new"});
    EXPECT_EQ(stored["title"], std::vector<std::string>{"added"});
    // cn was not among the local attributes, but it names the entry in its DN and the server would
    // not let it go, so replace keeps it and also adds it to the local set. telephoneNumber has no
    // such role and is deleted.
    EXPECT_EQ(stored["cn"], std::vector<std::string>{"replaced"});
    EXPECT_EQ(stored.count("telephonenumber"), 0u);
    EXPECT_EQ(valuesOf(entry, "cn"), std::vector<std::string>{"replaced"});
    EXPECT_EQ(entry.replace(tree.below("cn=nobody").c_str()).code, DIRECTORY_NOT_FOUND);
}

// The server takes values that differ only in case for one value and refuses a
// second one with 20 (value exists); a secret's case still counts.
TEST_F(EntryTest, ValuesThatDifferOnlyInCaseAreOneValueToTheServer) {
    std::string merged = addPerson("merge-case", {{"description", "one"}});
    LdapEntry modify(session.get());
    // Against the stored "one", "ONE" is nothing new, and "two" repeats "Two", so a single value
    // is sent. The server ends with "Two" and "one", while the local set keeps its three
    // spellings.
    modify.addValue("description", "ONE");
    modify.addValue("description", "Two");
    modify.addValue("description", "two");
    LdapStatus status = modify.modify(merged.c_str());
    ASSERT_EQ(status.code, 0) << status.message.data();
    std::vector<std::string> stored = server.read(merged)["description"];
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(stored, (std::vector<std::string>{"Two", "one"}));
    EXPECT_EQ(valuesOf(modify, "description"), (std::vector<std::string>{"ONE", "Two", "two"}));

    std::string added = tree.below("cn=add-case");
    LdapEntry add(session.get());
    // "Top" is given in another case, so the class must not be sent a second time as "top"; the
    // server would take the two for a duplicate.
    addLocal(add, {{"objectClass", "Top"}, {"objectClass", "inetOrgPerson"}, {"cn", "add-case"}, {"sn", "Person"}});
    status = add.add(added.c_str());
    ASSERT_EQ(status.code, 0) << status.message.data();
    EXPECT_TRUE(server.exists(added));

    std::string replaced = addPerson("probe3");
    LdapEntry replace(session.get());
    addLocal(replace, {{"objectClass", "inetOrgPerson"}, {"objectClass", "organizationalPerson"},
                       {"objectClass", "person"}, {"cn", "PROBE3"}, {"sn", "PERSON"}});
    status = replace.replace(replaced.c_str());
    ASSERT_EQ(status.code, 0) << status.message.data();
    // "PROBE3" equals the stored "probe3" for the server, so replace treats it as unchanged and
    // the old spelling stays.
    EXPECT_EQ(server.read(replaced)["cn"], std::vector<std::string>{"probe3"});

    std::string info = tree.below("cn=secret-case");
    ASSERT_EQ(server.add(info, {{"objectClass", "vrDirectoryInfo"}, {"cn", "secret-case"}, {"vrBindPassword", "Secret"}}),
              0);
    LdapEntry secret(session.get());
    secret.addValue("objectClass", "vrDirectoryInfo");
    // For this attribute "secret" and "Secret" are different values. Ignoring case here would
    // report success and leave the old password in place.
    secret.addValue("vrBindPassword", "secret");
    status = secret.replace(info.c_str());
    ASSERT_EQ(status.code, 0) << status.message.data();
    EXPECT_EQ(server.read(info)["vrbindpassword"], std::vector<std::string>{"secret"});
}

// An anonymous session may read but not write: writes that change nothing succeed
// only because nothing is sent.
TEST_F(EntryTest, WritesSendOnlyWhatChanged) {
    std::string dn = addPerson("unchanged", {{"description", "same"}});
    LdapEntry entry(anonymous.get());
    // Retrieving fills the local set with the stored values, so the replace and modify that follow
    // find no difference.
    ASSERT_EQ(entry.retrieve(dn.c_str()).code, 0);
    EXPECT_EQ(entry.replace(dn.c_str()).code, 0);
    EXPECT_EQ(entry.modify(dn.c_str()).code, 0);
    // The local set now holds "same" and "different", so there is something to send. The refused
    // modify leaves the local values as they are, and the replace after it is refused for the same
    // reason.
    entry.addValue("description", "different");
    EXPECT_EQ(entry.modify(dn.c_str()).code, LDAP_INSUFFICIENT_ACCESS);
    EXPECT_EQ(entry.replace(dn.c_str()).code, LDAP_INSUFFICIENT_ACCESS);
    EXPECT_EQ(server.read(dn)["description"], std::vector<std::string>{"same"});
}

TEST_F(EntryTest, RenameKeepsTheParent) {
    std::string dn = addPerson("old name");
    LdapEntry entry(session.get());
    LdapStatus status = entry.rename(dn.c_str(), "cn=new name");
    ASSERT_EQ(status.code, 0) << status.message.data();
    // The new DN is put together from its parts with ", " between them, while the fixture writes
    // "," alone. Both name the same entry, as the lookup below shows.
    EXPECT_EQ(std::string(entry.dn()), "cn=new name, ou=" + tree.name() + ", " + facts().userSuffix);
    EXPECT_TRUE(server.exists(tree.below("cn=new name")));
    EXPECT_FALSE(server.exists(dn));
    // The old name must disappear from cn as well; keeping it would leave two values.
    EXPECT_EQ(server.read(tree.below("cn=new name"))["cn"], std::vector<std::string>{"new name"});
    EXPECT_EQ(entry.rename(dn.c_str(), nullptr).code, DIRECTORY_BAD_ARGUMENT);
}

TEST_F(EntryTest, RemoveTreeDeletesTheDeepestEntriesFirst) {
    std::string top = tree.below("ou=top");
    // Parents come before children because the server accepts an entry only below an existing one.
    // The depth is uneven: c lies three levels below top, d only one.
    const std::pair<std::string, std::string> units[] = {
        {"top", top}, {"a", "ou=a," + top}, {"b", "ou=b,ou=a," + top}, {"c", "ou=c,ou=b,ou=a," + top}, {"d", "ou=d," + top}};
    for (const auto& [name, dn] : units) {
        ASSERT_EQ(server.add(dn, {{"objectClass", "organizationalUnit"}, {"ou", name}}), 0) << dn;
    }
    LdapEntry entry(session.get());
    // LDAP deletes only entries without children, so c must go before b, b before a, and top after
    // everything else.
    LdapStatus status = entry.removeTree(top.c_str());
    EXPECT_EQ(status.code, 0) << status.message.data();
    for (const auto& unit : units) {
        EXPECT_FALSE(server.exists(unit.second)) << unit.second;
    }
    std::string leaf = addPerson("leaf");
    EXPECT_EQ(entry.removeTree(leaf.c_str()).code, 0);
    EXPECT_FALSE(server.exists(leaf));
    // A missing top entry gives the server's own LDAP_NO_SUCH_OBJECT here, not the
    // DIRECTORY_NOT_FOUND that retrieve, modify and replace report.
    EXPECT_EQ(entry.removeTree(leaf.c_str()).code, LDAP_NO_SUCH_OBJECT);
}

TEST_F(EntryTest, RemoveTreeStopsAtTheFirstRefusedDelete) {
    std::string parent = tree.below("ou=parent");
    ASSERT_EQ(server.add(parent, {{"objectClass", "organizationalUnit"}, {"ou", "parent"}}), 0);
    ASSERT_EQ(server.add("ou=child," + parent, {{"objectClass", "organizationalUnit"}, {"ou", "child"}}), 0);
    // The anonymous session can see both entries but may not delete them. The code of the first
    // refused delete becomes the result, and both entries must still be there.
    LdapEntry entry(anonymous.get());
    EXPECT_EQ(entry.removeTree(parent.c_str()).code, LDAP_INSUFFICIENT_ACCESS);
    EXPECT_TRUE(server.exists("ou=child," + parent));
    EXPECT_TRUE(server.exists(parent));
}

TEST_F(EntryTest, SavesTheLocalAttributesAsAnInfDocument) {
    std::string dn = addPerson("saved", {{"description", "one"}, {"description", "two"}});
    LdapEntry entry(session.get());
    ASSERT_EQ(entry.retrieve(dn.c_str()).code, 0);
    testsupport::TempDir dir;
    std::string file = dir.file("entry.inf");
    ASSERT_EQ(entry.save(file.c_str()), 0);
    // Reading the file back through InstallInfo shows that it is a document that class understands
    // and that both values of description survive as list members.
    InstallInfo saved(file.c_str());
    EXPECT_EQ(saved.listContains("description", "one"), 1);
    EXPECT_EQ(saved.listContains("description", "two"), 1);
    EXPECT_EQ(saved.listContains("cn", "saved"), 1);
}

TEST(EntryWithoutSession, EveryOperationFailsWithoutCrashing) {
    LdapStatus status;
    // The URL lacks its port, so the constructor fails, but the object still exists and must
    // answer each call without a connection.
    LdapSession failed(&status, "ldap://127.0.0.1/o=x", nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(status.code, DIRECTORY_BAD_URL);
    // The cast is needed because the braces must hold elements of one type, and a bare nullptr has
    // a type of its own.
    for (LdapSession* session : {&failed, static_cast<LdapSession*>(nullptr)}) {
        int expected = session ? DIRECTORY_CANNOT_CONNECT : DIRECTORY_BAD_ARGUMENT;
        LdapEntry entry(session);
        // Without an attribute, add would have a reason of its own to fail, and the code would say
        // nothing about the session.
        entry.addValue("cn", "x");
        EXPECT_EQ(entry.search("(cn=x)", LDAP_SCOPE_BASE, "o=x").code, expected);
        EXPECT_EQ(entry.retrieve("o=x").code, expected);
        EXPECT_EQ(entry.next().code, expected);
        // exists() has no way to report an error, so a session that cannot be used looks the same
        // as a missing entry.
        EXPECT_EQ(entry.exists("o=x"), 0);
        EXPECT_EQ(entry.add("cn=x,o=x").code, expected);
        EXPECT_EQ(entry.modify("cn=x,o=x").code, expected);
        EXPECT_EQ(entry.replace("cn=x,o=x").code, expected);
        EXPECT_EQ(entry.rename("cn=x,o=x", "cn=y").code, expected);
        EXPECT_EQ(entry.remove("cn=x,o=x").code, expected);
        EXPECT_EQ(entry.removeTree("cn=x,o=x").code, expected);
    }
    // The connection is checked before the modifications are looked at, so the null list does not
    // change the answer.
    EXPECT_EQ(failed.modify("o=x", nullptr), DIRECTORY_CANNOT_CONNECT);
    EXPECT_EQ(failed.authenticate("cn=x", "secret").code, DIRECTORY_CANNOT_CONNECT);
}

}  // namespace
