// The ZIP extractor's entry point and the record of callbacks its caller hands it.
#pragma once

/// Callbacks into the program that runs the extractor. The caller zeroes the
/// record, sets structLength to the size it built, then sets the fields it
/// uses; the extractor takes a field only when structLength covers it whole
/// and it is not NULL.
struct UnzipHooks {
    unsigned int structLength;
    /// Receives every message instead of standard output; returns 0.
    int (*messagePrinter)(const char* text, unsigned long length, int isError);
    /// Never called: the extractor asks no questions.
    int (*inputReader)(char* buffer, int* size, int flags);
    /// Never called: the extractor does not page its output.
    int (*pagerPause)(const char* prompt, int flags);
    /// Never called: encrypted members are refused, not asked a password for.
    int (*passwordReader)(char* buffer, int size, const char* archive, const char* member);
    /// Called once, before the work starts.
    void (*userFunction)(void);
    /// Before each member: its output path, userData, CRC-32 and size; non-zero skips the member.
    /// Every hook runs on the calling thread in member order, but while file
    /// members are inflated on several threads the next files may begin
    /// before the one in flight ends (never across a directory or a link).
    int (*fileBegin)(const char* path, void* userData, unsigned long crc32, long size);
    /// After a member is in place: its path, userData, CRC-32, and whether the
    /// run had to rename a file it could not remove.
    void (*fileEnd)(const char* path, void* userData, unsigned long crc32, int renamed);
    /// After a listing: the total uncompressed size of the members.
    void (*unzipEnd)(unsigned long totalBytes, void* userData);
    /// Handler of SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGBUS and SIGSEGV while the extractor runs.
    void (*signalHook)(int signalNumber);
    void* userData;
};

/// Runs the extractor on an argument vector: "-o -qq ARCHIVE -d TARGET"
/// extracts every member into TARGET, replacing existing files; "-l ARCHIVE"
/// reports the total uncompressed size through unzipEnd and prints nothing.
/// Returns the exit code (0 success, 1 warnings, 2 and 3 archive errors,
/// 4 no memory, 9 archive missing, 10 bad arguments, 50 disk full,
/// 51 unexpected end of archive, 80 interrupted, 81 nothing extractable).
int unzipMain(int argc, char** argv, UnzipHooks* hooks);
