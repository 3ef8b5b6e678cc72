/*
 * Reads one line from the curses screen into the caller's buffer and handles the editing keys
 * itself. Each read takes over text placed in tmpBuf beforehand, loops over single keys and leaves
 * through finishRead. That hook and the Control-B switch are state shared by all reads: a
 * returning read clears the hook, but only one that ends with Enter resets the switch.
 */
#include "dialogs/line_editor.h"

#include "dialogs/curses_screen.h"

#include <algorithm>
#include <cstring>
#include <curses.h>

int bufFull = 0;
char tmpBuf[1024] = "";
int cursey = 0;
int cursex = 0;

namespace {

constexpr int kControlB = 2;
constexpr int kBackspace = 8;
constexpr int kEnter = 10;
constexpr int kCarriageReturn = 13;
constexpr int kControlU = 21;
constexpr int kDelete = 127;
constexpr int kLastByte = 255;

int backDisabled = 0;

/// A row and column of the screen.
struct ScreenPosition {
    int row;
    int column;
};

/// Erases what was echoed from the given position up to the cursor, the echo
/// of the editing key included (it may have wrapped onto the next row).
void eraseEchoFrom(ScreenPosition from, int keyRow) {
    // Rows below the start are cleared first and the start row last, so the cursor ends where the
    // next character belongs. keyRow counts too, in case the echo left the cursor above the row
    // where the key was typed.
    for (int row = std::max(getcury(stdscr), keyRow); row > from.row; --row) {
        wmove(stdscr, row, 0);
        wclrtoeol(stdscr);
    }
    wmove(stdscr, from.row, from.column);
    wclrtoeol(stdscr);
}

/// Takes over the pre-typed line, bounded by the buffer; returns its length.
int takePretypedLine(char* buffer, int limit, ScreenPosition& start) {
    if (!bufFull) {
        buffer[0] = '\0';
        start = {getcury(stdscr), getcurx(stdscr)};
        return 0;
    }
    // strnlen stays inside tmpBuf even without a NUL, and limit - 1 leaves room for the
    // terminator: a limit of 5 takes over at most 4 characters.
    int length = static_cast<int>(std::min(strnlen(tmpBuf, sizeof tmpBuf), static_cast<size_t>(limit - 1)));
    memcpy(buffer, tmpBuf, static_cast<size_t>(length));
    buffer[length] = '\0';
    // The start is where the pre-typed text begins, so Control-U erases that text as well.
    start = {cursey, cursex};
    return length;
}

/// Ends a read: the text is terminated and echo is back on.
int finishRead(char* buffer, int position, int echoInput, int result) {
    buffer[position] = '\0';
    if (!echoInput) {
        echo();
    }
    bufFull = 0;
    return result;
}

}  // namespace

int readLine(char* buffer, int limit, int echoInput) {
    // Keeps limit - 1 from going negative; the buffer must have room for the NUL even when limit
    // is 0.
    limit = std::max(limit, 1);
    if (!echoInput) {
        noecho();
    }
    wrefresh(stdscr);
    ScreenPosition start{0, 0};
    int position = takePretypedLine(buffer, limit, start);
    for (;;) {
        // Taken before the key is read, because its echo moves the cursor.
        int row = getcury(stdscr);
        int column = getcurx(stdscr);
        int key = wgetch(stdscr);
        if (key == ERR) {
            screenFatal("Could not read your input. Exiting.\n");
        }
        if (key == kCarriageReturn || key > kLastByte) {
            // Codes above a byte are curses events (a resized window), not typed keys.
            continue;
        }
        if (key == kEnter) {
            wmove(stdscr, getcury(stdscr) + 1, 0);
            backDisabled = 0;
            return finishRead(buffer, position, echoInput, 1);
        }
        // With back disabled the key falls through to the end of the loop and is stored as byte 2.
        if (key == kControlB && !backDisabled) {
            return finishRead(buffer, position, echoInput, 0);
        }
        if (key == kControlU) {
            position = 0;
            if (echoInput) {
                eraseEchoFrom(start, row);
            }
            continue;
        }
        if (key == kBackspace || key == kDelete) {
            if (position == 0) {
                // There is nothing to delete, but the echo of the key itself has to go.
                if (echoInput) {
                    eraseEchoFrom({row, start.column}, row);
                } else {
                    wmove(stdscr, row, start.column);
                }
                continue;
            }
            --position;
            if (echoInput) {
                // At column 0 the deleted character is at the end of the row above: with 80
                // columns, row 7 column 0 goes back to row 6 column 79.
                ScreenPosition previous = column > 0 ? ScreenPosition{row, column - 1}
                                                     : ScreenPosition{row - 1, getmaxx(stdscr) - 1};
                eraseEchoFrom(previous, row);
            }
            continue;
        }
        // With a limit of 5, positions 0 to 3 take characters and a fifth one ends the program, so
        // the NUL fits.
        if (position >= limit - 1) {
            screenFatal("That's way too long. Exiting.\n");
        }
        buffer[position++] = static_cast<char>(key);
    }
}

int readInput(char* buffer, int limit) {
    return readLine(buffer, limit, 1);
}

int readPassword(char* buffer, int limit) {
    return readLine(buffer, limit, 0);
}

void disableBackOnce() {
    backDisabled = 1;
}

void enableBack() {
    backDisabled = 0;
}

int askYesNo(int defaultAnswer) {
    char answer[5];
    readInput(answer, sizeof answer);
    if (answer[0] == '\0') {
        return defaultAnswer;
    }
    return answer[0] == 'y' || answer[0] == 'Y';
}
