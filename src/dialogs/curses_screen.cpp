#include "dialogs/curses_screen.h"

#include "dialogs/screen_state.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <curses.h>

namespace {

int cursesEndedFlag = 1;

bool openWithNewterm(const char* type) {
    return newterm(type, stdout, stdin) != nullptr;
}

TerminalOpener terminalOpener = openWithNewterm;

/// Longer formatted texts are cut to 1023 bytes.
constexpr size_t kMessageCapacity = 1024;

}  // namespace

void setCursesEnded(int ended) {
    cursesEndedFlag = ended;
}

void setTerminalOpener(TerminalOpener opener) {
    terminalOpener = opener ? opener : openWithNewterm;
}

void initCurses() {
    if (!terminalOpener(getenv("TERM")) && !terminalOpener("ansi") && !terminalOpener("vt100")) {
        fputs("Can't initialize curses screen.Possible cause: your TERM is not set correctly\n", stdout);
        fflush(stdout);
    }
    cursesEndedFlag = 0;
}

void endCurses() {
    endwin();
    cursesEndedFlag = 1;
}

int cursesEnded() {
    return cursesEndedFlag;
}

void refreshScreen() {
    wrefresh(stdscr);
    cursesEndedFlag = 0;
}

void printText(const char* text) {
    waddstr(stdscr, text);
}

void printKeepCursor(const char* text) {
    int row = getcury(stdscr);
    int column = getcurx(stdscr);
    waddstr(stdscr, text);
    wmove(stdscr, row, column);
}

int pauseScreen(const char* format, ...) {
    char message[kMessageCapacity];
    va_list args;
    va_start(args, format);
    vsnprintf(message, sizeof message, format, args);
    va_end(args);
    waddstr(stdscr, message);
    waddstr(stdscr, "Press any key to continue.\n");
    wrefresh(stdscr);
    cursesEndedFlag = 0;
    return wgetch(stdscr);
}

void screenFatal(const char* format, ...) {
    char message[kMessageCapacity];
    va_list args;
    va_start(args, format);
    vsnprintf(message, sizeof message, format, args);
    va_end(args);
    endwin();
    fprintf(stderr, "\n%s\n", message);
    exit(1);
}
