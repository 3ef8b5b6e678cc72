/*
 * Keeps the header lines for the whole run and draws them whenever the screen is cleared.
 * setHeaderText changes only the stored strings, so a new title appears with the next
 * clearWithHeader.
 */
#include "dialogs/screen_header.h"

#include "dialogs/screen_state.h"

#include <cstring>
#include <curses.h>
#include <string>

namespace {

std::string& firstHeaderLine() {
    static std::string line = "Tarvik";
    return line;
}

std::string& headerTitle() {
    static std::string title = "Orvane Server Family Installation/Uninstallation";
    return title;
}

}  // namespace

void setHeaderText(const char* product, const char* firstLine, const char* extra) {
    if (product) {
        headerTitle() = std::string(product) + (extra ? std::string(" ") + extra : " Installation/Uninstallation");
    }
    if (firstLine) {
        firstHeaderLine() = firstLine;
    }
}

void printCentered(int width, const char* text) {
    // Signed arithmetic makes the count negative for text wider than width, which then prints
    // without blanks; width 79 and 9 characters give 35.
    long long blanks = (static_cast<long long>(width) - static_cast<long long>(strlen(text))) / 2;
    for (long long i = 0; i < blanks; ++i) {
        waddch(stdscr, ' ');
    }
    waddstr(stdscr, text);
    waddch(stdscr, '\n');
}

void clearWithHeader() {
    // One column stays free, so the dashes do not wrap onto another row.
    int width = getmaxx(stdscr) - 1;
    wclear(stdscr);
    waddch(stdscr, '\n');
    printCentered(width, firstHeaderLine().c_str());
    printCentered(width, headerTitle().c_str());
    for (int i = 0; i < width; ++i) {
        waddch(stdscr, '-');
    }
    waddstr(stdscr, "\n\n");
    setCursesEnded(0);
}
