// Owners of the handles and memory that libldap hands out.
#pragma once

#include <memory>

#include <ldap.h>

// Closes the connection as well as freeing the handle, so a handle must have one owner; unique_ptr
// skips the call on null.
struct LdapUnbind {
    void operator()(LDAP* ld) const { ldap_unbind_ext_s(ld, nullptr, nullptr); }
};
struct LdapMessageFree {
    void operator()(LDAPMessage* message) const { ldap_msgfree(message); }
};
struct LdapUrlFree {
    void operator()(LDAPURLDesc* url) const { ldap_free_urldesc(url); }
};
// For text that libldap allocated, which must go back through ldap_memfree.
struct LdapMemoryFree {
    void operator()(void* memory) const { ldap_memfree(memory); }
};
// Frees the array together with its bervals and their bytes.
struct LdapValuesFree {
    void operator()(berval** values) const { ldap_value_free_len(values); }
};
// LDAPDN is itself a pointer to LDAPRDN, hence the element type in LdapDnPtr.
struct LdapDnFree {
    void operator()(LDAPDN dn) const { ldap_dnfree(dn); }
};

using LdapHandle = std::unique_ptr<LDAP, LdapUnbind>;
using LdapMessagePtr = std::unique_ptr<LDAPMessage, LdapMessageFree>;
using LdapUrlPtr = std::unique_ptr<LDAPURLDesc, LdapUrlFree>;
using LdapText = std::unique_ptr<char, LdapMemoryFree>;
using LdapValues = std::unique_ptr<berval*, LdapValuesFree>;
using LdapDnPtr = std::unique_ptr<LDAPRDN, LdapDnFree>;
