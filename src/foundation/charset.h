// The host's local charset and conversion of answers to UTF-8 (over ICU).
#pragma once

/// The built-in locale-to-charset table, one "locale:<blanks>charset" a line.
extern const char* const CHARCONVTABLE;

/// Sets LC_CTYPE from the environment and returns a malloc'ed copy of its name ("C" when none).
char* currentLocaleName();
/// malloc'ed charset name for a locale, from the table ("ISO_8859-1:1987" when unnamed).
char* charsetForLocale(const char* locale);
/// malloc'ed name of the local charset: what the C library reports for the
/// environment's LC_CTYPE (set here), or the table's charset for its name when
/// that report is missing, plain ASCII or unknown to ICU.
char* localCharset();
/// toUTF16 set: NUL-terminated text in charset -> malloc'ed UTF-16; clear: the reverse.
/// NULL on any failure.
void* convertCharset(const void* input, const char* charset, int toUTF16);
/// malloc'ed UTF-8 copy of a local-charset text; a copy unchanged when no
/// conversion is needed or it fails. NULL for NULL.
char* localToUTF8(const char* text, int always);
int hasHighBitByte(const char* text);

// C linkage, for C-level callers as well.
extern "C" {
char* toUTF8(const char* text);
char* toUTF8IfNeeded(const char* text);
/// 1 when every byte is below 0x80 (NULL and "" count as seven-bit).
int isSevenBit(const char* text);
}
