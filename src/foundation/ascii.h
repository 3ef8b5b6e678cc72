// Locale-independent ASCII text helpers: every name comparison of the system uses these.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

/// strcasecmp with ASCII rules whatever the process locale; NULL sorts before any text.
int asciiCaseCompare(const char* a, const char* b);
/// asciiCaseCompare limited to n bytes.
int asciiCaseCompareN(const char* a, const char* b, size_t n);
/// 1 when both texts are equal ignoring ASCII case (two NULLs are equal).
bool asciiEqualsIgnoreCase(const char* a, const char* b);
bool asciiEqualsIgnoreCase(std::string_view a, std::string_view b);
char asciiToLower(char c);
bool isAsciiSpace(char c);
std::string asciiLowered(std::string_view text);

/// Hash and equality for containers keyed by names compared without regard to case.
struct AsciiCaseHash {
    size_t operator()(std::string_view text) const;
};
struct AsciiCaseEqual {
    bool operator()(std::string_view a, std::string_view b) const { return asciiEqualsIgnoreCase(a, b); }
};
