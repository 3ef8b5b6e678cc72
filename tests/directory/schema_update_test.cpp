/*
 * Runs schema files through addSchema and updateSchema against a directory server and checks the
 * return code, the definitions the server holds afterwards and the setup log. GoogleTest builds a
 * new fixture for each test, which binds a session as root and opens a log in its own temporary
 * directory. A test writes a schema file, passes its path to the call, then reads the server back
 * through a new SchemaUpdater.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "directory/ldap_session.h"
#include "directory/schema_definition.h"
#include "directory/schema_updater.h"
#include "directory_server.h"
#include "foundation/install_log.h"
#include "support/file_text.h"
#include "support/temp_dir.h"

namespace {

using dirtest::facts;

class SchemaUpdateTest : public ::testing::Test {
protected:
    SchemaUpdateTest() {
        LdapStatus status;
        session = std::make_unique<LdapSession>(&status, facts().url.c_str(), facts().rootDn.c_str(),
                                                facts().rootPassword.c_str(), nullptr, nullptr);
        EXPECT_EQ(status.code, 0);
        EXPECT_EQ(setupOpenLog(dir.file("setup.log").c_str()), 1);
    }

    std::string schemaFile(const std::string& text) {
        // One path serves all calls, so a second text overwrites the first; load one file before
        // writing the next.
        std::string path = dir.file("schema.conf");
        EXPECT_TRUE(testsupport::writeFile(path, text));
        return path;
    }

    /// The server's definition now, "" when it has none.
    std::string onServer(const char* kind, const std::string& name) {
        // A new reader loads the schema on each call, so changes made since the last call show up.
        // The text is copied into the result before the reader is destroyed.
        SchemaUpdater reader(session.get());
        EXPECT_EQ(reader.loadServerSchema(), 0);
        const char* definition = reader.serverDefinition(kind, name.c_str());
        return definition ? definition : "";
    }

    std::string log() { return testsupport::readFile(dir.file("setup.log")); }

    testsupport::TempDir dir;
    std::unique_ptr<LdapSession> session;
    std::string attribute = dirtest::uniqueName("vrSchemaAttr");
    std::string objectClass = dirtest::uniqueName("vrSchemaClass");
};

TEST_F(SchemaUpdateTest, AddsDefinitionsAndReplacesAUserDefinedOne) {
    std::string first = schemaFile("attribute " + attribute + " " + attribute + "-oid cis\n\nobjectclass " +
                                   objectClass + "\n    superior top\n    allows cn\n");
    EXPECT_EQ(addSchema(session.get(), first.c_str()), 0);
    std::string added = onServer(SCHEMA_ATTRIBUTE_TYPES, attribute);
    EXPECT_NE(added.find("NAME '" + attribute + "'"), std::string::npos) << added;
    EXPECT_NE(added.find("X-ORIGIN 'user defined'"), std::string::npos) << added;
    EXPECT_EQ(added.find("SINGLE-VALUE"), std::string::npos) << added;
    EXPECT_NE(onServer(SCHEMA_OBJECT_CLASSES, objectClass).find("MAY cn"), std::string::npos);

    std::string second = schemaFile("attribute " + attribute + " " + attribute + "-oid cis single\n");
    EXPECT_EQ(updateSchema(session.get(), second.c_str()), 0);
    std::string replaced = onServer(SCHEMA_ATTRIBUTE_TYPES, attribute);
    EXPECT_NE(replaced.find("SINGLE-VALUE"), std::string::npos) << replaced;
    EXPECT_EQ(log().find("[schema]"), std::string::npos) << log();

}

TEST_F(SchemaUpdateTest, ARefusedDefinitionIsLoggedAndTheFileGoesOn) {
    // The bad definition stands first: the second attribute can reach the server only if the
    // updater carries on past the refusal.
    std::string path = schemaFile("attribute " + attribute + "Bad " + attribute + "Bad-oid nosuchsyntax\n" +
                                  "attribute " + attribute + " 1.3.6.1.4.1.32473.99.1 cis\n");
    // The server answers a syntax it does not know with 21 or 17 (undefined attribute type).
    EXPECT_EQ(updateSchema(session.get(), path.c_str()), 0);
    // A refusal leaves the return value at 0, so the log is where it shows. The whole definition
    // is written there, with the unknown syntax word unchanged.
    EXPECT_NE(log().find("[schema] Fatal writing new attributetypes: attributetypes,( " + attribute +
                         "Bad-oid NAME '" + attribute + "Bad' SYNTAX nosuchsyntax )\n"),
              std::string::npos)
        << log();
    EXPECT_EQ(onServer(SCHEMA_ATTRIBUTE_TYPES, attribute + "Bad"), "");
    EXPECT_NE(onServer(SCHEMA_ATTRIBUTE_TYPES, attribute), "");
}

TEST_F(SchemaUpdateTest, AParseErrorIsAFailureAfterTheDefinitionsBeforeIt) {
    std::string path = schemaFile("attribute " + attribute + " " + attribute + "-oid ces\nattribute broken\n");
    // The parser's message goes to standard output, so the capture has to begin before the call.
    testing::internal::CaptureStdout();
    EXPECT_EQ(updateSchema(session.get(), path.c_str()), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Parsing error on line: attribute broken\n");
    EXPECT_NE(onServer(SCHEMA_ATTRIBUTE_TYPES, attribute), "");
}

TEST_F(SchemaUpdateTest, MissingArgumentsAndUnreadableFiles) {
    EXPECT_EQ(updateSchema(nullptr, "x"), 144);
    EXPECT_EQ(updateSchema(session.get(), nullptr), 144);
    EXPECT_EQ(addSchema(session.get(), dir.file("missing").c_str()), 1);
    // Nothing is expected to listen on port 1, so the session object exists without a connection.
    // That has its own code, 151, apart from the 1 for an unreadable or malformed file.
    LdapStatus status;
    LdapSession closed(&status, "ldap://127.0.0.1:1/", nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(updateSchema(&closed, schemaFile("attribute a 1.2 cis\n").c_str()), 151);
}

TEST_F(SchemaUpdateTest, ServerDefinitionsAreKeyedByEachOfTheirNames) {
    SchemaUpdater reader(session.get());
    ASSERT_EQ(reader.loadServerSchema(), 0);
    ASSERT_NE(reader.serverDefinition(SCHEMA_ATTRIBUTE_TYPES, "SURNAME"), nullptr);
    // EXPECT_STREQ takes two null pointers as equal, so the non-null check above is what gives
    // this comparison weight.
    EXPECT_STREQ(reader.serverDefinition(SCHEMA_ATTRIBUTE_TYPES, "sn"),
                 reader.serverDefinition(SCHEMA_ATTRIBUTE_TYPES, "surname"));
    EXPECT_NE(reader.serverDefinition(SCHEMA_OBJECT_CLASSES, "vrApplication"), nullptr);
    // A kind other than attribute types and object classes: the lookup gives null even for a
    // standard rule name, and the update below returns 1.
    EXPECT_EQ(reader.serverDefinition("matchingrules", "caseIgnoreMatch"), nullptr);
    EXPECT_EQ(reader.updateDefinition("matchingrules", "x", "( 1.2 NAME 'x' )", 1), 1);
}

}  // namespace
