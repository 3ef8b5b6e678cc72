/*
 * Saves the answers in a private directory made on the first call; later calls reuse it, whatever
 * temporary directory they name.
 */
#include "uninstall/uninstall_answers_file.h"

#include "installcore/component_program_answers.h"

const char* AnswersFile::write(const InstallInfo& answers, const char* temporaryDirectory) {
    if (!directory_.directory()[0] && !directory_.create(temporaryDirectory, "uninstall", "uninstall.inf")) {
        return nullptr;
    }
    return saveProgramAnswers(answers, directory_.file()) == 0 ? directory_.file() : nullptr;
}
