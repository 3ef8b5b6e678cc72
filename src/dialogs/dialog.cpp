/*
 * Shows a screen of text with an optional prompt, reads an answer and reports by a number how to
 * go on. run calls the setup callback first, then draws the header, texts and prompt and reads
 * into the input buffer, which readPassword fills too. The next and leave callbacks can look at
 * the answer through input(); a held password is wiped as soon as they return, and at the latest
 * in the destructor. Title and product are shared by all dialogs.
 */
#include "dialogs/dialog.h"

#include "dialogs/curses_screen.h"
#include "dialogs/dialog_manager.h"
#include "dialogs/line_editor.h"
#include "dialogs/screen_header.h"
#include "foundation/charset.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// A title or product set through one dialog stays for later headers until it is replaced.
VRString Dialog::_title("Tarvik Inc.");
VRString Dialog::_product("Kelvora");

namespace {

/// Room for the answer of Dialog::pause, including its NUL.
constexpr int kPauseAnswerCapacity = 48;

/// Copies text into a buffer of the given capacity; a text that does not fit
/// is cut before the first UTF-8 character that would not fit whole.
void copyWholeCharacters(char* buffer, int capacity, const char* text) {
    size_t length = strlen(text);
    size_t room = static_cast<size_t>(capacity - 1);
    if (length > room) {
        length = room;
        // text[length] is the first byte left out. If it continues a character, the cut moves back
        // to that character's first byte: "abé" is 4 bytes, so with capacity 4 the cut at 3 moves
        // to 2 and "ab" remains.
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) {
            --length;
        }
    }
    memmove(buffer, text, length);
    buffer[length] = '\0';
}

// NULL keeps the old value, while an empty string replaces it.
void assignIfGiven(VRString& field, const char* text) {
    if (text) {
        field = text;
    }
}

}  // namespace

Dialog::Dialog(const char* text, const char* prompt, const char* defaultText,
               SetupCallback setup, NextCallback next, LeaveCallback leave)
    : text_(text), prompt_(prompt), default_(defaultText), setup_(setup), next_(next), leave_(leave) {}

Dialog::Dialog() : Dialog(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) {}

Dialog::~Dialog() {
    wipeHeldPassword();
}

void Dialog::setText(const char* text) {
    assignIfGiven(text_, text);
}

void Dialog::setText2(const char* text) {
    assignIfGiven(text2_, text);
}

void Dialog::setPrompt(const char* text) {
    assignIfGiven(prompt_, text);
}

void Dialog::setDefault(const char* text) {
    assignIfGiven(default_, text);
}

// A typed answer goes before the default, and the result is never NULL. It points into the dialog,
// so wiping the password also empties what an earlier caller still holds.
const char* Dialog::input() const {
    if (input_[0]) {
        return input_;
    }
    return default_.data() ? default_.data() : "";
}

void Dialog::setMaxInput(int limit) {
    // At least 1, because the NUL needs a byte even when no character fits.
    limit_ = std::clamp(limit, 1, kInputCapacity);
}

void Dialog::setProperty(const char* name, const char* value) {
    properties_.setValue(name, value);
}

void Dialog::setProperty(const char* name, long value) {
    char text[32];
    snprintf(text, sizeof text, "%ld", value);
    properties_.setValue(name, text);
}

const char* Dialog::property(const char* name) const {
    return properties_.getValue(name);
}

int Dialog::propertyLong(const char* name, long* out) const {
    const char* text = property(name);
    if (!text) {
        return -1;
    }
    long value = 0;
    // A property that does not start with a number leaves *out untouched and still returns 0; -1
    // means the property is missing.
    if (sscanf(text, "%ld", &value) == 1) {
        *out = value;
    }
    return 0;
}

void Dialog::setAsNext(DialogManager* manager) {
    owner_ = manager;
    manager->setNext(this);
}

void Dialog::appendTo(DialogManager* manager) {
    owner_ = manager;
    manager->append(this);
}

