/*
 * Finds the directory of a component's file and hands it back as an open descriptor plus the last
 * name, so that callers act on the directory that was judged and not on a path looked up again.
 * Absolute names are judged as a whole way, relative ones are entered component by component below
 * a base. Programs pass through the same step first and then get further checks on their way,
 * owner and mode. An invalid directory with an empty refusal means that something was missing or
 * could not be opened.
 */
#include "installcore/component_file_place.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/path_names.h"
#include "installcore/safe_directories.h"
#include "installcore/unzip_member_name.h"
#include "installcore/unzip_target_tree.h"

const char kThroughLink[] = "a directory on its way is a symbolic link";
const char kOthersCanChange[] =
    "a directory or link on its way can be changed by users other than root and the running user";
const char kMovedThere[] =
    "a directory on its way lies in another user's directory, where that user could have moved it";

namespace {

/// The absolute name's directory, when no other user can change the way to it.
ComponentFile placeAbsolute(const std::string& name) {
    ComponentFile file;
    VRString directory = dirName(name.c_str());
    JudgedDirectory judged = judgeExistingDirectory(directory.data());
    // Only these two outcomes are handled: for a missing directory the result keeps both an
    // invalid descriptor and an empty refusal, which callers read as missing.
    if (judged.way == DirectoryWay::unsafe) {
        file.refusal = kOthersCanChange;
    } else if (judged.way == DirectoryWay::safe) {
        file.name = baseName(name.c_str()).data();
        // O_PATH gives a handle that only marks the place, so the directory need not be readable;
        // it serves as the base for calls such as fstatat.
        file.directory.reset(open(directory.data(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    }
    return file;
}

/// The relative name's directory below base, entered without following links.
ComponentFile placeBelow(const std::string& base, const std::string& name) {
    ComponentFile file;
    MemberPath path = checkMemberName(name);
    if (path.verdict != MemberPath::Verdict::ok) {
        file.refusal = "it lies outside " + base;
        return file;
    }
    TargetTree tree(TargetTree::Making::nothing);
    if (tree.open(base) != 0) {
        return file;
    }
    // The last component is the file itself and is not entered: for "bin/setup/run" the tree
    // enters "bin" and "setup", and "run" becomes the name.
    TargetTree::Status status = tree.enter(path.components, path.components.size() - 1);
    if (status == TargetTree::Status::throughLink) {
        file.refusal = kThroughLink;
    } else if (status == TargetTree::Status::movable) {
        file.refusal = kMovedThere;
    } else if (status == TargetTree::Status::ok) {
        file.name = path.components.back();
        // The descriptor is duplicated because tree is local to this function, while the result
        // has to keep the directory open after it.
        file.directory.reset(fcntl(tree.directoryFd(), F_DUPFD_CLOEXEC, 0));
    }
    return file;
}

// An empty name counts as relative, so name[0] is read only when there is a character.
bool isAbsolute(const std::string& name) {
    return !name.empty() && name[0] == '/';
}

}  // namespace

ComponentFile placeComponentFile(const std::string& base, const std::string& name) {
    return isAbsolute(name) ? placeAbsolute(name) : placeBelow(base, name);
}

ComponentFile placeComponentProgram(const std::string& base, const std::string& name) {
    ComponentFile program = placeComponentFile(base, name);
    if (!program.directory) {
        return program;
    }
    // Below base the way from "/" is judged as well; an absolute name's way already was.
    DirectoryWay way =
        isAbsolute(name) ? DirectoryWay::safe : judgeExistingDirectory(dirName((base + "/" + name).c_str()).data()).way;
    struct stat status;
    if (way == DirectoryWay::unsafe) {
        program.refusal = kOthersCanChange;
    } else if (way == DirectoryWay::missing ||
               fstatat(program.directory.get(), program.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        // Missing: nothing was judged, so nothing is started.
    } else if (S_ISLNK(status.st_mode)) {
        // The status was taken with AT_SYMLINK_NOFOLLOW, so a link is seen as itself and refused
        // here, before the owner and mode tests could be applied to it.
        program.refusal = "it is a symbolic link";
    } else if ((status.st_uid != 0 && status.st_uid != geteuid()) || (status.st_mode & (S_IWGRP | S_IWOTH))) {
        // Owner and write bits must both pass: a root-owned program of mode 0755 is accepted, one
        // of mode 0775 is refused for its group write bit.
        program.refusal = "it can be changed by users other than root and the running user";
    } else {
        return program;
    }
    // Every refused or missing case ends here with the directory closed, so callers need to test
    // only the directory to know whether the program may be used.
    program.directory.reset();
    return program;
}
