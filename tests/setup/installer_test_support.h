// Packages and server roots written by the setup tests, and an Installer over them.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "foundation/install_info.h"
#include "foundation/message_table.h"
#include "setup/installer_session.h"
#include "support/file_text.h"
#include "support/temp_dir.h"

namespace setuptest {

/// A component NickName and the text of its description.
using Descriptions = std::vector<std::pair<std::string, std::string>>;

inline void writeText(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    testsupport::writeFile(path, text);
}

/// setup.inf listing the components, each description at <nick>/<nick>.inf below directory.
inline void writePackage(const std::string& directory, const Descriptions& components) {
    std::string setupInf = "[General]\nName = Test Suite\nVendor = Orvane\nComponents = ";
    std::string sections;
    for (size_t i = 0; i < components.size(); ++i) {
        const std::string& nickname = components[i].first;
        setupInf += (i ? ", " : "") + nickname;
        sections += "[" + nickname + "]\nComponentInfoFile = " + nickname + "/" + nickname + ".inf\n";
        writeText(directory + "/" + nickname + "/" + nickname + ".inf", components[i].second);
    }
    writeText(directory + "/setup.inf", setupInf + "\n" + sections);
}

/// A description of a leaf component.
inline std::string leaf(const std::string& nickname, const std::string& extra = "", const std::string& version = "4.2") {
    return "[General]\nName = Component " + nickname + "\nNickName = " + nickname + "\nVersion = " + version +
           "\nBuildNumber = 26.1217\n" + extra;
}

/// An Installer with its answers and the built-in message texts.
class InstallerTest {
public:
    InstallerTest() {
        fillMessageTable(nullptr);
        installer.setAnswers(std::make_unique<InstallInfo>());
        installer.startDir = dir.path().c_str();
    }

    /// Loads the package written at dir/package.
    int loadPackage(const Descriptions& components) {
        writePackage(dir.file("package"), components);
        return installer.loadPackage(dir.file("package").c_str(), "setup.inf");
    }

    Product* component(const char* nickname) {
        if (Product* leafEntry = installer.flatList->find(nickname)) {
            return leafEntry;
        }
        return installer.package()->findChild(nickname);
    }

    void select(std::initializer_list<const char*> nicknames) {
        for (const char* nickname : nicknames) {
            component(nickname)->selected = 1;
        }
    }

    testsupport::TempDir dir;
    Installer installer;
};

}  // namespace setuptest
