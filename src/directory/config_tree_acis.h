// The access-control instructions that the library puts on the configuration tree.
#pragma once

#include <optional>
#include <string>

class LdapEntry;

// Templates with one "%s", filled by the functions below; their spacing is kept as
// it is, for ACIs are compared as text with those already on an entry.
extern const char* const DEFAULT_KV_CONTAINER_ACI;      ///< %s: the domain's ou value
extern const char* const DEFAULT_GLOBAL_PREFS_ACI;      ///< anonymous read, bind password excepted
extern const char* const DEFAULT_GLOBAL_PREFS_BIND_ACI; ///< bound users read the bind password
extern const char* const DEFAULT_HOST_ACI;              ///< %s: the host DN
extern const char* const DEFAULT_ADMINGRP_ACI;          ///< %s: the server group DN
extern const char* const DEFAULT_ADMINGRP4_ACI;         ///< %s: the administration-server instance DN
extern const char* const DEFAULT_PRODUCT_ACI;           ///< %s: the product DN
extern const char* const DEFAULT_SIE_ACI_1;             ///< %s: the server instance DN
extern const char* const DEFAULT_SIE_ACI_2;             ///< %s: the server instance DN
extern const char* const DEFAULT_SIE_CONFIG_ACI;        ///< %s: a group DN

/// The template with the DN in its normalized form, a '"' written as "\22" so that it
/// cannot end the ACI's quoted text; nothing when the DN does not parse.
std::optional<std::string> aciForDn(const char* aciTemplate, const char* dn);
/// The template with the value escaped for a search filter ('"' included).
std::string aciForFilterValue(const char* aciTemplate, const char* value);

/// Adds the ACI to the entry's local aci values unless one of them has the same text
/// (compared without regard to case).
void addAciOnce(LdapEntry& entry, const std::string& aci);
