// What the terminal shows, read back in the child under test from curses' record of it.
#pragma once

#include <string>
#include <vector>

namespace dialogtest {

/// Brings the terminal up to date, then returns every screen row as it was
/// sent to the terminal (trailing blanks removed), one "\n" after each row,
/// followed by "@<row>,<column>" of the cursor.
std::string screenSnapshot();

/// The rows of a snapshot, without the cursor line.
std::vector<std::string> snapshotRows(const std::string& snapshot);
/// The "<row>,<column>" of the cursor in a snapshot.
std::string snapshotCursor(const std::string& snapshot);

}  // namespace dialogtest
