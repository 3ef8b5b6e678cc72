// Ordering of component versions, security levels, revisions and build numbers.
#pragma once

// Every comparison answers like strcmp: negative when a is older (lower) than b,
// zero when they are the same, positive when a is newer. Texts compare without
// regard to ASCII case.

/// Product versions such as 4.0, 4.12 or 4.1b2; NULL counts as "4.0".
int compareVersions(const char* a, const char* b);
/// Security levels; NULL counts as "{none}". The level that sorts first is the higher.
int compareSecurityLevels(const char* a, const char* b);
/// Revisions; NULL counts as "0".
int compareRevisions(const char* a, const char* b);
/// Build numbers "yy.rest" such as 01.0315; years below 90 are in the 2000s.
int compareBuildNumbers(const char* a, const char* b);
