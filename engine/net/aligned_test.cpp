#include "engine/net/aligned.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace jq {
namespace {

TEST(AlignedAlloc, AlignmentFollowsTheSizeAndEveryByteIsZero) {
    struct Case {
        std::size_t size, alignment;
    };
    const Case cases[] = {{0, 64},      {1, 64},           {100, 64},
                          {524287, 64}, {524288, 2 << 20}, {(2 << 20) + 1, 2 << 20}};
    for (const Case& c : cases) {
        const std::size_t rounded =
            (std::max<std::size_t>(c.size, 1) + c.alignment - 1) / c.alignment * c.alignment;
        auto* p = static_cast<unsigned char*>(alloc_aligned_zeroed(c.size));
        ASSERT_NE(p, nullptr) << c.size;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % c.alignment, 0u) << c.size;
        // The whole rounded-up block is zeroed, not only the bytes asked for.
        std::size_t nonzero = 0;
        for (std::size_t i = 0; i < rounded; ++i) nonzero += p[i] != 0;
        EXPECT_EQ(nonzero, 0u) << c.size;
        std::free(p);
    }
}

TEST(AlignedAlloc, AnImpossibleSizeGivesNull) {
    EXPECT_EQ(alloc_aligned_zeroed(SIZE_MAX), nullptr);
    EXPECT_EQ(alloc_aligned_zeroed(SIZE_MAX - (1 << 20)), nullptr);
    EXPECT_EQ(alloc_aligned_zeroed(std::size_t{1} << 62), nullptr);
}

}  // namespace
}  // namespace jq
