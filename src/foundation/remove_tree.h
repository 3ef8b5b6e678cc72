// Removing a file or a whole directory tree.
#pragma once

/// Removes a file, or a directory with everything below it. Symbolic links are
/// removed themselves, never followed, at the top as inside the tree.
/// Returns the result of the last removal (the path's own): 0 or -1.
int removeTree(const char* path);
