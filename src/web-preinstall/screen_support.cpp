/*
 * Connects a screen to the answers its manager holds, and gives the screens common ways to report
 * errors, format text and handle passwords. The screen needs an owner whose install info is
 * already set before its answers are read or used as a default.
 */
#include "web-preinstall/screen_support.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "dialogs/dialog_alert.h"
#include "dialogs/dialog_manager.h"

InstallInfo* screenAnswers(Dialog* screen) {
    return screen->owner()->installInfo();
}

void setScreenDefault(Dialog* screen, const char* key) {
    if (const char* value = screenAnswers(screen)->getValue(key)) {
        screen->setDefault(value);
    }
}

void showError(const char* message) {
    DialogAlert alert(message);
    alert.execute();
}

std::string formatMessage(const char* format, ...) {
    char message[4096];
    va_list args;
    va_start(args, format);
    vsnprintf(message, sizeof message, format, args);
    va_end(args);
    return message;
}

bool readNonEmptyPassword(Dialog* screen, const char* prompt, std::string& password) {
    do {
        Dialog::print(prompt);
        // On false, password holds what the caller passed in, or empty text after an empty entry.
        if (!screen->readPassword()) {
            return false;
        }
        password = screen->typed();
    } while (password.empty());
    return true;
}

void wipeText(std::string& text) {
    // Unlike a plain memset, explicit_bzero is not optimised away. It must come before clear,
    // which sets the size to 0.
    explicit_bzero(text.data(), text.size());
    text.clear();
}
