#include "requester_rights.h"

#include "plugin_log.h"

namespace {

const char* requesterDn(Slapi_PBlock* block) {
    char* requester = nullptr;
    if (slapi_pblock_get(block, SLAPI_REQUESTOR_DN, &requester) != 0) {
        return nullptr;
    }
    return requester;
}

}  // namespace

int checkRequesterBound(Slapi_PBlock* block) {
    const char* requester = requesterDn(block);
    if (requester == nullptr || requester[0] == '\0') {
        DIGESTAUTH_LOG("Refused an anonymous requester\n");
        return LDAP_INSUFFICIENT_ACCESS;
    }
    return LDAP_SUCCESS;
}

int checkRequesterRights(Slapi_PBlock* block, Slapi_Entry* entry, const char* attribute) {
    // The server grants everything to an operation without a backend, which an
    // extended operation has not: check in the backend that holds the entry.
    Slapi_Backend* previous = nullptr;
    slapi_pblock_get(block, SLAPI_BACKEND, &previous);
    int allowed = LDAP_INSUFFICIENT_ACCESS;
    if (slapi_pblock_set(block, SLAPI_BACKEND, slapi_be_select(slapi_entry_get_sdn_const(entry))) == 0) {
        allowed = slapi_access_allowed(block, entry, const_cast<char*>(attribute), nullptr, SLAPI_ACL_COMPARE);
        slapi_pblock_set(block, SLAPI_BACKEND, previous);
    }
    if (allowed != LDAP_SUCCESS) {
        DIGESTAUTH_LOG("Refused %s: no compare right on %s\n", requesterDn(block), attribute);
        return LDAP_INSUFFICIENT_ACCESS;
    }
    return LDAP_SUCCESS;
}
