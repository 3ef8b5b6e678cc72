// Markup of the schedule page fragments: escaping, link values and the
// pieces that are written with values filled in.
#pragma once

#include <initializer_list>
#include <string>

namespace schedulepage {

/// The value with &, <, > and " as entities; NULL reads as "".
std::string htmlEscape(const char* value);
/// The value as a URL query value: every byte but letters, digits and
/// "-", ".", "_", "~" as %XX; NULL reads as "".
std::string percentEncode(const char* value);

/// A value filled into a piece: HTML-escaped, unless it is one of the
/// fragments' own attribute words.
class PieceValue {
public:
    PieceValue(const char* value) : text_(htmlEscape(value)) {}
    PieceValue(const std::string& value) : text_(htmlEscape(value.c_str())) {}
    /// "selected", "checked" or "": written as they are.
    static PieceValue attributeWord(bool on, const char* word);

    const std::string& text() const { return text_; }

private:
    PieceValue() = default;
    std::string text_;
};

/// Writes the piece to standard output with each "%s" replaced by the next
/// value and "%%" by "%". The values are never read as formats.
void writePiece(const char* piece, std::initializer_list<PieceValue> values = {});

}  // namespace schedulepage
