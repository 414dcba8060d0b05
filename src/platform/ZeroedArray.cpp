#include "platform/ZeroedArray.h"

#include <cstdlib>
#include <sys/mman.h>

namespace plat {

namespace {

// From this size on a block is mapped on its own. The allocator would map such blocks itself, but
// it raises that threshold as mapped blocks are freed and then clears heap blocks by hand.
// Under AddressSanitizer every block goes through calloc, whose blocks it watches for overruns.
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kMappedFrom = static_cast<size_t>(-1);
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr size_t kMappedFrom = static_cast<size_t>(-1);
#else
constexpr size_t kMappedFrom = size_t(64) << 10;
#endif
#else
constexpr size_t kMappedFrom = size_t(64) << 10;
#endif

} // namespace

void* allocateZeroed(size_t bytes) {
    if (bytes == 0)
        return nullptr;
    void* block = nullptr;
    if (bytes >= kMappedFrom) {
        block = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED)
            block = nullptr;
    } else {
        block = std::calloc(1, bytes);
    }
    if (!block)
        throw std::bad_alloc();
    return block;
}

void freeZeroed(void* block, size_t bytes) {
    if (!block)
        return;
    if (bytes >= kMappedFrom)
        ::munmap(block, bytes);
    else
        std::free(block);
}

} // namespace plat
