#pragma once
// A scenario's scripts become millions of small elements, expression nodes and item lists that
// live as long as the script database. They come from a pool of size classes instead of the
// general heap: no per-object bookkeeping, memory taken in large pieces, and fast to make. Like the
// rest of the game it serves one thread. Pooled types need no more than 8-byte alignment.
#include <cstddef>

void* scriptPoolAllocate(size_t bytes);
void scriptPoolFree(void* p, size_t bytes);

template <class T> class ScriptPoolAllocator {
public:
    using value_type = T;

    ScriptPoolAllocator() = default;
    template <class U> ScriptPoolAllocator(const ScriptPoolAllocator<U>&) {}

    T* allocate(size_t n) { return static_cast<T*>(scriptPoolAllocate(n * sizeof(T))); }
    void deallocate(T* p, size_t n) { scriptPoolFree(p, n * sizeof(T)); }

    template <class U> bool operator==(const ScriptPoolAllocator<U>&) const { return true; }
};
