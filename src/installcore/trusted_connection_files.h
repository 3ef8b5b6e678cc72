// The configuration directory a server root records, read only from connection files no
// other user could have written.
#pragma once

#include <string>
#include <vector>

/// readConfigDirectoryInfo, where each connection file is opened by openTrustedFile and read
/// at most CONF_FILE_LIMIT bytes of it. A file refused or unreadable is passed over as if it
/// were missing; setup.log says which and why, in a line also added to passedOver when given.
void readTrustedConfigDirectoryInfo(const char* serverRoot, char** url, char** adminId, char** adminDomain,
                                    std::vector<std::string>* passedOver = nullptr);
