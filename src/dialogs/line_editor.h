// Line input on the curses screen: Enter, Control-B (back), Control-U, Backspace.
#pragma once

/// The pre-typed-line hook: when bufFull is 1, the next read starts with the
/// text of tmpBuf, already shown on the screen at row cursey, column cursex.
/// Every read that returns clears bufFull.
extern "C" {
extern int bufFull;
extern char tmpBuf[1024];
extern int cursey;
extern int cursex;
}

/// Reads one line into buffer, whose capacity including the NUL is limit.
/// Returns 1 when the line ended with Enter, 0 when it ended with Control-B.
/// Input that cannot be read, and typing the limit-th character, end the
/// program. echoInput 0 reads without echo (passwords).
int readLine(char* buffer, int limit, int echoInput);
int readInput(char* buffer, int limit);
int readPassword(char* buffer, int limit);

/// The next read takes Control-B as an ordinary character; the next read that
/// ends with Enter makes it "back" again.
void disableBackOnce();
void enableBack();

/// Reads up to 4 characters: empty gives defaultAnswer, "y..." or "Y..." 1, anything else 0.
int askYesNo(int defaultAnswer);
