#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "directory/config_tree_domains.h"
#include "directory/ldap_dn.h"
#include "directory_server.h"
#include "foundation/library_memory.h"

namespace {

using dirtest::facts;
using dirtest::ServerView;

/// A text of the library, freed at the end.
struct LibraryText {
    ~LibraryText() { freeString(text); }
    char* text;
};

TEST(FirstAdminDomain, GivesTheDecodedOuValueOfADomainBelowTheRoot) {
    ServerView server;
    // The comma in the value must not cut the name short.
    std::string name = dirtest::uniqueName("Sales, East");
    std::string dn = makeRdn("ou", name) + "," + facts().configSuffix;
    ASSERT_EQ(server.add(dn, {{"objectClass", "vrAdminDomain"}, {"ou", name}, {"aci", dirtest::kAnonymousReadAci}}),
              0);

    for (const char* user : {facts().rootDn.c_str(), static_cast<const char*>(nullptr)}) {
        const char* password = user ? facts().rootPassword.c_str() : nullptr;
        LibraryText first{firstAdminDomain(facts().url.c_str(), user, password)};
        ASSERT_NE(first.text, nullptr);
        // Whichever domain the server lists first, its value names it again.
        std::string found = makeRdn("ou", first.text) + "," + facts().configSuffix;
        EXPECT_FALSE(server.read(found).empty()) << found;
    }
    server.removeTree(dn);
}

TEST(FirstAdminDomain, GivesNullWhenTheDirectoryCannotBeRead) {
    EXPECT_EQ(firstAdminDomain(nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(firstAdminDomain(facts().url.c_str(), facts().rootDn.c_str(), "wrong password"), nullptr);
    std::string noPort = "ldap://127.0.0.1/" + facts().configSuffix;
    EXPECT_EQ(firstAdminDomain(noPort.c_str(), nullptr, nullptr), nullptr);
}

}  // namespace
