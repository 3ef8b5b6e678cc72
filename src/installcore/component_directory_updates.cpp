// The configuration-directory updates that follow a component's post-install program.
#include <string>
#include <string_view>
#include <vector>

#include "directory/config_tree_dns.h"
#include "directory/ldap_url_operations.h"
#include "directory/text_trim.h"
#include "foundation/install_info.h"
#include "installcore/component_source_path.h"
#include "installcore/package_keys.h"
#include "installcore/product.h"

namespace {

// The key whose value lists the component's schema files; updateSchema hands it to listedFiles.
const char* const kUpdateSchemaKey = "UpdateSchema";

/// The answers that say where the configuration directory is and who may write it.
struct DirectoryAnswers {
    explicit DirectoryAnswers(InstallInfo* answers)
        : url(value(answers, "ConfigDirectoryLdapURL")),
          adminId(value(answers, "ConfigDirectoryAdminID")),
          adminPassword(value(answers, "ConfigDirectoryAdminPwd")),
          adminDomain(value(answers, "AdminDomain")) {}

    static const char* value(InstallInfo* answers, const char* key) {
        // A null answers object gives null for each field, so both update methods can be called
        // without answers.
        return answers ? answers->getValue(key) : nullptr;
    }

    const char* url;
    const char* adminId;
    const char* adminPassword;
    const char* adminDomain;
};

/// The paths in the component's source directory of the ", "-separated file names of the key.
std::vector<std::string> listedFiles(const Product& product, const char* key, const char* packageDirectory) {
    std::vector<std::string> files;
    std::string directory = componentSourcePath(product, packageDirectory);
    const char* list = product.get(key);
    // A component without the key is treated like one with an empty list: the loop does not run
    // and no file is returned.
    std::string_view rest = list ? list : "";
    while (!rest.empty()) {
        size_t comma = rest.find(',');
        // Without a comma, find gives npos and substr takes all that is left. With directory
        // "/pkg/slapd", the list "a.ldif, b.ldif" gives "/pkg/slapd/a.ldif" and then
        // "/pkg/slapd/b.ldif".
        std::string_view name = trimSpace(rest.substr(0, comma));
        // An empty name, as in "a.ldif,,b.ldif" or after a trailing comma, is dropped; otherwise
        // the directory itself would be returned as a file.
        if (!name.empty()) {
            files.push_back(directory + "/" + std::string(name));
        }
        // After the last name the rest must become empty: npos + 1 wraps to 0, and substr(0) would
        // give the same name again forever.
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    return files;
}

}  // namespace

int Product::updateSchema(const char* sourceDirectory, InstallInfo* answers) {
    DirectoryAnswers directory(answers);
    int status = 0;
    // The files are applied in list order and a failure does not end the loop, so the status
    // returned is that of the last file, or 0 for an empty list.
    for (const std::string& file : listedFiles(*this, kUpdateSchemaKey, sourceDirectory)) {
        status = updateSchemaFile(directory.url, directory.adminId, directory.adminPassword, file.c_str());
    }
    return status;
}

int Product::updateLdif(const char* sourceDirectory, InstallInfo* answers) {
    DirectoryAnswers directory(answers);
    // The domain's DN in the escaped form every domain check uses.
    std::string base = directory.adminDomain ? configDomainDn(directory.adminDomain) : std::string();
    for (const std::string& file : listedFiles(*this, PKG_UPDATE_LDIF, sourceDirectory)) {
        // Without an administration domain the base is passed as null, not as an empty string. The
        // first file that fails ends the import, and its status goes back to the caller through
        // runPostInstall.
        int status = importLdifFile(directory.url, directory.adminDomain ? base.c_str() : nullptr, directory.adminId,
                                    directory.adminPassword, file.c_str());
        if (status != 0) {
            return status;
        }
    }
    return 0;
}
