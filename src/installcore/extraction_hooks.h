// The installer's side of an extraction run: the hooks it hands the extractor and their globals.
#pragma once

/// Signal handler type of the extraction records.
using UnzipSignalHandler = void (*)(int);

/// 1 once an extraction had to move a busy file aside as name + ".deleteme"; never reset.
extern int unzipRename;
/// The handler that extraction records carry; NULL: sigHandler.
extern UnzipSignalHandler unzipSigHandler;
/// The flags of the tar variant of extraction ("xof").
extern const char* const EXTRACT_FLAGS;

void setUnzipSigHandler(UnzipSignalHandler handler);

/// Ends the terminal screen before sigHandler prints; the programs set it to
/// their screen's end (DialogManager::endScreen). Default: nothing.
using ScreenEnder = void (*)();
void setExtractionScreenEnder(ScreenEnder ender);

/// The default extraction handler: ends the screen, then SIGBUS and SIGSEGV
/// print that the archive is probably corrupt and end the program with 3, any
/// other signal prints that extraction aborts and ends it with 80.
[[noreturn]] void sigHandler(int signalNumber);

/// Before a member (userData: the Product being extracted). Returns 1 (skip)
/// when the Product's file log records the path with this CRC and the path is
/// on disk with this size; records a CRC of 0 (directories, empty files) at once.
int fileBegin(const char* path, void* userData, unsigned long crc32, long size);
/// After a member is in place with its CRC verified: records path and CRC;
/// a renamed busy file sets unzipRename.
void fileEnd(const char* path, void* userData, unsigned long crc32, int renamed);
/// After a listing: adds the total in whole KB, plus one, to the Product's sizeKB.
void unzipEnd(unsigned long totalBytes, void* userData);
