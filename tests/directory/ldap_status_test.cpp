/*
 * Checks how result codes become the codes and texts that a caller sees. Codes pass through two
 * steps: fromLibldapCode renumbers the client library's own errors, and mapLdapError folds groups
 * of codes into the directory codes from 144 up. LdapStatus then joins a code with its text.
 */
#include <string>

#include <gtest/gtest.h>
#include <ldap.h>

#include "directory/ldap_status.h"
#include "support/child_process.h"

namespace {

TEST(LdapStatus, MapsResultCodesAsTheScreensReportThem) {
    // Codes from 0x51 to 0x5f end as 151, and 0x60 just past them stays as it is. The directory's
    // own codes, such as 144 and 153, must pass unchanged so that mapping twice does no harm.
    const struct {
        int code;
        int mapped;
    } cases[] = {
        {0, 0},      {80, 151},   {0x51, 151}, {0x55, 151}, {0x5f, 151}, {0x60, 0x60}, {9, 150}, {32, 147},
        {8, 146},    {48, 146},  {49, 146},   {50, 146},   {68, 68},    {144, 144},   {153, 153},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mapLdapError(c.code).code, c.mapped) << c.code;
    }
}

TEST(LdapStatus, NumbersLibldapClientErrorsInTheConnectionRange) {
    // OpenLDAP numbers its client errors downwards from -1. Taken from 0x50, -1 becomes 0x51 and
    // -5 becomes 0x55, while server results such as invalid credentials keep their number.
    EXPECT_EQ(fromLibldapCode(LDAP_SERVER_DOWN), 0x51);
    EXPECT_EQ(fromLibldapCode(LDAP_TIMEOUT), 0x55);
    EXPECT_EQ(fromLibldapCode(LDAP_INVALID_CREDENTIALS), LDAP_INVALID_CREDENTIALS);
    EXPECT_EQ(mapLdapError(fromLibldapCode(LDAP_CONNECT_ERROR)).code, DIRECTORY_CANNOT_CONNECT);
    EXPECT_STREQ(ldapErrorText(0x51), ldap_err2string(LDAP_SERVER_DOWN));
}

TEST(LdapStatus, MessagesCarryTheCodeTextAndTheDetail) {
    // The constructor puts a period between text and detail, even when the detail is empty;
    // setCode stores the text without one.
    EXPECT_STREQ(LdapStatus(49, "cn=x").message.data(), (std::string(ldap_err2string(49)) + ".cn=x").c_str());
    EXPECT_STREQ(LdapStatus(DIRECTORY_NOT_FOUND, "").message.data(), "Nothing found.");
    LdapStatus status;
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(status.message.data(), nullptr);
    status.setCode(DIRECTORY_BAD_URL);
    EXPECT_STREQ(status.message.data(), "Not a valid LDAP URL with a port");
    for (int code = 144; code <= 159; ++code) {
        EXPECT_NE(ldapErrorText(code), nullptr) << code;
    }
}

TEST(LdapStatus, PrintsOnlyFailures) {
    // print() writes to standard output, so it runs in a child process whose output can be
    // captured.
    testsupport::ChildResult failure = testsupport::runInChild([] {
        LdapStatus status(DIRECTORY_CANNOT_CONNECT, "");
        status.print();
        return 0;
    });
    EXPECT_EQ(failure.out,
              "-------- Ldap Error Information --------\n"
              " Error Code:       151\n"
              " Error Message:    Cannot connect to the directory server.\n");
    testsupport::ChildResult success = testsupport::runInChild([] {
        LdapStatus().print();
        return 0;
    });
    EXPECT_EQ(success.out, "");
}

}  // namespace
