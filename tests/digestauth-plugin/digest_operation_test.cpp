// The handler's outcomes over a fake host, including the paths the real server cannot produce.
#include "digestauth-plugin/digest_operation.h"
#include "digestauth-plugin/dn_ancestors.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "digestauth-plugin/reversible_password.h"
#include "fake_slapi_host.h"
#include "rfc2617_example.h"

namespace {

using fakehost::host;

const char* const kUserDn = "uid=mufasa,o=users";
const char* const kRequester = "uid=checker,o=users";
const char* const kAttribute = "nsmultiplexorcredentials";
// Compared byte for byte with the handler's reply, so the spelling here has to be the one it
// sends.
const char* const kInvalidParameters = "digest-pugin received invalid parameters";
// Shared by missing entries, unusable passwords and missing rights; the result code is what tells
// these apart.
const char* const kEntryNotFound = "Entry not found.";
const char* const kDigestFailure = "Digest failure.";
const char* const kRfcResponse = digesttest::kRfc2617Response;

// The parameters of the RFC 2617 example for dn, with first put where it takes precedence: the
// first occurrence of a name counts, so request("qop=auth-int") replaces the example's qop and
// request("user=") empties its user.
std::string request(const std::string& first = "", const std::string& dn = kUserDn) {
    return digesttest::rfc2617Request(dn, first);
}

// Each test starts from a reset fake host with one user, whose password is the example's. Tests
// change the host through host(), call send() and check the result with expectReply().
class DigestOperation : public ::testing::Test {
protected:
    // Tests also call this in mid-run to get back to the initial host between cases, which drops
    // earlier results, log lines and injected failures as well.
    void SetUp() override {
        fakehost::resetHost();
        // The scheme prefix decides what the lookup can do: the {REV} value decodes to the text
        // after the prefix, while the {SSHA} one is refused as not reversible.
        host().entries[kUserDn] = {{kAttribute, {"{REV}Circle Of Life"}}, {"userPassword", {"{SSHA}xyz"}}};
        // Has no attributes, but has to exist: it is the nearest existing ancestor on which rights
        // are checked when an entry below it is missing.
        host().entries["o=users"] = {};
        host().suffixes = {"o=users"};
        // The attributes the requester may compare. "description" is listed although the user
        // lacks it, so that asking for it passes the rights check and reaches the lookup's own
        // answer.
        host().comparable = {kAttribute, "userPassword", "description"};
    }

    /// Sends value (its bytes only, no terminator after them) as the given requester.
    fakehost::SentResult send(const std::string& value, const char* requester = kRequester) {
        // An exact-size heap copy, because a std::string keeps a terminator behind its bytes: a
        // handler reading past bv_len would find that zero and go unnoticed, whereas here it
        // leaves the allocation, which a memory checker can report.
        auto bytes = std::make_unique<char[]>(value.size());
        std::copy(value.begin(), value.end(), bytes.get());
        berval requestValue{value.size(), bytes.get()};
        fakehost::Block block;
        block.setPointer(SLAPI_EXT_OP_REQ_OID, const_cast<char*>("1.3.6.1.4.1.32473.9.101"));
        block.setPointer(SLAPI_EXT_OP_REQ_VALUE, &requestValue);
        block.setPointer(SLAPI_REQUESTOR_DN, const_cast<char*>(requester));
        EXPECT_EQ(digestauth_ext(block.get()), SLAPI_PLUGIN_EXTENDED_SENT_RESULT);
        EXPECT_EQ(block.pointer(SLAPI_EXT_OP_RET_VALUE), nullptr) << "the block keeps a pointer to freed memory";
        EXPECT_EQ(block.pointer(SLAPI_BACKEND), nullptr) << "the backend set for the rights check stays";
        // The count covers everything since the last reset, so a test that sends more than once
        // has to clear host().sent or call SetUp() before each further send().
        EXPECT_EQ(host().sent.size(), 1u) << "one result per request";
        EXPECT_EQ(host().openSearchBlocks, 0);
        // The expectation above does not stop the function, and back() on an empty list would be
        // undefined behaviour.
        return host().sent.empty() ? fakehost::SentResult{} : host().sent.back();
    }

