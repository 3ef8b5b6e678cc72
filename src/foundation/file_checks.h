// Questions about files, directories and server roots. NULL paths answer 0.
#pragma once

/// The file whose presence makes a directory a server root.
inline constexpr char SERVER_ROOT_MARKER[] = ".kelvora";

/// 1 when directory/.kelvora exists.
int isServerRoot(const char* directory);
/// 1 when the directory holds one of the server directories admin-serv,
/// admserv, setup or userdb.
int hasServerFiles(const char* directory);
/// 1 when the directory holds nothing but ".", ".." and "lost+found".
int isEmptyDirectory(const char* directory);
/// 1 when the directory holds nothing but "." and "..".
int dirIsEmpty(const char* directory);
/// 1 when the path exists (links followed) and is not a directory.
int isNonDirectory(const char* path);
/// 1 when the path exists (links followed).
int fileExists(const char* path);
/// 1 when the real user may write the path.
int isWritable(const char* path);

extern "C" {
/// 1 when the path exists (links followed) and is a directory.
int isDirectory(const char* path);
}
