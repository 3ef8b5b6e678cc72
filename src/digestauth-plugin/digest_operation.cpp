/*
 * Answers an extended LDAP request that checks a client's digest response against the password
 * stored in an entry. digestauth_ext fetches the request, answerRequest fills a Reply and
 * sendReply sends it. The requester is checked before the value is parsed, and the password is
 * read only once the entry is found and the rights check has passed. The reply's value is the
 * computed response on a match, otherwise a message.
 */
#include "digest_operation.h"

#include <cstring>

#include "digest_request.h"
#include "dn_ancestors.h"
#include "plugin_log.h"
#include "requester_rights.h"
#include "reversible_password.h"
#include "secret_wipe.h"

const char* const kDigestResponseOid = "2.16.840.1.113730.3.5.9";

namespace {

const char kInvalidParameters[] = "digest-pugin received invalid parameters";
const char kEntryNotFound[] = "Entry not found.";
const char kDigestFailure[] = "Digest failure.";

/// The result code and response value of one request.
struct Reply {
    int code = LDAP_SUCCESS;
    // Must be set before sendReply, which takes its length. It may point into response of the same
    // object, so a copied Reply would still refer to the first one.
    const char* text = nullptr;
    char response[kHashHexSize] = {};
};

/// The client's response matches when its first 32 characters are the computed ones.
bool responseMatches(const char* computed, const char* clientResponse) {
    // The length test comes first, so a short response is rejected before 32 bytes of it are
    // compared. slapi_ct_memcmp takes constant time, so its duration does not show how many
    // characters matched.
    return strnlen(clientResponse, kHashHexSize - 1) == kHashHexSize - 1 &&
           slapi_ct_memcmp(computed, clientResponse, kHashHexSize - 1) == 0;
}

void answerRequest(Slapi_PBlock* block, const berval* value, Reply& reply) {
    reply.code = checkRequesterBound(block);
    if (reply.code != LDAP_SUCCESS) {
        reply.text = kEntryNotFound;
        return;
    }
    DigestRequest request(value != nullptr ? value->bv_val : nullptr, value != nullptr ? value->bv_len : 0);
    if (!request.isComplete()) {
        reply.code = LDAP_INVALID_CREDENTIALS;
        reply.text = kInvalidParameters;
        return;
    }
    DnAncestors ancestors(request.dn());
    if (!ancestors.withinBound()) {
        reply.code = refuseDnPastBound(block);
        reply.text = kEntryNotFound;
        return;
    }
    EntryLookup lookup(request.dn());
    reply.code = lookup.code();
    if (reply.code == LDAP_SUCCESS) {
        // Without an entry there is nothing to check rights on, so those above the DN decide. A
        // requester who lacks them gets LDAP_INSUFFICIENT_ACCESS and is not told that the entry is
        // missing. Other lookup errors pass unchanged.
        reply.code = checkRequesterRights(block, lookup.entry(), request.passwordAttribute());
    } else if ((reply.code == LDAP_NO_SUCH_OBJECT || reply.code == LDAP_INVALID_DN_SYNTAX) &&
               checkRequesterRightsAbove(block, request.dn(), ancestors, request.passwordAttribute()) !=
                   LDAP_SUCCESS) {
        reply.code = LDAP_INSUFFICIENT_ACCESS;
    }
    char password[kPasswordBufferSize];
    if (reply.code == LDAP_SUCCESS) {
        reply.code = readReversiblePassword(lookup.entry(), request.passwordAttribute(), password);
    }
    if (reply.code != LDAP_SUCCESS) {
        // One text covers a missing entry, missing rights and an unreadable password; only the
        // code can tell them apart.
        reply.text = kEntryNotFound;
        return;
    }
    request.expectedResponse(password, reply.response);
    wipeSecret(password, sizeof password);
    if (responseMatches(reply.response, request.clientResponse())) {
        reply.text = reply.response;
    } else {
        // The computed response stays in reply.response but is not sent, as text points elsewhere.
        reply.code = LDAP_INVALID_CREDENTIALS;
        reply.text = kDigestFailure;
    }
}

void sendResult(Slapi_PBlock* block, int code, const char* text) {
    slapi_send_ldap_result(block, code, nullptr, const_cast<char*>(text), 0, nullptr);
}

void sendReply(Slapi_PBlock* block, const Reply& reply) {
    berval value{std::strlen(reply.text), const_cast<char*>(reply.text)};
    if (slapi_pblock_set(block, SLAPI_EXT_OP_RET_OID, const_cast<char*>(kDigestResponseOid)) != 0 ||
        slapi_pblock_set(block, SLAPI_EXT_OP_RET_VALUE, &value) != 0) {
        const char* failure = "Could not set return values";
        DIGESTAUTH_LOG("%s\n", failure);
        sendResult(block, LDAP_OPERATIONS_ERROR, failure);
    } else {
        // Refused requests take this path too: the code reports the outcome and the value carries
        // the message.
        sendResult(block, reply.code, "operation complete");
        DIGESTAUTH_LOG("Value returned to client: %d\n", reply.code);
    }
    // The block outlives this call: it must not keep pointers to our memory.
    slapi_pblock_set(block, SLAPI_EXT_OP_RET_OID, nullptr);
    slapi_pblock_set(block, SLAPI_EXT_OP_RET_VALUE, nullptr);
}

}  // namespace

int digestauth_ext(Slapi_PBlock* block) {
    char* oid = nullptr;
    berval* value = nullptr;
    if (slapi_pblock_get(block, SLAPI_EXT_OP_REQ_OID, &oid) != 0 ||
        slapi_pblock_get(block, SLAPI_EXT_OP_REQ_VALUE, &value) != 0) {
        const char* failure = "Could not get OID and value from request.";
        DIGESTAUTH_LOG("%s\n", failure);
        sendResult(block, LDAP_OPERATIONS_ERROR, failure);
        // Returned on failure as well, because a result has been sent and the server must not send
        // a second one.
        return SLAPI_PLUGIN_EXTENDED_SENT_RESULT;
    }
    Reply reply;
    answerRequest(block, value, reply);
    sendReply(block, reply);
    // Wiped only after sending, since text may point here. After a mismatch it still holds the
    // response that would have been accepted.
    wipeSecret(reply.response, sizeof reply.response);
    return SLAPI_PLUGIN_EXTENDED_SENT_RESULT;
}
