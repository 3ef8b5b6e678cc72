// Dialog: one full-screen question or message under the header, with its callbacks.
#pragma once

#include "foundation/install_info.h"
#include "foundation/vr_string.h"

class DialogManager;

/// A screen with a text, an optional second text and an optional prompt with
/// a default answer. The setup callback fills it before it is shown, the next
/// callback checks and stores the accepted answer and returns the step result
/// (see DialogManager), the leave callback runs when it is left other than forward.
class Dialog {
public:
    using SetupCallback = int (*)(Dialog*);
    using NextCallback = int (*)(Dialog*);
    using LeaveCallback = void (*)(Dialog*);

    /// Capacity of the answer, including its NUL.
    static constexpr int kInputCapacity = 512;

    Dialog(const char* text, const char* prompt, const char* defaultText,
           SetupCallback setup, NextCallback next, LeaveCallback leave);
    virtual ~Dialog();
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    /// Shows the dialog and returns the step result.
    virtual int execute() = 0;

    /// NULL keeps the text, an empty text removes it.
    void setText(const char* text);
    void setText2(const char* text);
    void setPrompt(const char* text);
    void setDefault(const char* text);

    /// The typed answer, or the default when nothing was typed ("" without either).
    const char* input() const;
    /// The typed answer alone.
    const char* typed() const { return input_; }
    /// The answer's capacity including its NUL, at most kInputCapacity.
    void setMaxInput(int limit);

    void setSetupCallback(SetupCallback callback) { setup_ = callback; }
    void setNextCallback(NextCallback callback) { next_ = callback; }
    void setLeaveCallback(LeaveCallback callback) { leave_ = callback; }

    /// 1 once the next callback has chained the dialogs that follow.
    int answered() const { return answered_; }
    void setAnswered(int answered) { answered_ = answered; }
    /// 1: the dialog is not shown, executing it accepts it, "back" steps over it.
    int skip() const { return skip_; }
    void setSkip(int skip) { skip_ = skip; }

    void setProperty(const char* name, const char* value);
    void setProperty(const char* name, long value);
    const char* property(const char* name) const;
    /// -1 when the property is missing; else 0, with out set when the value is a number.
    int propertyLong(const char* name, long* out) const;

    /// Makes the manager the owner and the dialog its next step.
    void setAsNext(DialogManager* manager);
    /// Makes the manager the owner and appends the dialog to its steps.
    void appendTo(DialogManager* manager);
    DialogManager* owner() const { return owner_; }

    /// The next callback's result, 2 without one. A password read meanwhile
    /// has been taken by then and is wiped from the answer.
    int callNext();
    void callLeave();
    /// Reads the answer with echo: 1 Enter, 0 Control-B.
    int readInput();
    /// Reads the answer without echo: 1 Enter, 0 Control-B.
    int readPassword();
    /// The body of the question dialogs: 2 accepted, 1 back, or the setup callback's result.
    int run();
    /// The body of the alert: the texts, then a wait for one key.
    void showText();

    /// The header: vendor line and product; extra replaces "Installation/Uninstallation".
    static void setHeader(const char* product, const char* title, const char* extra);
    static void setHeader(const char* product, const char* title);
    static void setProduct(const char* product);
    /// Prints the text at the cursor and refreshes the screen.
    static void print(const char* text);
    /// Prints the text, leaving the cursor where it was, and refreshes the screen.
    static void printAtCursor(const char* text);
    /// Shows the message (default "Press Return to continue...") and waits for Return,
    /// on standard input and output when curses has ended.
    static void pause(const char* message);
    /// The next read takes Control-B as an ordinary character.
    static void disableBack();

    static VRString _title;
    static VRString _product;

protected:
    Dialog();
    /// 1: answers are converted to UTF-8 and the default is shown in UTF-8.
    void setConvertsToUTF8(int convert) { utf8_ = convert; }

private:
    void wipeHeldPassword();

    int answered_ = 0;
    int skip_ = 0;
    int utf8_ = 0;
    char input_[kInputCapacity] = "";
    VRString text_;
    VRString text2_;
    VRString prompt_;
    VRString default_;
    int limit_ = kInputCapacity;
    SetupCallback setup_ = nullptr;
    NextCallback next_ = nullptr;
    LeaveCallback leave_ = nullptr;
    DialogManager* owner_ = nullptr;
    InstallInfo properties_;
    int holdsPassword_ = 0;
};
