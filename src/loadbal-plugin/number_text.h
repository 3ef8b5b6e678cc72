// Numbers in the server's parameter texts.
#pragma once

/// The base-10 number at the start of text, after white space and an
/// optional sign; trailing characters are ignored, no digits read as 0, and
/// values beyond int are clamped to its range.
int readNumber(const char* text);
