// The answers file handed to the component programs with " -f".
#pragma once

class InstallInfo;

/// Writes the answers (separator mode 1) to the path as a file only the user can read,
/// mode 0600 from its first byte: they hold the administrator's password. A path that
/// holds anything but such a file of this user is refused. 0 written, -1 not.
int saveProgramAnswers(const InstallInfo& answers, const char* path);
