// The answers' round trip through the temporary install cache around a program phase.
#include <cerrno>
#include <cstring>
#include <memory>

#include "foundation/file_checks.h"
#include "foundation/install_log.h"
#include "installcore/answer_keys.h"
#include "setup/installer_session.h"

namespace {

/// The values handed to the programs in UTF-8.
const char* const kDirectoryKeys[] = {CONFIG_LDAP_URL, DS_ADMIN_DOMAIN, TG_ADMIN_ID, UG_LDAP_URL, UG_ADMIN_ID};

bool isContinuationByte(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

/// 1 when the text is well-formed UTF-8 (seven-bit text included).
bool isUtf8(const char* text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        int following = *p < 0x80 ? 0 : (*p >> 5) == 0x6 ? 1 : (*p >> 4) == 0xE ? 2 : (*p >> 3) == 0x1E ? 3 : -1;
        if (following < 0) {
            return false;
        }
        ++p;
        for (int i = 0; i < following; ++i, ++p) {
            if (!isContinuationByte(*p)) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

int Installer::writeInstallCache(int removeSetupType) {
    if (removeSetupType) {
        answers->removeValue("SetupType");
    }
    answers->setMode(1);
    for (const char* key : kDirectoryKeys) {
        answers->toUTF8IfNeeded(key);
    }
    if (!runFiles_ || runFiles_->writeCache(*answers) != 0) {
        reportError(VRString("Cannot write the install cache ") + tempAnswersPath + ": " + strerror(errno));
        return -1;
    }
    return 0;
}

void Installer::readInstallCache() {
    // A program that removed the cache takes nothing away from the answers.
    if (!fileExists(tempAnswersPath.data())) {
        setupLog(WARN, "Setup", "The install cache %s is gone; the answers stay as they were", tempAnswersPath.data());
        return;
    }
    auto document = std::make_unique<InstallInfo>(tempAnswersPath.data());
    // Values already in UTF-8 are kept; one a program left in the local charset is converted.
    for (const char* key : kDirectoryKeys) {
        const char* value = document->getValue(key);
        if (value && !isUtf8(value)) {
            document->toUTF8(key);
        }
    }
    setAnswers(std::move(document));
}
