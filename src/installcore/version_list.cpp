// A Product's list of nickname/version items as a nickname -> version document.
#include "installcore/product.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "installcore/list_items.h"

namespace {

// The longest nickname an item may give; the rest of a longer one is dropped.
constexpr size_t kMaxNicknameLength = 59;
const char* const kDefaultRequiredVersion = "4.0";

}  // namespace

std::unique_ptr<InstallInfo> Product::getVersionList(const char* listKey) {
    if (!info_) {
        return nullptr;
    }
    ListItems items(*info_, listKey);
    if (!items.get()) {
        return nullptr;
    }
    auto result = std::make_unique<InstallInfo>();
    for (char** item = items.get(); *item; ++item) {
        const char* slash = strchr(*item, '/');
        if (slash) {
            size_t length = std::min(static_cast<size_t>(slash - *item), kMaxNicknameLength);
            result->setValue(std::string(*item, length).c_str(), slash + 1);
        } else {
            result->setValue(*item, kDefaultRequiredVersion);
        }
    }
    if (result->valueCount() == 0) {
        return nullptr;
    }
    return result;
}
