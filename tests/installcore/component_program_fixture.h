// A server root, a package and recording shell scripts for the component-program tests.
#pragma once

#include <filesystem>
#include <string>
#include <sys/stat.h>

#include "foundation/install_info.h"
#include "installcore/component_program_answers.h"
#include "support/file_text.h"
#include "support/temp_dir.h"

namespace programs {

/// The server root's name holds a blank and a command substitution: neither may change
/// what runs.
class Layout {
public:
    Layout() {
        std::filesystem::create_directories(root());
        std::filesystem::create_directories(component());
        InstallInfo answers;
        answers.setValue("ServerRoot", root().c_str());
        answers.setValue("ConfigDirectoryAdminPwd", "secret");
        saveProgramAnswers(answers, cache().c_str());
    }

    std::string root() const { return dir_.file("server root $(touch x)"); }
    std::string package() const { return dir_.file("package"); }
    /// The component's source directory, "SourcePath" = "comp".
    std::string component() const { return package() + "/comp"; }
    std::string cache() const { return dir_.file("install cache.inf"); }
    std::string record() const { return dir_.file("record"); }
    std::string file(const std::string& relative) const { return dir_.file(relative); }

    /// A program that writes its working directory, its arguments and the mode of the file
    /// after "-f" to record(), then runs the last line (an exit or a kill).
    void writeRecorder(const std::string& path, const std::string& lastLine = "exit 0") const {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        testsupport::writeFile(path, "#!/bin/sh\n"
                                     "{\n"
                                     "  printf 'cwd=%s\\n' \"$(pwd)\"\n"
                                     "  printf 'program=%s\\n' \"$0\"\n"
                                     "  previous=\n"
                                     "  for argument in \"$@\"; do\n"
                                     "    printf 'arg=%s\\n' \"$argument\"\n"
                                     "    if [ \"$previous\" = -f ]; then\n"
                                     "      printf 'mode=%s\\n' \"$(stat -c %a \"$argument\")\"\n"
                                     "    fi\n"
                                     "    previous=$argument\n"
                                     "  done\n"
                                     "} > '" + record() + "'\n" + lastLine + "\n");
        chmod(path.c_str(), 0755);
    }

    std::string recorded() const { return testsupport::readFile(record()); }

    /// True when the command substitution in the root's name ran anywhere.
    bool substitutionRan() const {
        for (const std::string& directory : {dir_.path(), root(), package(), component(),
                                             std::filesystem::current_path().string()}) {
            if (testsupport::fileExists(directory + "/x")) {
                return true;
            }
        }
        return false;
    }

private:
    testsupport::TempDir dir_;
};

/// "cwd=<directory>", "program=<path>" and an "arg=" line per argument, with "mode=600"
/// after the file of "-f".
inline std::string expectedRecord(const std::string& directory, const std::string& program,
                                  std::initializer_list<std::string> arguments) {
    std::string text = "cwd=" + directory + "\nprogram=" + program + "\n";
    std::string previous;
    for (const std::string& argument : arguments) {
        text += "arg=" + argument + "\n";
        if (previous == "-f") {
            text += "mode=600\n";
        }
        previous = argument;
    }
    return text;
}

}  // namespace programs
