// The curses screen on the terminal: start, end, refresh, plain output and the fatal exit.
#pragma once

/// Starts curses on standard output and input with the terminal type of TERM,
/// else "ansi", else "vt100"; prints a notice when none can be started.
void initCurses();
/// Ends curses (endwin); the terminal is back in its own modes. A screen already left, and
/// not shown since, is not left again.
void endCurses();
/// Hands the terminal back as it was before curses started, with async-signal-safe
/// calls only (for a signal handler that ends the program); nothing when curses is not on.
void endCursesOnSignal();
/// 1 before curses is started and after endCurses, 0 once anything draws again.
int cursesEnded();
/// Brings the screen up to date, also after endCurses.
void refreshScreen();

/// Prints the text at the cursor, as it is.
void printText(const char* text);
/// Prints the text at the cursor and puts the cursor back where it was.
void printKeepCursor(const char* text);
/// Prints the formatted text and "Press any key to continue.", then waits for
/// one key and returns its code.
int pauseScreen(const char* format, ...) __attribute__((format(printf, 1, 2)));
/// Ends the screen, writes the formatted text to standard error and exits with status 1.
[[noreturn]] void screenFatal(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// Starts a curses screen of the terminal type on standard output and input;
/// false when the type cannot be started.
using TerminalOpener = bool (*)(const char* type);
/// Replaces the opener initCurses uses (for tests); nullptr restores newterm.
void setTerminalOpener(TerminalOpener opener);
