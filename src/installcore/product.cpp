/*
 * Answers questions about one component from the key and value document it views, and keeps its
 * run flags and sub-components. Lookups go through info_; ownedInfo_ is filled only when the
 * Product also owns that document. Visibility and leaves are worked out recursively over the
 * children. clear drops the child list that childCount relies on, and reset makes a new one.
 */
#include "installcore/product.h"

#include "foundation/ascii.h"
#include "installcore/package_keys.h"

int Product::_needSecurity = 1;

Product::Product() {
    reset();
}

Product::Product(InstallInfo* info) {
    reset();
    // The document stays the caller's and must outlive this Product. It is set after reset, which
    // would clear it.
    info_ = info;
}

Product::Product(std::unique_ptr<InstallInfo> info) {
    reset();
    adopt(std::move(info));
}

Product::~Product() {
    clear();
}

void Product::adopt(std::unique_ptr<InstallInfo> info) {
    ownedInfo_ = std::move(info);
    info_ = ownedInfo_.get();
}

void Product::clear() {
    // Sub-components are views into this Product's document: they go first.
    children_.reset();
    fileLog_.reset();
    info_ = nullptr;
    ownedInfo_.reset();
}

void Product::reset() {
    clear();
    selected = 0;
    failed = 0;
    preConfigured = 0;
    installed = 0;
    older = 0;
    identical = 0;
    versionOk = 1;
    securityOk = 1;
    children_ = std::make_unique<ProductList>(ProductList::Ownership::Owning);
    sizeKB_ = 0;
}

const char* Product::get(const char* key) const {
    return info_ ? info_->getValue(key) : nullptr;
}

void Product::set(const char* key, const char* value) {
    // Without a document the value is silently dropped, just as get finds nothing.
    if (info_) {
        info_->setValue(key, value);
    }
}

int Product::hasNickname(const char* nickname) const {
    return nickname && asciiEqualsIgnoreCase(get(PKG_NICKNAME), nickname) ? 1 : 0;
}

int Product::isTrue(const char* key) const {
    return asciiEqualsIgnoreCase(get(key), "True") ? 1 : 0;
}

int Product::type() const {
    const char* text = get(PKG_TYPE);
    if (asciiEqualsIgnoreCase(text, "Patch")) {
        return 2;
    }
    return asciiEqualsIgnoreCase(text, "Update") ? 1 : 0;
}

int Product::isChecked() const {
    return isTrue(PKG_CHECKED);
}

int Product::isMandatory() const {
    return isTrue(PKG_MANDATORY);
}

int Product::isVisible() const {
    // Only a key that is present and not "True" hides the component at once; a missing one leaves
    // the decision to the children.
    if (get(PKG_VISIBLE) && !isTrue(PKG_VISIBLE)) {
        return 0;
    }
    if (childCount() == 0) {
        return 1;
    }
    // A component with children disappears when they are all hidden or failed, even if its own key
    // says "True".
    return visibleChildCount() > 0 ? 1 : 0;
}

int Product::childCount() const {
    return children_->count();
}

int Product::visibleChildCount() const {
    int n = 0;
    for (int i = 0; i < childCount(); ++i) {
        const Product* c = child(i);
        // isVisible does not look at failed, so a failed child is left out here.
        n += c->isVisible() && !c->failed ? 1 : 0;
    }
    return n;
}

Product* Product::child(int index) const {
    return children_->at(index);
}

Product* Product::findChild(const char* nickname) const {
    return children_->find(nickname);
}

void Product::collectLeaves(ProductList* list) {
    // Only components without children are listed, depth first in child order; a parent is
    // represented by its leaves.
    if (childCount() == 0) {
        list->push(this);
        return;
    }
    for (int i = 0; i < childCount(); ++i) {
        child(i)->collectLeaves(list);
    }
}
