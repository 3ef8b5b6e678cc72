// Refreshing the product entry of an installed component in the configuration tree.
#pragma once

#include <string>

class LdapEntry;
class LdapSession;

/// Copies the version attributes of the source entry (an attribute it lacks is deleted)
/// and a new installation time stamp into the product entry below the server root's
/// server group on the host. 144 for a missing argument, 148 for a source without
/// attributes, 155 when the domain cannot be read; 0 when there is no such host, group
/// or product (nothing to refresh); else the replace's code.
int updateProductEntry(LdapSession* session, LdapEntry* source, const char* productCn, const char* host,
                       const char* serverRoot, const char* domain);

/// The current UTC time as the tree stores it, "%Y%m%d%H%M%SZ".
std::string installationTimeStamp();
