// The two-line header drawn at the top of every cleared screen.
#pragma once

/// A non-NULL product makes the title "<product> <extra>", or
/// "<product> Installation/Uninstallation" without extra; a non-NULL
/// firstLine replaces the first line.
void setHeaderText(const char* product, const char* firstLine, const char* extra);
/// Clears the screen and draws the header; the text below starts on the sixth row.
void clearWithHeader();
/// Prints the text centred in width columns, then a newline.
void printCentered(int width, const char* text);
