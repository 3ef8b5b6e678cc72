/*
 * These tests run a product's post-install step against a live directory server and check which
 * schema and LDIF files reach it. The fixture collects the server's address, its credentials and a
 * fresh administration domain in one set of answers, which runPostInstall hands to the product
 * together with the package paths. Tests write component files first, run the step, then query the
 * server for entries below the domain. The result code and the entries found together show where
 * the step stopped.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "component_program_fixture.h"
#include "directory/ldap_session.h"
#include "directory/schema_definition.h"
#include "directory/schema_updater.h"
#include "directory_server.h"
#include "foundation/install_info.h"
#include "foundation/install_log.h"
#include "installcore/product.h"
#include "package_fixture.h"

namespace {

using dirtest::facts;
using dirtest::ServerView;
using dirtest::TestSubtree;

class ComponentUpdatesTest : public ::testing::Test {
protected:
    // Member initialisers run before this body, so the domain subtree already exists on the server
    // when its name is stored as an answer.
    ComponentUpdatesTest() {
        answers.setValue("ConfigDirectoryLdapURL", (facts().url + "/" + facts().configSuffix).c_str());
        answers.setValue("ConfigDirectoryAdminID", facts().rootDn.c_str());
        answers.setValue("ConfigDirectoryAdminPwd", facts().rootPassword.c_str());
        // The administration domain "ou=<name>, o=VelmoraRoot" is the test's subtree.
        answers.setValue("AdminDomain", domain.name().c_str());
        EXPECT_EQ(setupOpenLog(layout.file("setup.log").c_str()), 1);
    }

    // The DN holds just the cn, without the domain. A record is therefore found by inDomain only
    // if the import places it below the administration domain: "cn=one" has to end up as
    // domain.below("cn=one").
    void writeLdif(const std::string& name, const std::string& cn) {
        testsupport::writeFile(layout.component() + "/" + name,
                               "dn: cn=" + cn + "\nobjectClass: vrApplication\ncn: " + cn + "\n");
    }

    int runPostInstall(Product& product) {
        return product.runPostInstall(layout.root().c_str(), layout.package().c_str(), layout.cache().c_str(),
                                      &answers);
    }

    bool inDomain(const std::string& cn) { return server.exists(domain.below("cn=" + cn)); }

    programs::Layout layout;
    InstallInfo answers;
    ServerView server;
    // Built from server, so it must stay declared after it; members are destroyed in reverse
    // order, which keeps the connection alive until the subtree is gone.
    TestSubtree domain{server, facts().configSuffix, "domain"};
};

TEST_F(ComponentUpdatesTest, SchemaAndLdifFollowASuccessfulPostInstall) {
    std::string attribute = dirtest::uniqueName("vrComponentAttr");
    // This file names an unknown syntax and comes first in the list. The result of 0 and the
    // attribute from second.schema show that a rejected schema file neither stops the later ones
    // nor fails the step.
    testsupport::writeFile(layout.component() + "/first.schema", "attribute broken broken-oid nosuchsyntax\n");
    testsupport::writeFile(layout.component() + "/second.schema",
                           "attribute " + attribute + " " + attribute + "-oid cis\n");
    writeLdif("one.ldif", "one");
    writeLdif("two.ldif", "two");
    layout.writeRecorder(layout.root() + "/bin/post.sh");
    auto product = fixture::product({{"PostInstall", "bin/post.sh"}, {"SourcePath", "comp"},
                                     {"UpdateSchema", "first.schema, second.schema"},
                                     {"UpdateLdif", "one.ldif, two.ldif"}});

    EXPECT_EQ(runPostInstall(*product), 0);
    EXPECT_TRUE(inDomain("one"));
    EXPECT_TRUE(inDomain("two"));
    // A session of the test's own reads the schema back, so the check rests on what the server
    // holds and not on anything the product kept in memory.
    LdapStatus status;
    LdapSession session(&status, facts().url.c_str(), facts().rootDn.c_str(), facts().rootPassword.c_str(), nullptr,
                        nullptr);
    SchemaUpdater schema(&session);
    ASSERT_EQ(schema.loadServerSchema(), 0);
    EXPECT_NE(schema.serverDefinition(SCHEMA_ATTRIBUTE_TYPES, attribute.c_str()), nullptr);
    EXPECT_NE(testsupport::readFile(layout.file("setup.log")).find("writing new attributetypes"), std::string::npos);
}

TEST_F(ComponentUpdatesTest, AFailedPostInstallUpdatesNothing) {
    writeLdif("one.ldif", "one");
    // Two non-zero exit codes and a death by signal must count as failure alike. The LDIF file is
    // the same one that imports in the test above, so its absence comes from the failed program.
    for (const char* lastLine : {"exit 1", "exit 7", "kill -TERM $$"}) {
        layout.writeRecorder(layout.root() + "/bin/post.sh", lastLine);
        auto product = fixture::product({{"PostInstall", "bin/post.sh"}, {"SourcePath", "comp"},
                                         {"UpdateLdif", "one.ldif"}});
        EXPECT_NE(runPostInstall(*product), 0) << lastLine;
        EXPECT_FALSE(inDomain("one")) << lastLine;
    }
}

TEST_F(ComponentUpdatesTest, WithoutAProgramTheLdifFilesAreImportedUpToTheFirstFailure) {
    writeLdif("one.ldif", "one");
    testsupport::writeFile(layout.component() + "/bad.ldif", "dn: cn=x, ou=missing\nobjectClass: vrApplication\n");
    writeLdif("three.ldif", "three");
    auto product = fixture::product({{"SourcePath", "comp"}, {"UpdateLdif", "one.ldif, bad.ldif, three.ldif"}});

    // The second record's parent ou=missing does not exist, and 32 is LDAP's noSuchObject result,
    // passed on unchanged. The entry imported before it stays; the third file is not tried.
    EXPECT_EQ(runPostInstall(*product), 32);
    EXPECT_TRUE(inDomain("one"));
    EXPECT_FALSE(inDomain("three"));
}

// A domain whose name holds characters that DNs escape passes the domain checks in its
// escaped form; the LDIF records land below that same entry.
TEST_F(ComponentUpdatesTest, LdifRecordsLandInADomainWhoseNameNeedsEscaping) {
    writeLdif("one.ldif", "one");
    auto product = fixture::product({{"SourcePath", "comp"}, {"UpdateLdif", "one.ldif"}});
    // Each round makes a new subtree and overwrites the AdminDomain answer, so one product and one
    // LDIF file serve both names and cn=one is added under a different parent each time.
    for (const char* prefix : {"Sales+EU", "R&D; \"EU\" <x>"}) {
        TestSubtree special{server, facts().configSuffix, prefix};
        answers.setValue("AdminDomain", special.name().c_str());
        EXPECT_EQ(runPostInstall(*product), 0) << prefix;
        EXPECT_TRUE(server.exists(special.below("cn=one"))) << prefix;
    }
}

}  // namespace
