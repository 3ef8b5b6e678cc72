// Values and defaults of setup's answers that only setup uses.
#pragma once

/// Values of "InstallWhich": servers, or console clients only.
inline constexpr char INSTALL_SERVERS[] = "1";
inline constexpr char INSTALL_CLIENTS[] = "2";
inline constexpr char DEFAULT_INSTALL_TYPE[] = "2";

inline constexpr char DEFAULT_SROOT[] = "/usr/quillon/servers";
inline constexpr char DEFAULT_CLIENTROOT[] = "/usr/quillon/qcon";
inline constexpr char DEFAULT_KVUSER[] = "nobody";
inline constexpr char DEFAULT_KVGROUP[] = "nobody";

/// The list of components a silent script installs.
inline constexpr char SERVER_LIST[] = "Components";

/// The server group offered to root: DEFAULT_KVGROUP where the system has that group,
/// else "nogroup" (the unprivileged group of Debian and its kind).
const char* defaultServerGroup();

/// The configuration administrator's password offered to an interactive run: the
/// user defaults' "ConfigDirectoryAdminPwd" when it holds one, else "tiroq".
inline constexpr char DEFAULT_ADMINPWD[] = "tiroq";
