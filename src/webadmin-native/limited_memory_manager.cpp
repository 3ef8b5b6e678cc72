#include "webadmin-native/limited_memory_manager.h"

#include <cstdlib>

#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>

namespace {

/// Each block starts with its size, padded so that the caller's part stays aligned.
constexpr size_t HEADER = alignof(std::max_align_t);

}  // namespace

namespace srchutil {

void* LimitedMemoryManager::allocate(XMLSize_t size) {
    if (size > static_cast<size_t>(-1) - HEADER || (limited_ && size > limit_ - held_)) {
        throw xercesc::OutOfMemoryException();
    }
    auto* block = static_cast<unsigned char*>(malloc(HEADER + size));
    if (!block) {
        throw xercesc::OutOfMemoryException();
    }
    *reinterpret_cast<size_t*>(block) = size;
    held_ += size;
    return block + HEADER;
}

void LimitedMemoryManager::deallocate(void* block) {
    if (!block) {
        return;
    }
    auto* start = static_cast<unsigned char*>(block) - HEADER;
    held_ -= *reinterpret_cast<size_t*>(start);
    free(start);
}

xercesc::MemoryManager* LimitedMemoryManager::getExceptionMemoryManager() {
    // An error report must not fail for want of the memory the document used up.
    return xercesc::XMLPlatformUtils::fgMemoryManager;
}

}  // namespace srchutil
