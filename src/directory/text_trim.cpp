/*
 * Trims ASCII white space by narrowing views. Nothing is copied, so a result is valid only as long
 * as the caller's text.
 */
#include "directory/text_trim.h"

#include "foundation/ascii.h"

bool isBlankText(std::string_view text) {
    return trimLeadingSpace(text).empty();
}

std::string_view trimLeadingSpace(std::string_view text) {
    size_t first = 0;
    while (first < text.size() && isAsciiSpace(text[first])) {
        ++first;
    }
    return text.substr(first);
}

std::string_view trimSpace(std::string_view text) {
    text = trimLeadingSpace(text);
    size_t last = text.size();
    // Blank text is already empty here, so last starts at 0 and the loop does not run.
    while (last > 0 && isAsciiSpace(text[last - 1])) {
        --last;
    }
    return text.substr(0, last);
}
