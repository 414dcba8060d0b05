#pragma once
// Storage for pictures and textures that starts as zeros without being written. Large blocks are
// whole pages mapped from the system, which hands each page over zeroed only when it is first
// touched: a picture nobody draws in, or the part of it nobody draws in, costs no memory and no
// time. Small blocks come from calloc.
#include <cstddef>
#include <cstring>
#include <new>
#include <utility>

namespace plat {

// Null for 0 bytes; throws std::bad_alloc when the memory cannot be had.
void* allocateZeroed(size_t bytes);
// Frees what allocateZeroed gave for the same byte count.
void freeZeroed(void* block, size_t bytes);

template <class T>
class ZeroedArray {
public:
    ZeroedArray() = default;
    explicit ZeroedArray(size_t count) : data_(static_cast<T*>(allocateZeroed(bytesFor(count)))), size_(count) {}
    ZeroedArray(const ZeroedArray& other) : ZeroedArray(other.size_) {
        if (size_)
            std::memcpy(data_, other.data_, size_ * sizeof(T));
    }
    ZeroedArray(ZeroedArray&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
    ZeroedArray& operator=(const ZeroedArray& other) {
        if (this != &other)
            *this = ZeroedArray(other);
        return *this;
    }
    ZeroedArray& operator=(ZeroedArray&& other) noexcept {
        if (this != &other) {
            release();
            data_ = std::exchange(other.data_, nullptr);
            size_ = std::exchange(other.size_, 0);
        }
        return *this;
    }
    ~ZeroedArray() { release(); }

    T* data() { return data_; }
    const T* data() const { return data_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T& operator[](size_t i) { return data_[i]; }
    const T& operator[](size_t i) const { return data_[i]; }

private:
    static size_t bytesFor(size_t count) {
        if (count > static_cast<size_t>(-1) / sizeof(T))
            throw std::bad_alloc();
        return count * sizeof(T);
    }
    void release() {
        freeZeroed(data_, size_ * sizeof(T));
        data_ = nullptr;
        size_ = 0;
    }

    T* data_ = nullptr;
    size_t size_ = 0;
};

} // namespace plat
