#include "scriptlang/ScriptPool.h"

#include <new>
#include <sys/mman.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MARCHLANDS_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define MARCHLANDS_ASAN 1
#endif

#ifdef MARCHLANDS_ASAN
// The sanitizer watches each object on its own only on the general heap.
void* scriptPoolAllocate(size_t bytes) {
    return ::operator new(bytes);
}

void scriptPoolFree(void* p, size_t) {
    ::operator delete(p);
}
#else
namespace {

constexpr size_t kGrain = 8;
constexpr size_t kLargestPooled = 1024;
constexpr size_t kChunkBytes = size_t{256} << 10;

struct FreeBlock {
    FreeBlock* next;
};

struct Pool {
    FreeBlock* freeBlocks[kLargestPooled / kGrain + 1] = {};
    char* next = nullptr;
    char* end = nullptr;
};

// Never destroyed: objects of globals may still come back to it at exit.
Pool& pool() {
    static Pool* p = new Pool;
    return *p;
}

// Pages are mapped in when the chunk is taken: touching fresh pages one by one later costs a
// fault each, many times the cost of mapping them together.
char* newChunk() {
    void* chunk = ::mmap(nullptr, kChunkBytes, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (chunk == MAP_FAILED)
        throw std::bad_alloc();
    return static_cast<char*>(chunk);
}

} // namespace

void* scriptPoolAllocate(size_t bytes) {
    if (bytes > kLargestPooled)
        return ::operator new(bytes);
    const size_t sizeClass = (bytes + kGrain - 1) / kGrain;
    Pool& p = pool();
    if (FreeBlock* block = p.freeBlocks[sizeClass]) {
        p.freeBlocks[sizeClass] = block->next;
        return block;
    }
    const size_t size = sizeClass * kGrain;
    if (static_cast<size_t>(p.end - p.next) < size) {
        // The rest of the old chunk, smaller than this block, stays unused.
        p.next = newChunk();
        p.end = p.next + kChunkBytes;
    }
    void* result = p.next;
    p.next += size;
    return result;
}

void scriptPoolFree(void* ptr, size_t bytes) {
    if (!ptr)
        return;
    if (bytes > kLargestPooled) {
        ::operator delete(ptr);
        return;
    }
    const size_t sizeClass = (bytes + kGrain - 1) / kGrain;
    Pool& p = pool();
    auto* block = static_cast<FreeBlock*>(ptr);
    block->next = p.freeBlocks[sizeClass];
    p.freeBlocks[sizeClass] = block;
}
#endif
