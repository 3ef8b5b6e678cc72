/*
 * Implements chained buckets over a pool of entries. An insert hashes the key, searches its chain,
 * takes an entry from the free list, stores the subclass's key copy and links the entry in; once
 * there are more entries than buckets, the buckets double. A bucket number from hash() therefore
 * holds only until an insert grows the table, and must be computed again after that.
 */
#include "webadmin-native/hash_table.h"

#include <climits>
#include <cstdlib>

SimpleHashTemplateBase<void, void>::SimpleHashTemplateBase(unsigned long capacity, unsigned long entriesPerBlock)
    : freeList_(nullptr), entriesPerBlock_(entriesPerBlock), blocks_(nullptr), buckets_(nullptr),
      capacity_(0), count_(0) {
    // capacity_ stays 0 here, which marks the table as unusable for the other methods.
    if (capacity == 0 || entriesPerBlock == 0) {
        return;
    }
    buckets_ = static_cast<hashEntry**>(calloc(capacity, sizeof(hashEntry*)));
    capacity_ = buckets_ ? capacity : 0;
}

SimpleHashTemplateBase<void, void>::~SimpleHashTemplateBase() {
    // Entries live inside the blocks, so freeing the blocks frees them all; next is read before
    // its block goes.
    while (blocks_) {
        hashEntry* next = blocks_->next;
        free(blocks_);
        blocks_ = next;
    }
    free(buckets_);
}

unsigned long SimpleHashTemplateBase<void, void>::hash(const void* key) const {
    return capacity_ == 0 ? 0 : keyHash(key) % capacity_;
}

hashEntry* SimpleHashTemplateBase<void, void>::_lookup(unsigned long bucket, const void* key) const {
    // Also covers the unusable table, where buckets_ is NULL and no bucket is below capacity 0.
    if (bucket >= capacity_) {
        return nullptr;
    }
    for (hashEntry* entry = buckets_[bucket]; entry; entry = entry->next) {
        if (keysEqual(key, entry->key)) {
            return entry;
        }
    }
    return nullptr;
}

// NULL can also mean that the key was stored with a NULL value; _lookup tells the two apart.
void* SimpleHashTemplateBase<void, void>::lookup(unsigned long bucket, const void* key) const {
    hashEntry* entry = _lookup(bucket, key);
    return entry ? entry->value : nullptr;
}

int SimpleHashTemplateBase<void, void>::insert(const void* key, void* value) {
    if (capacity_ == 0) {
        return -1;
    }
    unsigned long bucket = hash(key);
    if (_lookup(bucket, key)) {
        return 0;
    }
    hashEntry* entry = _getFreePool();
    if (!entry) {
        return -1;
    }
    entry->key = copyKey(key);
    if (!entry->key) {
        // The unused entry goes back to the pool, so a failed key copy leaves the table as it was.
        _putFreePool(entry);
        return -1;
    }
    entry->value = value;
    _insert(bucket, entry);
    ++count_;
    // With 4 buckets the fifth entry triggers the doubling to 8. If that fails, the insert still
    // stands and chains just grow longer.
    if (count_ > capacity_) {
        _resize();
    }
    return 1;
}

void SimpleHashTemplateBase<void, void>::_insert(unsigned long bucket, hashEntry* entry) {
    entry->prev = nullptr;
    entry->next = buckets_[bucket];
    if (entry->next) {
        entry->next->prev = entry;
    }
    buckets_[bucket] = entry;
}

// Relinks the existing entries without allocating new ones. It hashes the stored keys, so keyHash
// must give a stored copy the same number as the key it came from.
void SimpleHashTemplateBase<void, void>::_resize() {
    if (capacity_ > ULONG_MAX / 2) {
        return;
    }
    unsigned long oldCapacity = capacity_;
    hashEntry** oldBuckets = buckets_;
    auto* newBuckets = static_cast<hashEntry**>(calloc(oldCapacity * 2, sizeof(hashEntry*)));
    if (!newBuckets) {
        return;
    }
    buckets_ = newBuckets;
    // Set before the loop, because hash() divides by it: a key hash of 13 moves from bucket 5 of 8
    // to bucket 13 of 16.
    capacity_ = oldCapacity * 2;
    for (unsigned long bucket = 0; bucket < oldCapacity; ++bucket) {
        hashEntry* entry = oldBuckets[bucket];
        while (entry) {
            // Saved first, since _insert overwrites entry->next.
            hashEntry* next = entry->next;
            _insert(hash(entry->key), entry);
            entry = next;
        }
    }
    free(oldBuckets);
}

hashEntry* SimpleHashTemplateBase<void, void>::_getFreePool() {
    if (!freeList_) {
        _createFreePool(entriesPerBlock_);
    }
    hashEntry* entry = freeList_;
    if (entry) {
        freeList_ = entry->next;
    }
    return entry;
}

void SimpleHashTemplateBase<void, void>::_createFreePool(unsigned long n) {
    // For ULONG_MAX, n + 1 would wrap to 0.
    if (n == 0 || n == ULONG_MAX) {
        return;
    }
    auto* block = static_cast<hashEntry*>(calloc(n + 1, sizeof(hashEntry)));
    if (!block) {
        return;
    }
    block->next = blocks_;
    blocks_ = block;
    // Starts at 1 because entry 0 links the blocks and is never handed out.
    for (unsigned long i = 1; i <= n; ++i) {
        _putFreePool(&block[i]);
    }
}

void SimpleHashTemplateBase<void, void>::_putFreePool(hashEntry* entry) {
    entry->next = freeList_;
    freeList_ = entry;
}
