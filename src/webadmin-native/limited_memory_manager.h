// A memory manager for the XML library that lets one document take only so much.
#pragma once

#include <cstddef>

#include <xercesc/framework/MemoryManager.hpp>

namespace srchutil {

/// Hands out memory to one parser and its document. While limited, an
/// allocation that would bring what is held above the limit fails the way the
/// library expects of a manager: with xercesc::OutOfMemoryException.
class LimitedMemoryManager : public xercesc::MemoryManager {
public:
    explicit LimitedMemoryManager(size_t limit) : limit_(limit) {}

    /// From now on any allocation succeeds that the system grants.
    void lift() { limited_ = false; }
    size_t limit() const { return limit_; }

    void* allocate(XMLSize_t size) override;
    void deallocate(void* block) override;
    xercesc::MemoryManager* getExceptionMemoryManager() override;

private:
    size_t limit_;
    bool limited_ = true;
    size_t held_ = 0;
};

}  // namespace srchutil
