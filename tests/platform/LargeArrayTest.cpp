#include <gtest/gtest.h>

#include <cstdint>

#include "platform/sys/LargeArray.h"

namespace
{

// Fills the array with a pattern of its positions, so that a move that loses or shifts items
// shows.
void Fill(LargeArray<std::uint32_t>& array)
{
    for (std::size_t i = 0; i < array.size(); ++i)
        array[i] = static_cast<std::uint32_t>(i * 2654435761u + 1);
}

::testing::AssertionResult KeepsPatternThenZeros(const LargeArray<std::uint32_t>& array,
                                                 std::size_t kept)
{
    for (std::size_t i = 0; i < array.size(); ++i) {
        const std::uint32_t expected =
            i < kept ? static_cast<std::uint32_t>(i * 2654435761u + 1) : 0;
        if (array[i] != expected)
            return ::testing::AssertionFailure()
                   << "item " << i << " is " << array[i] << ", expected " << expected;
    }
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(LargeArray, ResizingKeepsItemsAndZeroesNewOnes)
{
    // Counts of 4-byte items on both sides of the 4 MiB line between heap and mapped blocks,
    // and on either side of a page.
    struct Case {
        std::size_t from, to;
    } const cases[] = {
        {10, 1000},
        {1000, 10},
        {100, 2u << 20},
        {2u << 20, 100},
        {2u << 20, 5u << 20},
        {5u << 20, 3u << 20},
        {3u << 20, 1025},
        {1500000, 1500001},
        {1200000, 1100001},
        {0, 4096},
        {4096, 0},
    };
    for (const Case& c : cases) {
        LargeArray<std::uint32_t> array(c.from);
        Fill(array);
        array.Resize(c.to);
        ASSERT_EQ(array.size(), c.to);
        EXPECT_TRUE(KeepsPatternThenZeros(array, std::min(c.from, c.to)))
            << c.from << " -> " << c.to;
    }
}

TEST(LargeArray, ShrunkThenGrownAgainReadsZeroBeyondTheKeptItems)
{
    // What was cut off must not come back with the pages that stayed mapped.
    for (const std::size_t big : {std::size_t{3000}, std::size_t{3u << 20}}) {
        LargeArray<std::uint32_t> array(big);
        Fill(array);
        array.Resize(big / 2 + 7);
        array.Resize(big);
        EXPECT_TRUE(KeepsPatternThenZeros(array, big / 2 + 7)) << big;
    }
}

TEST(LargeArray, MovesTakeTheItemsAlong)
{
    LargeArray<std::uint32_t> a(5u << 20);
    Fill(a);
    LargeArray<std::uint32_t> b(std::move(a));
    EXPECT_TRUE(a.empty());
    EXPECT_TRUE(KeepsPatternThenZeros(b, b.size()));
    a = std::move(b);
    EXPECT_TRUE(b.empty());
    EXPECT_TRUE(KeepsPatternThenZeros(a, a.size()));
}
