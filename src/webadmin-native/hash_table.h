// A chained hash table whose entries come from pooled blocks; a subclass
// supplies the hashing, the key comparison and the stored copy of a key.
#pragma once

#include <cstddef>

/// One table entry; next also links the free list.
struct hashEntry {
    const void* key;
    void* value;
    hashEntry* prev;
    hashEntry* next;
};

template <class Key, class Value>
class SimpleHashTemplateBase;

/// The table for untyped keys and values.
template <>
class SimpleHashTemplateBase<void, void> {
public:
    /// A table of capacity buckets whose entries are allocated entriesPerBlock
    /// at a time. A zero for either, or no memory for the buckets, leaves a
    /// table that refuses every insert.
    SimpleHashTemplateBase(unsigned long capacity, unsigned long entriesPerBlock);
    SimpleHashTemplateBase(const SimpleHashTemplateBase&) = delete;
    SimpleHashTemplateBase& operator=(const SimpleHashTemplateBase&) = delete;

    virtual unsigned long keyHash(const void* key) const = 0;
    /// Nonzero when key equals storedKey.
    virtual int keysEqual(const void* key, const void* storedKey) const = 0;
    /// The key to store, or NULL when no copy could be made.
    virtual const void* copyKey(const void* key) = 0;
    /// Frees the entries and the buckets; the stored keys are the subclass's.
    virtual ~SimpleHashTemplateBase();

    /// 1 when added; 0 when the key is present (nothing changes); -1 when the
    /// table is unusable or memory ran out (nothing changes).
    int insert(const void* key, void* value);
    /// The bucket of the key (0 for an unusable table).
    unsigned long hash(const void* key) const;
    /// The value stored under key in that bucket, or NULL.
    void* lookup(unsigned long bucket, const void* key) const;
    hashEntry* _lookup(unsigned long bucket, const void* key) const;
    /// Pushes the entry at the front of the bucket's chain.
    void _insert(unsigned long bucket, hashEntry* entry);
    /// Doubles the buckets; keeps the old ones when the new cannot be allocated.
    void _resize();
    /// An unused entry, or NULL when none could be allocated.
    hashEntry* _getFreePool();
    void _createFreePool(unsigned long n);
    void _putFreePool(hashEntry* entry);

    unsigned long capacity() const { return capacity_; }
    unsigned long count() const { return count_; }

private:
    hashEntry* freeList_;
    unsigned long entriesPerBlock_;
    /// Blocks of entriesPerBlock + 1 entries; the first entry of each only
    /// links to the next block.
    hashEntry* blocks_;
    hashEntry** buckets_;
    unsigned long capacity_;
    unsigned long count_;
};
