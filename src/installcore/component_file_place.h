// A file that a component names below the server root or its destination, reached as
// extraction and removal reach their entries.
#pragma once

#include <string>

#include "foundation/file_handles.h"

/// Why an entry below a directory is left alone: a symbolic link on its way.
extern const char kThroughLink[];
/// Why an entry is left alone: others could change where its path leads.
extern const char kOthersCanChange[];
/// Why an entry below a directory is left alone: another user could have moved a directory on its way there.
extern const char kMovedThere[];

/// A file's directory, open (O_PATH), and the file's name there.
struct ComponentFile {
    UniqueFd directory;   ///< invalid when the directory was not reached
    std::string name;
    std::string refusal;  ///< why the file is not used; empty when it is reached or simply missing
};

/// Reaches the directory of a file named absolute, or relative to base. A relative name
/// is entered from base one component at a time, never through a symbolic link nor into a
/// directory another user could have moved there, as the extractor enters its target (base
/// itself may be reached through links); one with a ".." component is refused. An
/// absolute name's directory is used only when judgeExistingDirectory finds that no other
/// user can change its way. Nothing is made.
ComponentFile placeComponentFile(const std::string& base, const std::string& name);

/// Reaches a component program as placeComponentFile does and refuses it, too, when a
/// directory from "/" to it, or the program itself, could be changed by users other than
/// root and the running user, or when the program is a symbolic link. The directory is
/// left open only for a program that was found there and passed; a missing program, or
/// one whose directory is missing, is not refused but not reached either.
ComponentFile placeComponentProgram(const std::string& base, const std::string& name);
