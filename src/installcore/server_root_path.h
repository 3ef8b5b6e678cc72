// A server root or destination as its text names it, judged on its way and in the one form
// that setup records and uninstall removes by.
#pragma once

#include "installcore/safe_directories.h"

/// The place that text names (a relative text below base), judged as written by
/// judgeExistingDirectory. Its resolved form is the one every record names: absolute, with
/// symbolic links, "." and ".." resolved as far as the path exists, the missing part as
/// written without "." and with ".." applied; where the walk stops before (another user's
/// directory or link, a loop of links) it is the text as written. Letters keep their case:
/// the file system tells "/Opt" from "/opt". Missing, with no resolved form, for an empty text.
JudgedDirectory judgePlaceAsWritten(const char* text, const char* base);
