/*
 * Guards the curses screen with one process-wide flag, so ending or clearing it before the first
 * start does nothing.
 */
#include "dialogs/dialog_manager.h"

#include "dialogs/curses_screen.h"
#include "dialogs/screen_header.h"

int DialogManager::_winMode = 0;

DialogManager::DialogManager() = default;

DialogManager::~DialogManager() = default;

void DialogManager::initScreen() {
    if (_winMode == 0) {
        initCurses();
        _winMode = 1;
    } else {
        refreshScreen();
    }
}

void DialogManager::endScreen() {
    if (_winMode == 1) {
        // _winMode stays 1, so a later initScreen refreshes the screen instead of starting curses
        // again.
        endCurses();
    }
}

void DialogManager::endScreenOnSignal() {
    if (_winMode == 1) {
        endCursesOnSignal();
    }
}

void DialogManager::clearScreen() {
    if (_winMode == 1) {
        clearWithHeader();
    }
}