int Dialog::callNext() {
    // The callback runs before the wipe, as it may need the password. Without a callback the
    // result is 2, the same as run gives for an accepted answer.
    int result = next_ ? next_(this) : 2;
    wipeHeldPassword();
    return result;
}

void Dialog::callLeave() {
    if (leave_) {
        leave_(this);
    }
    wipeHeldPassword();
}

int Dialog::readInput() {
    int result = ::readInput(input_, limit_);
    if (result == 1 && utf8_) {
        if (char* converted = toUTF8(input_)) {
            // The converted text can be longer than what was typed, so it is cut to the limit at a
            // whole character. When there is no conversion result, the input stays as typed.
            copyWholeCharacters(input_, limit_, converted);
            free(converted);
        }
    }
    return result;
}

int Dialog::readPassword() {
    // Set before reading, so that an abandoned entry is wiped as well.
    holdsPassword_ = 1;
    return ::readPassword(input_, limit_);
}

void Dialog::wipeHeldPassword() {
    if (holdsPassword_) {
        // Unlike a plain memset, this call is not dropped by the optimizer. It clears the whole
        // buffer, whatever the input limit is.
        explicit_bzero(input_, sizeof input_);
        holdsPassword_ = 0;
    }
}

int Dialog::run() {
    if (setup_) {
        // A nonzero result from setup ends the run before anything is drawn and becomes run's own
        // result.
        if (int result = setup_(this)) {
            return result;
        }
    }
    // Tested after setup, so a skip decided there still counts.
    if (skip_) {
        return 2;
    }
    clearWithHeader();
    for (const VRString* text : {&text_, &text2_}) {
        if (text->data()) {
            printText(text->data());
            printText("\n\n");
        }
    }
    if (prompt_.data()) {
        printText(prompt_.data());
        if (default_.data()) {
            // NULL here means the default is shown as stored; the free below accepts that too.
            char* shown = utf8_ ? toUTF8IfNeeded(default_.data()) : nullptr;
            printText(" [");
            printText(shown ? shown : default_.data());
            printText("]: ");
            free(shown);
        } else {
            printText(": ");
            // With no default to offer, an earlier answer is dropped before the new one is read.
            input_[0] = '\0';
        }
    }
    return readInput() == 1 ? 2 : 1;
}

void Dialog::showText() {
    clearWithHeader();
    for (const VRString* text : {&text_, &text2_}) {
        if (text->data()) {
            printText(text->data());
            printText("\n");
        }
    }
    // The empty message leaves just the "Press any key" line of pauseScreen.
    pauseScreen("%s", "");
}

void Dialog::setHeader(const char* product, const char* title, const char* extra) {
    assignIfGiven(_title, title);
    assignIfGiven(_product, product);
    setHeaderText(_product.data(), _title.data(), extra);
}

void Dialog::setHeader(const char* product, const char* title) {
    assignIfGiven(_title, title);
    assignIfGiven(_product, product);
    setHeaderText(product, _title.data(), nullptr);
}

void Dialog::setProduct(const char* product) {
    assignIfGiven(_product, product);
    setHeaderText(_product.data(), _title.data(), nullptr);
}

void Dialog::print(const char* text) {
    if (text) {
        printText(text);
    }
    // Done for NULL too, so print(nullptr) brings earlier output to the screen.
    refreshScreen();
}

void Dialog::printAtCursor(const char* text) {
    if (text) {
        printKeepCursor(text);
        refreshScreen();
    }
}

void Dialog::pause(const char* message) {
    const char* shown = message ? message : "Press Return to continue...";
    char answer[kPauseAnswerCapacity];
    // While curses is off, the message and the wait go through standard output and input; drawing
    // would bring the full screen back. The answer is thrown away in both cases.
    if (cursesEnded()) {
        printf("\n%s\n", shown);
        fflush(stdout);
        if (!fgets(answer, sizeof answer, stdin)) {
            answer[0] = '\0';
        }
        return;
    }
    printText("\n");
    printText(shown);
    printText("\n");
    ::readInput(answer, sizeof answer);
}

void Dialog::disableBack() {
    disableBackOnce();
}
