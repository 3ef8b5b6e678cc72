// ProductList: an ordered, NULL-terminated list of at most 100 Products.
#pragma once

#include <memory>

#include "foundation/vr_string.h"

class Product;

/// A Product's children list owns its Products. A flat list of leaves, and
/// every list built from it, only refers to the tree's Products and frees
/// nothing but its array.
class ProductList {
public:
    static constexpr int kCapacity = 100;
    enum class Ownership { Referring, Owning };

    explicit ProductList(Ownership ownership = Ownership::Referring);
    ~ProductList();
    ProductList(const ProductList&) = delete;
    ProductList& operator=(const ProductList&) = delete;

    /// Appends; the slot after the last entry stays NULL. 0, or -1 for NULL and
    /// for a full list, which logs the refused Product and, when owning,
    /// deletes it, since it took it over either way.
    int push(Product* product);
    /// Removes every entry (deleting them when owning) and frees the array.
    void clear();

    int count() const { return count_; }
    /// The i-th entry; NULL outside the list.
    Product* at(int index) const;
    /// The entries followed by NULL; NULL before the first push.
    Product** items() const { return items_.get(); }
    /// 1 on the list of a package's own components.
    int topLevel() const { return topLevel_; }
    void setTopLevel(int flag) { topLevel_ = flag; }

    /// First entry with that NickName (ASCII case ignored); NULL for none.
    Product* find(const char* nickname) const;
    /// Selects every entry of that NickName whose version may be installed.
    void select(const char* nickname);
    void unselect(const char* nickname);
    /// Entries selected and not failed.
    int countSelected() const;
    int anyUsesLdap() const;
    int anyNeedsUserDirectory() const;
    /// 1 when a visible entry, at any depth, is unselected or failed.
    int anyVisibleNotSelected() const;

    /// Brings the entries named by componentPreOrder to the front in table
    /// order, then orders by dependencies.
    void order();

    /// Index of the first entry with that NickName; -1 when there is none or
    /// its Version is older than required.
    int indexWithVersion(const char* nickname, const char* requiredVersion) const;
    /// 0 when every dependency of product is met; -1 when one is missing or too
    /// old, -2 when one is present, visible and neither selected nor failed.
    /// dependency receives the NickName of the first unmet one.
    int firstUnmetDependency(Product* product, VRString& dependency) const;
    /// The first dependency of product that no entry before it satisfies and
    /// that other does not hold in the required version either; empty when
    /// all are met.
    VRString unmetEarlierDependency(Product* product, const ProductList* other) const;
    /// One pass: selected entries select their version-compatible dependencies.
    void selectDependencies();
    /// Selects hidden entries that are mandatory and checked.
    void selectHiddenMandatory();

private:
    Ownership ownership_;
    int count_ = 0;
    std::unique_ptr<Product*[]> items_;
    int topLevel_ = 0;
};
