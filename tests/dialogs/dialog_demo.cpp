// A small program that shows one question and then the answer, for the tests
// that run it in a terminal emulator.
#include "dialogs/dialog_alert.h"
#include "dialogs/dialog_input.h"
#include "dialogs/dialog_manager.h"

#include <string>

int main() {
    Dialog::setHeader("Orvane Server Products", "Tarvik");
    DialogManager::initScreen();
    DialogInput question("Where should the servers go? (100% of them)", "Install location",
                         "/usr/quillon/servers", nullptr, nullptr, nullptr, 0);
    int result = question.execute();
    std::string answer = std::string("Answer: ") + question.input();
    DialogAlert(answer.c_str()).execute();
    DialogManager::endScreen();
    return result == 2 ? 0 : 3;
}
