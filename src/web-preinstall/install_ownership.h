// Checking a server user and giving files to it.
#pragma once

extern "C" {
/// The user must exist and, when the caller is root, be able to own files.
/// NULL when so, else a message.
char* httpconf_checkuser(const char* user);
/// Gives the tree below an absolute directory path, the directory included,
/// to the user and the user's primary group; links are changed themselves,
/// never followed. A directory that another user could have moved on the way,
/// the directory itself included, is refused. Only root changes anything. NULL,
/// or a message (an unknown user, or the first entry that could not be changed).
char* chownDir(const char* user, const char* directory);
/// Gives one file (a link itself, never its target) to the user and the
/// user's primary group, refused as chownDir refuses; only root changes
/// anything. NULL or a message.
char* chownFile(const char* user, const char* file);
}
