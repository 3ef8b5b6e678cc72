#include "uninstall/uninstall_answers_file.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "installcore/component_program_answers.h"

namespace {

constexpr char kFileName[] = "/uninstall.inf";

}  // namespace

const char* AnswersFile::write(const InstallInfo& answers, const char* temporaryDirectory) {
    if (!directory_[0]) {
        char pattern[PATH_MAX];
        int length = snprintf(pattern, sizeof pattern, "%s/uninstall.XXXXXX", temporaryDirectory);
        if (length < 0 || static_cast<size_t>(length) + sizeof kFileName > sizeof pattern || !mkdtemp(pattern)) {
            return nullptr;
        }
        snprintf(directory_, sizeof directory_, "%s", pattern);
        memcpy(file_, pattern, static_cast<size_t>(length));
        memcpy(file_ + length, kFileName, sizeof kFileName);
    }
    return saveProgramAnswers(answers, file_) == 0 ? file_ : nullptr;
}

void AnswersFile::remove() {
    if (file_[0]) {
        unlink(file_);
        file_[0] = '\0';
    }
    if (directory_[0]) {
        rmdir(directory_);
        directory_[0] = '\0';
    }
}
