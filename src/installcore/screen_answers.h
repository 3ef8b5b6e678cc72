// What the shared screens need from their wizard: the answers, the session, yes/no and error alerts.
#pragma once

class Dialog;
class InstallInfo;
class SetupSession;

/// 1 when the answer counts as the word: an empty answer (or one starting with a
/// newline) counts as both; one starting with "Y" or "y" as "Yes"; any other as "No".
int answerIs(const char* answer, const char* word);
int answerIsNo(const char* answer);
int answerIsYes(const char* answer);

/// The answers of the dialog's wizard.
InstallInfo* answersOf(Dialog* dialog);
/// The program's session, the user data of the dialog's wizard.
SetupSession* sessionOf(Dialog* dialog);

/// The answers' value of the key, in UTF-8, becomes the dialog's default when it is not empty.
void presetDefault(Dialog* dialog, const char* key);

/// Shows the text as an alert and waits for a key.
void showAlert(const char* text);
/// Shows "ERROR: " + message as an alert.
void showError(const char* message);
