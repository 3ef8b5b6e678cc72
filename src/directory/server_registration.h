// Registering a server instance in the configuration tree with its host, server group and product.
#pragma once

class LdapEntry;

/// Records the server instance below the product, the server group of the server root
/// and the host in the domain, creating what is missing and linking each new entry into
/// its parent's members; the product entry's session does every read and write. Both
/// entries are filled locally by the caller and changed by the call.
/// 0 when the instance was added or replaced; 144 for a missing argument or session;
/// 148 when an entry has no attributes or the product lacks object classes, a name or a
/// version; 154 when the server entry is no velmoraServer with a vrServerID; 149 without
/// the root suffix; 155 when the domain or its Global Preferences cannot be prepared;
/// else the code of the first failed write of the host, group, product or instance.
int registerServerInstance(LdapEntry* serverEntry, LdapEntry* productEntry, const char* hostName,
                           const char* serverRoot, const char* domain);
