// Unlinking many logged entries at once, directory by directory, on several threads.
#pragma once

#include <string>
#include <vector>

#include "installcore/installed_tree.h"

/// What InstalledTree::removeUnlessDirectory gives for each path, in the
/// paths' order. Runs of paths in one directory go to one worker, which
/// reaches them through its own InstalledTree over the bases.
std::vector<InstalledTree::Removal> removeUnlessDirectories(const std::vector<std::string>& bases,
                                                            const std::vector<std::string>& paths);
