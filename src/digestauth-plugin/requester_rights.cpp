#include "requester_rights.h"

#include <memory>

#include "log_text.h"
#include "plugin_log.h"
#include "reversible_password.h"

namespace {

const char* requesterDn(Slapi_PBlock* block) {
    char* requester = nullptr;
    if (slapi_pblock_get(block, SLAPI_REQUESTOR_DN, &requester) != 0) {
        return nullptr;
    }
    return requester;
}

bool requesterIsRoot(Slapi_PBlock* block) {
    int isRoot = 0;
    return slapi_pblock_get(block, SLAPI_REQUESTOR_ISROOT, &isRoot) == 0 && isRoot != 0;
}

Slapi_Backend* backendHolding(const char* dn) {
    Slapi_DN* sdn = slapi_sdn_new_dn_byref(dn);
    Slapi_Backend* backend = slapi_be_select(sdn);
    slapi_sdn_free(&sdn);
    return backend;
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
        DIGESTAUTH_LOG("Refused %s: no compare right on %s\n", LogText(requesterDn(block)).c_str(),
                       LogText(attribute).c_str());
        return LDAP_INSUFFICIENT_ACCESS;
    }
    return LDAP_SUCCESS;
}

int checkRequesterRightsAbove(Slapi_PBlock* block, const char* dn, const DnAncestors& ancestors,
                              const char* attribute) {
    // An entry exists only below an existing entry of its backend, or at the top of a
    // backend or of the tree. So from the top down, until an entry exists, only such
    // tops are looked up, and none below the top of the backend holding the parent;
    // then every level down to the first missing entry.
    const Slapi_Backend* parentHolder = ancestors.count() > 0 ? backendHolding(ancestors.at(0)) : nullptr;
    const Slapi_Backend* holderAbove = nullptr;
    const int top = ancestors.count() - 1;
    std::unique_ptr<EntryLookup> nearest;
    for (int i = top; i >= 0; --i) {
        if (nearest == nullptr) {
            const Slapi_Backend* holder = backendHolding(ancestors.at(i));
            bool atATop = i == top || holder != holderAbove;
            holderAbove = holder;
            if (!atATop) {
                if (holder == parentHolder) {
                    break;
                }
                continue;
            }
        }
        auto candidate = std::make_unique<EntryLookup>(ancestors.at(i), EntryLookup::Failures::quiet);
        if (candidate->entry() != nullptr) {
            nearest = std::move(candidate);
        } else if (nearest != nullptr) {
            break;
        }
    }
    if (nearest != nullptr) {
        return checkRequesterRights(block, nearest->entry(), attribute);
    }
    if (requesterIsRoot(block)) {
        return LDAP_SUCCESS;
    }
    DIGESTAUTH_LOG("Refused %s: no entry at or above %s\n", LogText(requesterDn(block)).c_str(),
                   LogText(dn).c_str());
    return LDAP_INSUFFICIENT_ACCESS;
}

int refuseDnPastBound(Slapi_PBlock* block) {
    DIGESTAUTH_LOG("Refused %s: a DN of more than %d levels\n", LogText(requesterDn(block)).c_str(), kMaxDnLevels);
    return requesterIsRoot(block) ? LDAP_INVALID_DN_SYNTAX : LDAP_INSUFFICIENT_ACCESS;
}
