// ASCII white space at the ends of the lines of LDIF and schema definition files.
#pragma once

#include <string_view>

/// True when the text holds only ASCII white space, or nothing.
bool isBlankText(std::string_view text);
std::string_view trimLeadingSpace(std::string_view text);
std::string_view trimSpace(std::string_view text);
