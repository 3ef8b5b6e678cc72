// Package trees and single Products for the component-model tests.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "installcore/product.h"
#include "support/file_text.h"
#include "support/temp_dir.h"

namespace fixture {

/// A source directory of .inf files written by the test.
class PackageTree {
public:
    const std::string& path() const { return dir_.path(); }
    std::string file(const std::string& relative) const { return dir_.file(relative); }

    /// Writes the file below the directory, creating its parent directories.
    void write(const std::string& relative, const std::string& text) const {
        std::filesystem::create_directories(std::filesystem::path(file(relative)).parent_path());
        testsupport::writeFile(file(relative), text);
    }

private:
    testsupport::TempDir dir_;
};

using Keys = std::vector<std::pair<const char*, const char*>>;

/// A Product that owns a document holding the given keys.
inline std::unique_ptr<Product> product(const Keys& keys) {
    auto info = std::make_unique<InstallInfo>();
    for (const auto& [name, value] : keys) {
        info->setValue(name, value);
    }
    return std::make_unique<Product>(std::move(info));
}

/// Appends a child over the given keys to parent (whose list owns it).
inline Product* addChild(Product& parent, const Keys& keys) {
    Product* child = product(keys).release();
    parent.children()->push(child);
    return child;
}

/// Products with these nicknames and dependencies ("" for none), owned by the holder.
class Products {
public:
    Product* add(const char* nickname, const char* dependencies = "", const char* version = "4.0") {
        Keys keys = {{"NickName", nickname}, {"Version", version}};
        if (*dependencies) {
            keys.push_back({"Dependencies", dependencies});
        }
        owned_.push_back(product(keys));
        return owned_.back().get();
    }

private:
    std::vector<std::unique_ptr<Product>> owned_;
};

/// The NickNames of a list, in order, joined with blanks.
inline std::string nicknames(const ProductList& list) {
    std::string text;
    for (int i = 0; i < list.count(); ++i) {
        const char* nickname = list.at(i)->get("NickName");
        text += (i ? " " : "") + std::string(nickname ? nickname : "-");
    }
    return text;
}

}  // namespace fixture
