// Owner of the copied items of an InstallInfo list.
#pragma once

#include "foundation/install_info.h"

/// The items of a list (after the pending-list conversion), freed with the owner.
class ListItems {
public:
    ListItems(InstallInfo& info, const char* name) : items_(info.getList(name)) {}
    ~ListItems() { InstallInfo::freeList(items_); }
    ListItems(const ListItems&) = delete;
    ListItems& operator=(const ListItems&) = delete;

    /// NULL-terminated; NULL when the list is missing or empty.
    char** get() const { return items_; }

private:
    char** items_;
};
