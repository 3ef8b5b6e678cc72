// What every web-server screen does with its answers section and its errors.
#pragma once

#include <string>

#include "dialogs/dialog.h"
#include "foundation/install_info.h"

/// The WebServer section that the screen's owner holds as its answers.
InstallInfo* screenAnswers(Dialog* screen);
/// The section's value of the key, when present, becomes the screen's default.
void setScreenDefault(Dialog* screen, const char* key);
/// Shows the message in an alert and waits for a key.
void showError(const char* message);
/// The formatted text (at most 4095 bytes).
std::string formatMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
/// Reads a password at the prompt until one is typed: false on Control-B.
bool readNonEmptyPassword(Dialog* screen, const char* prompt, std::string& password);
/// Overwrites the text before it is released.
void wipeText(std::string& text);
