// Who this host is: host and domain names, address, operating system.
#pragma once

#include "foundation/install_info.h"
#include "foundation/vr_string.h"

/// The resolver configuration that may name the domain.
inline constexpr char PATH_RESCONF[] = "/etc/resolv.conf";

/// The word after "domain " on the first such line of the resolver
/// configuration, else the system's domain name ("(none)" counting as none);
/// one leading "." dropped.
VRString domainName();
/// The host name, completed with "." and the domain name when it holds no "."
/// and a domain name is known.
VRString fullHostName();
/// The dotted IPv4 address of the name (NULL: of fullHostName()); empty when
/// it cannot be resolved.
VRString hostAddress(const char* name);
/// The operating system's name.
VRString osName();
/// A document with "osVersion" (system name, release and version) and
/// "hardwarePlatform" (the machine type); both "Unknown" when uname fails.
InstallInfo osInfo();

/// The C-linkage forms, which C callers know as domainName and fullHostName:
/// new texts to be freed with freeString.
namespace c_api {
extern "C" char* domainName();
extern "C" char* fullHostName();
}  // namespace c_api