    // The text is "operation complete" for refusals too: a refusal shows in the code and in the
    // response value. An absent OID or value is compared as "(none)" and so fails with a readable
    // message.
    void expectReply(const fakehost::SentResult& sent, int code, const std::string& value) {
        EXPECT_EQ(sent.code, code);
        EXPECT_EQ(sent.text, "operation complete");
        EXPECT_EQ(sent.responseOid.value_or("(none)"), kDigestResponseOid);
        EXPECT_EQ(sent.responseValue.value_or("(none)"), value);
    }
};

TEST_F(DigestOperation, MatchingResponse) {
    expectReply(send(request()), LDAP_SUCCESS, kRfcResponse);
    EXPECT_EQ(host().log.back(), "14 digestauth_ext: Value returned to client: 0\n");
    // The password may not appear in any log line, even on success; its first word stands for it
    // here.
    for (const std::string& line : host().log) {
        EXPECT_EQ(line.find("Circle"), std::string::npos) << line;
    }
}

// The comparison is case-sensitive and needs all 32 characters: 31 of them fail. On success the
// reply holds the calculated response, not the client's text, which is why the "trailing" case is
// answered without its suffix.
TEST_F(DigestOperation, ResponseComparison) {
    const struct {
        const char* cresponse;
        int code;
    } cases[] = {
        {"66540c4716b4bdac7d3308051e998cf1", LDAP_SUCCESS},
        {"66540c4716b4bdac7d3308051e998cf1trailing", LDAP_SUCCESS},  // only 32 characters count
        {"661836FB78CA348CA0BBFCB376B644AA", LDAP_INVALID_CREDENTIALS},
        {"66540c4716b4bdac7d3308051e998cf", LDAP_INVALID_CREDENTIALS},
        {"7626adc6588cb7aa98f577e5a516628b", LDAP_INVALID_CREDENTIALS},
    };
    for (const auto& c : cases) {
        host().sent.clear();
        auto sent = send(request(std::string("cresponse=") + c.cresponse));
        expectReply(sent, c.code, c.code == LDAP_SUCCESS ? kRfcResponse : kDigestFailure);
    }
}

// All rejected requests get the same code and text, so the reply does not tell which parameter was
// at fault. An empty cnonce is accepted without qop, but not together with MD5-Sess, whose H(A1)
// is itself hashed over the cnonce. Accepted cases bring the cresponse that matches their changed
// parameters.
TEST_F(DigestOperation, ParameterChecks) {
    const struct {
        std::string value;
        int code;
        const char* reply;
    } cases[] = {
        {"", LDAP_INVALID_CREDENTIALS, kInvalidParameters},
        {request("user="), LDAP_INVALID_CREDENTIALS, kInvalidParameters},  // the first, empty, "user" counts
        {request("noncecount="), LDAP_INVALID_CREDENTIALS, kInvalidParameters},  // qop without nonce count
        {request("cnonce="), LDAP_INVALID_CREDENTIALS, kInvalidParameters},
        {request("qop=auth-int"), LDAP_INVALID_CREDENTIALS, kInvalidParameters},  // needs the entity body
        // Other letter cases are an ordinary qop, hashed as they are.
        {request("qop=AUTH-INT&cresponse=474b363ea303a348657cf643dde0f1ce"), LDAP_SUCCESS,
         "474b363ea303a348657cf643dde0f1ce"},
        {request("qop=Auth-Int&cresponse=84e432b73e2fd72373436df31c38584d"), LDAP_SUCCESS,
         "84e432b73e2fd72373436df31c38584d"},
        {request("qop=&cnonce=&alg=MD5-Sess"), LDAP_INVALID_CREDENTIALS, kInvalidParameters},
        // Without qop the RFC 2069 form: hashlib md5(HA1:nonce:HA2).
        {request("qop=&cnonce=&noncecount=&cresponse=670fd8c2df070c60b045671b8b24ff02"), LDAP_SUCCESS,
         "670fd8c2df070c60b045671b8b24ff02"},
        // md5-sess over the hexadecimal H(A1), in any case.
        {request("alg=md5-sess&cresponse=8e3825c57e897f5a0dec6c2d4e5059d0"), LDAP_SUCCESS,
         "8e3825c57e897f5a0dec6c2d4e5059d0"},
        {request("alg=MD5-SESS&cresponse=8e3825c57e897f5a0dec6c2d4e5059d0"), LDAP_SUCCESS,
         "8e3825c57e897f5a0dec6c2d4e5059d0"},
        {request("alg=MD5"), LDAP_SUCCESS, kRfcResponse},
    };
    for (const auto& c : cases) {
        host().sent.clear();
        expectReply(send(c.value), c.code, c.reply);
    }
}

TEST_F(DigestOperation, PasswordLookupOutcomes) {
    // The attribute is there but has no value. This ends in LDAP_INVALID_CREDENTIALS, unlike a
    // missing attribute, which gives LDAP_INAPPROPRIATE_AUTH.
    host().entries["uid=empty,o=users"] = {{kAttribute, {}}};
    host().entries["uid=bad,o=users"] = {{kAttribute, {"{BAD}AAAA"}}};
    // Decoding to nothing has to end like a failed decoding, with the same code and log line as
    // {BAD}.
    host().entries["uid=null,o=users"] = {{kAttribute, {"{NULL}"}}};
    // This value and the next pin the length limit from both sides: 256 bytes are rejected by the
    // lookup, while 255 still fit and get as far as the digest comparison, which fails because it
    // is not the example's password.
    host().entries["uid=long,o=users"] = {{kAttribute, {"{REV}" + std::string(256, 'p')}}};
    host().entries["uid=fits,o=users"] = {{kAttribute, {"{REV}" + std::string(255, 'p')}}};
    const struct {
        std::string first;
        std::string dn;
        int code;
        const char* reply;
        const char* logLine;
    } cases[] = {
        {"", "uid=nobody,o=users", LDAP_NO_SUCH_OBJECT, kEntryNotFound,
         "Could not find entry uid=nobody,o=users (error 32)\n"},
        {"passattr=description", kUserDn, LDAP_INAPPROPRIATE_AUTH, kEntryNotFound, "Entry has no description attr\n"},
        {"passattr=userPassword", kUserDn, LDAP_INAPPROPRIATE_AUTH, kEntryNotFound,
         "The attribute userPassword is not configured to use a reversable password scheme\n"},
        {"", "uid=empty,o=users", LDAP_INVALID_CREDENTIALS, kEntryNotFound, nullptr},
        {"", "uid=bad,o=users", LDAP_INAPPROPRIATE_AUTH, kEntryNotFound,
         "pw_rever_decode() failed to decrypt the attribute nsmultiplexorcredentials\n"},
        {"", "uid=null,o=users", LDAP_INAPPROPRIATE_AUTH, kEntryNotFound,
         "pw_rever_decode() failed to decrypt the attribute nsmultiplexorcredentials\n"},
        {"", "uid=long,o=users", LDAP_INAPPROPRIATE_AUTH, kEntryNotFound,
         "The password in attribute nsmultiplexorcredentials is longer than 255 bytes\n"},
        {"", "uid=fits,o=users", LDAP_INVALID_CREDENTIALS, kDigestFailure, nullptr},
    };
    for (const auto& c : cases) {
        host().sent.clear();
        host().log.clear();
        expectReply(send(request(c.first, c.dn)), c.code, c.reply);
        // Fatal, because back() and log[0] below need at least one line.
        ASSERT_GE(host().log.size(), 1u);
        // Where a reason is expected, the log holds exactly two lines: the reason, then the
        // returned code. Without one, only the last line is checked.
        if (c.logLine != nullptr) {
            ASSERT_EQ(host().log.size(), 2u);
            EXPECT_EQ(host().log[0], std::string("14 digestauth_ext: ") + c.logLine);
        }
        EXPECT_EQ(host().log.back(), "14 digestauth_ext: Value returned to client: " + std::to_string(c.code) + "\n");
    }
}

// Three different failures: the search cannot be run at all, it runs and ends with an error code,
// which is passed on to the client, or it succeeds without finding an entry. The last is reported
// as LDAP_NO_SUCH_OBJECT, but its log line has no "(error 32)" since the search gave no such
// error.
TEST_F(DigestOperation, InternalSearchFailures) {
    host().searchFails = true;
    expectReply(send(request()), LDAP_OPERATIONS_ERROR, kEntryNotFound);
    EXPECT_EQ(host().log.front(), "14 digestauth_ext: Could not search for entry\n");

    SetUp();
    host().searchCode = LDAP_BUSY;
    expectReply(send(request()), LDAP_BUSY, kEntryNotFound);

    SetUp();
    host().searchFindsNothing = kUserDn;
    expectReply(send(request()), LDAP_NO_SUCH_OBJECT, kEntryNotFound);
    EXPECT_EQ(host().log.front(), std::string("14 digestauth_ext: Could not find entry ") + kUserDn + "\n");
}

// An anonymous requester may arrive as an empty DN or as a null pointer, and both are refused.
TEST_F(DigestOperation, WhoMayAsk) {
    expectReply(send(request(), ""), LDAP_INSUFFICIENT_ACCESS, kEntryNotFound);
    host().sent.clear();
    expectReply(send(request(), nullptr), LDAP_INSUFFICIENT_ACCESS, kEntryNotFound);
    host().sent.clear();
    // A right on some other attribute does not help: it has to cover the attribute named in the
    // request.
    host().comparable = {"userPassword"};
    expectReply(send(request()), LDAP_INSUFFICIENT_ACCESS, kEntryNotFound);
}

// Without the rights, every DN gets the same refusal; with them, the lookup's own answer.
TEST_F(DigestOperation, WhichEntriesExistIsToldOnlyWithTheRights) {
    const struct {
        const char* dn;
        int withRights;
    } cases[] = {
        {kUserDn, LDAP_SUCCESS},
        {"uid=nobody,o=users", LDAP_NO_SUCH_OBJECT},
        {"uid=nobody,ou=nowhere,o=users", LDAP_NO_SUCH_OBJECT},  // rights of the nearest existing ancestor
        {"uid=nobody,o=elsewhere", LDAP_INSUFFICIENT_ACCESS},     // nothing above it to have rights on
    };
    // Every DN is asked for twice, with and without the compare right on the password attribute.
    // The second code must not depend on the DN, or it would tell which entries exist.
    for (const auto& c : cases) {
        SetUp();
        expectReply(send(request("", c.dn)), c.withRights, c.withRights == LDAP_SUCCESS ? kRfcResponse : kEntryNotFound);
        SetUp();
        host().comparable = {"userPassword"};
        expectReply(send(request("", c.dn)), LDAP_INSUFFICIENT_ACCESS, kEntryNotFound);
    }
    // Root is asked about the DN that was refused above even with rights. It needs neither a
    // compare right nor an existing ancestor, so it learns that the entry is missing.
    SetUp();
    host().comparable = {};
    host().requesterIsRoot = true;
    expectReply(send(request("", "uid=nobody,o=elsewhere")), LDAP_NO_SUCH_OBJECT, kEntryNotFound);
}

/// "uid=x," and "ou=a," levels above o=users: a DN of levels levels.
std::string dnOfLevels(int levels) {
    std::string dn = "uid=x,";
    // Starts at 2 because "uid=x" and "o=users" are two levels already: for 4 levels the loop adds
    // two, giving "uid=x,ou=a,ou=a,o=users". Anything below 2 still gives two levels.
    for (int level = 2; level < levels; ++level) {
        dn += "ou=a,";
    }
    return dn + "o=users";
}

// The server's search for a missing entry walks up its DN: one search per level of the
// DN would make a request's work grow with the cube of its depth. A few searches answer
// a DN without entry, and a DN past the bound is not looked up at all.
TEST_F(DigestOperation, DeepDnsCostFewSearches) {
    // A missing entry costs one search for the DN itself and then one per level from the top down
    // to the first missing one. In the "ou=b,ou=inner,o=top" case that is the DN, o=top, ou=inner
    // and ou=b, so 4. A DN past the bound costs none, and its code depends only on whether root
    // asks.
    const struct {
        std::string dn;
        bool withRights;
        bool root;
        int code;
        int searches;
    } cases[] = {
        {dnOfLevels(kMaxDnLevels), true, false, LDAP_NO_SUCH_OBJECT, 3},  // the DN, o=users, ou=a,o=users
        {dnOfLevels(kMaxDnLevels), false, false, LDAP_INSUFFICIENT_ACCESS, 3},
        {"uid=nobody,ou=a,ou=b,o=elsewhere", true, false, LDAP_INSUFFICIENT_ACCESS, 2},  // the DN, o=elsewhere
        {"uid=nobody,ou=a,ou=inner,o=top", true, false, LDAP_NO_SUCH_OBJECT, 4},  // every level
        {"uid=nobody,ou=a,ou=b,ou=inner,o=top", false, false, LDAP_INSUFFICIENT_ACCESS, 4},  // down to ou=b
        {dnOfLevels(kMaxDnLevels + 1), true, false, LDAP_INSUFFICIENT_ACCESS, 0},
        {dnOfLevels(kMaxDnLevels + 1), false, true, LDAP_INVALID_DN_SYNTAX, 0},
        {dnOfLevels(100000), true, false, LDAP_INSUFFICIENT_ACCESS, 0},
    };
    for (const auto& c : cases) {
        SetUp();
        // With this suffix, a missing o=top does not end the walk, as an entry can still exist
        // further down. Under o=elsewhere there is no suffix, so the missing top ends it after 2
        // searches.
        host().suffixes.insert("ou=inner,o=top");  // without an entry above it
        host().entries["ou=inner,o=top"] = {};
        if (!c.withRights) {
            host().comparable = {};
        }
        host().requesterIsRoot = c.root;
        expectReply(send(request("", c.dn)), c.code, kEntryNotFound);
        // Prints the length and not the DN itself, as the longest one has 6 + 99998 * 5 + 7 =
        // 500003 bytes.
        EXPECT_EQ(host().searches, c.searches) << c.dn.size() << " bytes, rights " << c.withRights;
    }
}

TEST_F(DigestOperation, DnPastTheBoundIsRefusedEvenWhenItExists) {
    std::string deep = dnOfLevels(kMaxDnLevels + 1);
    // The entry exists and holds the right password, so only the number of levels can be the
    // reason for the refusal.
    host().entries[deep] = {{kAttribute, {"{REV}Circle Of Life"}}};
    expectReply(send(request("", deep)), LDAP_INSUFFICIENT_ACCESS, kEntryNotFound);
    EXPECT_EQ(host().log.front(), std::string("14 digestauth_ext: Refused ") + kRequester + ": a DN of more than " +
                                      std::to_string(kMaxDnLevels) + " levels\n");
    // The same entry one level higher is answered normally: the bound itself is still allowed.
    host().entries[dnOfLevels(kMaxDnLevels)] = {{kAttribute, {"{REV}Circle Of Life"}}};
    host().sent.clear();
    expectReply(send(request("", dnOfLevels(kMaxDnLevels))), LDAP_SUCCESS, kRfcResponse);
}

// Values from the request reach the log with their control characters escaped.
TEST_F(DigestOperation, LoggedValuesCannotForgeLines) {
    // The values are percent-encoded in the request and decoded before they are logged. A control
    // character then appears as a backslash and two hexadecimal digits, so %0A becomes \0a and %7F
    // becomes \7f, while %5B is a printable "[" and stays as it is.
    const struct {
        std::string first;
        const char* logLine;
    } cases[] = {
        {"dn=uid%3Dnobody%0A14 digestauth_ext: forged,o=users",
         "Could not find entry uid=nobody\\0a14 digestauth_ext: forged,o=users (error 32)\n"},
        {"passattr=description%0D%0Aforged%1B%5B2J%7F",
         "Refused uid=checker,o=users: no compare right on description\\0d\\0aforged\\1b[2J\\7f\n"},
    };
    for (const auto& c : cases) {
        host().sent.clear();
        host().log.clear();
        send(request(c.first));
        // The reason and the returned code, and no third line: the decoded line feed did not start
        // one.
        ASSERT_EQ(host().log.size(), 2u);
        EXPECT_EQ(host().log[0], std::string("14 digestauth_ext: ") + c.logLine);
    }
    host().comparable = {};
    host().sent.clear();
    host().log.clear();
    // The requester DN is not percent-decoded: its "%0A" is logged as those three characters,
    // while its real line feed is escaped. The attribute name comes from the request, so its %0A
    // is decoded first and then escaped.
    send(request("passattr=x%0Ay"), "uid=checker%0A,o=users\nforged");
    EXPECT_EQ(host().log[0], "14 digestauth_ext: Refused uid=checker%0A,o=users\\0aforged: no compare right on x\\0ay\n");
}

// When the host cannot hand over the request or take the return values, the client gets
// LDAP_OPERATIONS_ERROR with the reason as its text, instead of the usual "operation complete".
// The checks in send() still hold on these paths: one result, and no return value left in the
// block.
TEST_F(DigestOperation, HostRefusesParameters) {
    const struct {
        std::set<int> unreadable;
        std::set<int> unsettable;
        const char* text;
    } cases[] = {
        {{SLAPI_EXT_OP_REQ_OID}, {}, "Could not get OID and value from request."},
        {{SLAPI_EXT_OP_REQ_VALUE}, {}, "Could not get OID and value from request."},
        {{}, {SLAPI_EXT_OP_RET_OID}, "Could not set return values"},
        {{}, {SLAPI_EXT_OP_RET_VALUE}, "Could not set return values"},
    };
    for (const auto& c : cases) {
        SetUp();
        // Has to follow SetUp(), which would clear both sets again.
        host().unreadable = c.unreadable;
        host().unsettable = c.unsettable;
        auto sent = send(request());
        EXPECT_EQ(sent.code, LDAP_OPERATIONS_ERROR);
        EXPECT_EQ(sent.text, c.text);
        // The reason is the last line here; no "Value returned to client" line follows it.
        EXPECT_EQ(host().log.back(), std::string("14 digestauth_ext: ") + c.text + "\n");
    }
}

// Calls the lookup directly, without a request block. The outcome is the return value, and the
// password arrives null-terminated in a buffer of kPasswordBufferSize that the caller provides.
// The last check covers the successful and the failed call: neither may leave its search block
// open.
TEST_F(DigestOperation, PasswordLookupForInProcessCallers) {
    char password[kPasswordBufferSize];
    EXPECT_EQ(get_reversable_password(kUserDn, kAttribute, password), LDAP_SUCCESS);
    EXPECT_STREQ(password, "Circle Of Life");
    EXPECT_EQ(get_reversable_password("uid=nobody", kAttribute, password), LDAP_NO_SUCH_OBJECT);
    EXPECT_EQ(host().openSearchBlocks, 0);
}

}  // namespace
