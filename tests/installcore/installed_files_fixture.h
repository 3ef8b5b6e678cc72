// A server root, a package source directory and a component with real archives, for the installed-file tests.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>
#include <zlib.h>

#include "installcore/product.h"
#include "package_fixture.h"
#include "support/file_text.h"
#include "support/temp_dir.h"
#include "unzip_test_support.h"

namespace installed {

inline std::string crcOf(const std::string& bytes) {
    return std::to_string(crc32_z(0, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
}

inline ino_t inodeOf(const std::string& path) {
    struct stat status = {};
    return lstat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

/// A temporary directory holding the server root "root" and the package source "source".
class Setup {
public:
    Setup() {
        std::filesystem::create_directories(root());
        std::filesystem::create_directories(files());
    }

    std::string root() const { return dir_.file("root"); }
    std::string source() const { return dir_.file("source"); }
    /// Where the files that go into archives are written.
    std::string files() const { return dir_.file("files"); }
    std::string path(const std::string& relative) const { return dir_.file(relative); }
    std::string inRoot(const std::string& relative) const { return root() + "/" + relative; }
    std::string logPath(const std::string& nickname = "comp") const {
        return root() + "/setup/" + nickname + "/" + nickname + ".log";
    }
    std::string log(const std::string& nickname = "comp") const { return testsupport::readFile(logPath(nickname)); }

    /// Writes a file below files() (parents created), with the given mode.
    void writeFile(const std::string& relative, const std::string& bytes, mode_t mode = 0644) const {
        std::string target = files() + "/" + relative;
        std::filesystem::create_directories(std::filesystem::path(target).parent_path());
        testsupport::writeFile(target, bytes);
        chmod(target.c_str(), mode);
    }
    void writeLink(const std::string& relative, const std::string& target) const {
        std::filesystem::create_symlink(target, files() + "/" + relative);
    }

    /// Runs `zip -y` in files() to make source()/archive of the named entries
    /// (a name ending in "/" adds the directory alone), in this order.
    void zip(const std::string& archive, const std::vector<std::string>& entries) const {
        std::filesystem::create_directories(source());
        std::vector<std::string> args = {"-y", source() + "/" + archive};
        args.insert(args.end(), entries.begin(), entries.end());
        unziptest::runZip(files(), args);
    }

    /// A component "comp" logging to comp/comp.log, with the given further keys.
    std::unique_ptr<Product> component(fixture::Keys keys = {}) const {
        keys.insert(keys.begin(), {{"NickName", "comp"}, {"LogFile", "comp/comp.log"}});
        return fixture::product(keys);
    }

    VRString install(Product& product, InstallInfo* answers = nullptr) const {
        InstallInfo none;
        return product.install(root().c_str(), source().c_str(), answers ? answers : &none);
    }

private:
    testsupport::TempDir dir_;
};

inline std::string text(const VRString& message) {
    return message.data() ? message.data() : "";
}

}  // namespace installed
