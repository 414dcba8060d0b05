// Pictures and textures start as zeros the system gives lazily: a large one that nobody draws in
// holds no memory, and every part of it reads 0.
#include "platform/Gfx.h"
#include "platform/Raster.h"
#include "platform/ZeroedArray.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <new>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace plat {
namespace {

// Under AddressSanitizer the blocks come from its calloc, which may touch them; only the values
// are checked there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kZeroedResidencyChecked = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang signals AddressSanitizer through __has_feature, while GCC defines __SANITIZE_ADDRESS__;
// both paths turn the residency checks off.
constexpr bool kZeroedResidencyChecked = false;
#else
constexpr bool kZeroedResidencyChecked = true;
#endif
#else
constexpr bool kZeroedResidencyChecked = true;
#endif

// How many of the whole pages within [block, block + bytes) are resident.
size_t zeroedResidentPages(const void* block, size_t bytes) {
    const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    // The start is rounded up to a page boundary and the end down, so only pages wholly inside the
    // block are counted: with 4096-byte pages, a block at 0x1010 of 0x3000 bytes gives begin
    // 0x2000 and end 0x4000, one page.
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(block) + page - 1) / page * page;
    const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + bytes) / page * page;
    if (end <= begin)
        return 0;
    std::vector<unsigned char> resident((end - begin) / page);
    // On failure the count is SIZE_MAX, which fails every expectation that compares it with 0 or
    // 512.
    if (::mincore(reinterpret_cast<void*>(begin), end - begin, resident.data()) != 0)
        return static_cast<size_t>(-1);
    // Only the lowest bit of each mincore byte reports residency, so the other bits are masked
    // off.
    size_t n = 0;
    for (unsigned char r : resident)
        n += r & 1;
    return n;
}

TEST(ZeroedArrayTest, LargeBlocksHoldNoMemoryUntilWrittenAndReadZero) {
    // 64 MiB is exactly 4096 × 4096 pixels of four bytes, the size of the bitmap and the 32-bit
    // texture below.
    constexpr size_t kBytes = size_t(64) << 20;
    const struct {
        const char* what;
        std::function<void()> run;
    } cases[] = {
        {"array",
         [] {
             ZeroedArray<uint32_t> a(kBytes / 4);
             if (kZeroedResidencyChecked) {
                 EXPECT_EQ(zeroedResidentPages(a.data(), kBytes), 0u);
             }
             // Element kBytes / 8 lies at byte offset 32 MiB, the middle of the block, so only
             // pages around it are touched.
             a[kBytes / 8] = 7;
             if (kZeroedResidencyChecked) {
                 EXPECT_LE(zeroedResidentPages(a.data(), kBytes), 512u); // at most one huge page
             }
             // The reads come after the residency checks, so they cannot change the counts taken
             // above.
             EXPECT_EQ(a[0], 0u);
             EXPECT_EQ(a[kBytes / 4 - 1], 0u);
         }},
        {"bitmap",
         [] {
             Bitmap b(4096, 4096);
             if (kZeroedResidencyChecked) {
                 EXPECT_EQ(zeroedResidentPages(b.data(), kBytes), 0u);
             }
             EXPECT_EQ(b.pixel(4095, 4095), 0u);
         }},
        {"texture",
         [] {
             const auto t = Texture::create(4096, 4096, TexelFormat::A8R8G8B8);
             // ASSERT_TRUE returns only from this lambda; the loop still runs the remaining cases.
             ASSERT_TRUE(t);
             if (kZeroedResidencyChecked) {
                 EXPECT_EQ(zeroedResidentPages(t->texels32(), kBytes), 0u);
             }
             EXPECT_EQ(t->shownTexel(4095, 4095), 0u);
         }},
        {"16-bit texture",
         [] {
             const auto t = Texture::create(4096, 4096, TexelFormat::A4R4G4B4);
             ASSERT_TRUE(t);
             if (kZeroedResidencyChecked) {
                 // Two bytes per A4R4G4B4 texel make this block half as large, 32 MiB.
                 EXPECT_EQ(zeroedResidentPages(t->texels16(), kBytes / 2), 0u);
             }
             EXPECT_EQ(t->shownTexel(17, 4095), 0u);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.run();
    }
}

TEST(ZeroedArrayTest, CopiesAndMovesKeepTheValues) {
    // The counts cover an empty array, one shorter than the stride of 997, and one spanning about
    // a thousand strides.
    for (const size_t count : {size_t(0), size_t(3), size_t(1) << 20}) {
        SCOPED_TRACE(count);
        ZeroedArray<uint32_t> a(count);
        // Each written value is i + 1, never 0, so it cannot be mistaken for an untouched element.
        for (size_t i = 0; i < count; i += 997)
            a[i] = static_cast<uint32_t>(i + 1);
        ZeroedArray<uint32_t> copy(a);
        // assigned starts with five elements, so the copy assignment has to change its size as
        // well as its values.
        ZeroedArray<uint32_t> assigned(5);
        assigned = a;
        ASSERT_EQ(copy.size(), count);
        ASSERT_EQ(assigned.size(), count);
        for (size_t i = 0; i < count; i += 997) {
            EXPECT_EQ(copy[i], i + 1);
            EXPECT_EQ(assigned[i], i + 1);
        }
        if (count) {
            // For count 3 only index 0 was written, so a[2] is still 0 and a 99 there would show a
            // shared block.
            copy[count - 1] = 99;
            EXPECT_NE(a[count - 1], 99u); // a copy is its own block
        }
        ZeroedArray<uint32_t> moved(std::move(a));
        EXPECT_EQ(moved.size(), count);
        EXPECT_TRUE(a.empty());
        EXPECT_EQ(a.data(), nullptr);
        // Moving onto an array that already holds a copy must replace that copy and leave moved
        // empty.
        assigned = std::move(moved);
        EXPECT_EQ(assigned.size(), count);
        EXPECT_TRUE(moved.empty());
        if (count) {
            EXPECT_EQ(assigned[0], 1u);
        }
    }
}

TEST(ZeroedArrayTest, ASizeBeyondMemoryThrowsInsteadOfWrapping) {
    // SIZE_MAX / 4 elements of 8 bytes need more bytes than size_t can hold, and the constructor
    // is expected to report that as std::bad_alloc.
    EXPECT_THROW(ZeroedArray<uint64_t>(static_cast<size_t>(-1) / 4), std::bad_alloc);
}

} // namespace
} // namespace plat
