/*
 * Turns an extractor exit code into a newline-terminated string literal, which the caller must not
 * free.
 */
#include "installcore/extraction_messages.h"

const char* unzipExitMessage(int exitCode) {
    switch (exitCode) {
    case 2:
    case 3:
        return "Severe error found in zip archive\n";
    case 4:
    case 5:
    case 6:
    case 7:
        return "Memory allocation error during unzipping\n";
    case 9:
        return "Zip archive not found\n";
    case 11:
    case 81:
        return "No file found in zip archive\n";
    case 50:
        return "Disk full\n";
    case 51:
        return "Unexpected EOF during archive processing\n";
    case 80:
        return "User interrupt\n";
    default:
        // Unlisted codes above 1, such as 8, still yield a text; null means nothing to report, so
        // test before printing.
        return exitCode <= 1 ? nullptr : "Internal error\n";
    }
}
