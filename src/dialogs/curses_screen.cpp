#include "dialogs/curses_screen.h"

#include "dialogs/screen_state.h"

#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <curses.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

namespace {

volatile sig_atomic_t cursesEndedFlag = 1;

// What a signal handler needs to hand the terminal back, prepared while curses starts.
termios shellModes;
volatile sig_atomic_t shellModesSaved = 0;
char leaveSequence[256];
size_t leaveLength = 0;

/// The terminal's texts that leave the full screen, show the cursor and reset the attributes.
void prepareLeaveSequence() {
    leaveLength = 0;
    for (const char* capability : {"sgr0", "cnorm", "rmcup"}) {
        const char* text = tigetstr(const_cast<char*>(capability));
        if (text == nullptr || text == reinterpret_cast<char*>(-1)) {
            continue;
        }
        size_t length = strlen(text);
        if (leaveLength + length < sizeof leaveSequence) {
            memcpy(leaveSequence + leaveLength, text, length);
            leaveLength += length;
        }
    }
}

bool openWithNewterm(const char* type) {
    return newterm(type, stdout, stdin) != nullptr;
}

TerminalOpener terminalOpener = openWithNewterm;

/// False once endwin has left the screen and nothing has brought it back (isendwin only reads
/// curses' state, so a signal handler may ask too). Leaving it again would send the leave
/// sequence again, which puts the cursor back where the screen began.
bool screenShown() {
    return !isendwin();
}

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
    shellModesSaved = tcgetattr(STDIN_FILENO, &shellModes) == 0 ? 1 : 0;
    if (!terminalOpener(getenv("TERM")) && !terminalOpener("ansi") && !terminalOpener("vt100")) {
        fputs("Can't initialize curses screen.Possible cause: your TERM is not set correctly\n", stdout);
        fflush(stdout);
    } else {
        prepareLeaveSequence();
    }
    cursesEndedFlag = 0;
}

void endCursesOnSignal() {
    if (cursesEndedFlag || !screenShown()) {
        return;
    }
    ssize_t written = write(STDOUT_FILENO, leaveSequence, leaveLength);
    (void)written;
    if (shellModesSaved) {
        tcsetattr(STDIN_FILENO, TCSANOW, &shellModes);
    }
    cursesEndedFlag = 1;
}

void endCurses() {
    if (screenShown()) {
        endwin();
    }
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
    if (screenShown()) {
        endwin();
    }
    fprintf(stderr, "\n%s\n", message);
    exit(1);
}
