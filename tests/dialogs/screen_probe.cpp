/*
 * Turns curses' record of the terminal into plain text in the child, and takes that text apart
 * again in the test.
 */
#include "screen_probe.h"

#include <curses.h>

namespace dialogtest {

std::string screenSnapshot() {
    // Pending keys must not cut the update short.
    typeahead(-1);
    wrefresh(stdscr);
    int cursorRow = getcury(stdscr);
    int cursorColumn = getcurx(stdscr);
    std::string snapshot;
    std::string row(static_cast<size_t>(COLS) + 1, '\0');
    for (int line = 0; line < LINES; ++line) {
        int length = mvwinnstr(curscr, line, 0, row.data(), COLS);
        std::string text = row.substr(0, length > 0 ? static_cast<size_t>(length) : 0);
        // For an all-blank row the search gives npos, and npos + 1 is 0, so the whole row is
        // erased.
        text.erase(text.find_last_not_of(' ') + 1);
        snapshot += text + "\n";
    }
    // Reading the rows moved curscr's cursor, so it is put back where stdscr had it.
    wmove(curscr, cursorRow, cursorColumn);
    snapshot += "@" + std::to_string(cursorRow) + "," + std::to_string(cursorColumn);
    return snapshot;
}

std::vector<std::string> snapshotRows(const std::string& snapshot) {
    std::vector<std::string> rows;
    size_t at = 0;
    for (size_t end; (end = snapshot.find('\n', at)) != std::string::npos; at = end + 1) {
        rows.push_back(snapshot.substr(at, end - at));
    }
    return rows;
}

std::string snapshotCursor(const std::string& snapshot) {
    size_t at = snapshot.rfind('@');
    return at == std::string::npos ? std::string() : snapshot.substr(at + 1);
}

}  // namespace dialogtest
