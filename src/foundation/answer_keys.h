// Key names and values of the installers' answers (the install cache and answers files).
#pragma once

/// The administration domain's name; also its key in the connection files.
inline constexpr char DS_ADMIN_DOMAIN[] = "AdminDomain";

/// Values of the install type.
inline constexpr char EXPRESS_TYPE[] = "1";
inline constexpr char TYPICAL_TYPE[] = "2";
inline constexpr char CUSTOM_TYPE[] = "3";
