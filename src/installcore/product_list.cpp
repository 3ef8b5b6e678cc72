/*
 * Keeps Product pointers in one fixed-size array, allocated at the first push and released by
 * clear(), with the ownership chosen at construction deciding whether the Products go with it.
 */
#include "installcore/product_list.h"

#include "foundation/install_log.h"
#include "installcore/package_keys.h"
#include "installcore/product.h"

ProductList::ProductList(Ownership ownership) : ownership_(ownership) {}

ProductList::~ProductList() {
    clear();
}

int ProductList::push(Product* product) {
    if (!product) {
        return -1;
    }
    if (count_ == kCapacity) {
        const char* nickname = product->get(PKG_NICKNAME);
        setupLog(WARN, "Setup", "Component %s is left out: a list holds at most %d components",
                 nickname ? nickname : "(unnamed)", kCapacity);
        if (ownership_ == Ownership::Owning) {
            delete product;
        }
        return -1;
    }
    if (!items_) {
        // One slot more than the capacity, all NULL at first: the 100th entry goes to index 99 and
        // its terminator to index 100, still inside the array.
        items_.reset(new Product*[kCapacity + 1]());
    }
    items_[count_++] = product;
    items_[count_] = nullptr;
    return 0;
}

void ProductList::clear() {
    if (ownership_ == Ownership::Owning) {
        for (int i = 0; i < count_; ++i) {
            delete items_[i];
        }
    }
    // Pointers got from items() dangle from here on; the next push allocates a new array.
    items_.reset();
    count_ = 0;
}

Product* ProductList::at(int index) const {
    return index >= 0 && index < count_ ? items_[index] : nullptr;
}

Product* ProductList::find(const char* nickname) const {
    for (int i = 0; i < count_; ++i) {
        if (items_[i]->hasNickname(nickname)) {
            return items_[i];
        }
    }
    return nullptr;
}
