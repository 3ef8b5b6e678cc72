// Base64 (RFC 2045 alphabet) with the optional folding of LDIF values.
#pragma once

extern "C" {
/// Encodes length bytes into output, NUL-terminated; returns the characters
/// written, line breaks included. column < 0: no folding; otherwise column is
/// how many characters already stand on the output line, and a line that has
/// passed 76 characters continues after a newline and one blank.
int base64Encode(const unsigned char* bytes, char* output, int length, int column);
/// Decodes whole groups of four up to the NUL, ending at the first group that
/// holds "="; returns the bytes written, or -1 for a character outside the alphabet.
int base64Decode(const char* text, unsigned char* output);
}

/// Plain base64 without folding, NUL-terminated; returns the characters written.
int base64EncodeBlock(const unsigned char* bytes, char* output, int length);
