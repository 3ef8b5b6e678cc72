// Creating, testing and removing directories.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

struct FTW;

/// Longest path httpconf_mkdir_p works on.
inline constexpr size_t MKDIR_PATH_MAX = 4095;

extern "C" {
/// 1 when the path's status (links followed) can be read, else 0.
int httpconf_exists(const char* path);
/// Creates the directory when the path does not exist (-1 when that fails),
/// then sets the mode on the path itself (never through a link); 0.
int httpconf_mkdir(const char* path, mode_t mode);
/// Creates every missing directory of the path; NULL on success, else a
/// message in this thread's own mkdir buffer.
char* httpconf_mkdir_p(const char* path, mode_t mode);
/// 1 when the directory holds nothing but "." and "..", else 0.
int httpconf_isempty(const char* directory);
/// Callback of httpconf_rmdir: removes one entry reported after its contents.
int removeItem(const char* path, const struct stat* status, int flag, struct FTW* position);
/// Removes the whole tree, the directory included, staying on its file
/// system and never following links; the result of the walk.
int httpconf_rmdir(const char* directory);
}
