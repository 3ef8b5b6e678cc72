#include "installcore/component_order.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

#include "installcore/package_keys.h"
#include "installcore/product.h"

// The security library first, then the base package, the directory and
// administration servers, the console and the servers built on them.
const char* const componentPreOrder[] = {
    "seclib", "base",  "slapd",     "admin",   "console", "mail",     "news",
    "calendar", "proxy", "webserver", "webcore", "search", "lbplugin", nullptr,
};

int orderingSteps = 0;

namespace {

/// Moves the dependencies of the Product at p that stand at p or later to
/// the front of that range; true when one was found.
bool moveDependenciesForward(Product** items, int p) {
    std::unique_ptr<InstallInfo> dependencies = items[p]->getVersionList(PKG_DEPENDENCIES);
    if (!dependencies) {
        return false;
    }
    bool moved = false;
    for (int d = 0; d < dependencies->valueCount(); ++d) {
        const char* nickname = dependencies->valueNameAt(d);
        int m = p;
        for (int q = p; items[q]; ++q) {
            if (items[q]->hasNickname(nickname)) {
                std::swap(items[q], items[m]);
                m = q;
                moved = true;
            }
        }
    }
    return moved;
}

}  // namespace

int orderByDependencies(Product** items) {
    int count = 0;
    while (items && items[count]) {
        ++count;
    }
    // Position p is final once ordering moves past it, and each Product that a
    // move leaves at p is a dependency of the one it displaced. Without a cycle
    // these form a chain of distinct nicknames, so p takes at most count - p
    // steps: count * (count + 1) / 2 in all. More means a cycle, which would
    // otherwise move Products forever.
    const long budget = static_cast<long>(count) * (count + 1) / 2;
    long steps = 0;
    int p = 0;
    while (p < count) {
        ++orderingSteps;
        if (++steps > budget) {
            fputs("ERROR\n", stdout);
            exit(1);
        }
        if (!moveDependenciesForward(items, p)) {
            ++p;
        }
    }
    return 0;
}

void ProductList::order() {
    if (!items_) {
        return;
    }
    int front = 0;
    for (int t = 0; componentPreOrder[t]; ++t) {
        for (int i = front; i < count_; ++i) {
            if (items_[i]->hasNickname(componentPreOrder[t])) {
                std::swap(items_[i], items_[front]);
                ++front;
                break;
            }
        }
    }
    orderByDependencies(items_.get());
}
