// The reader's helpers on their own: the table of distinct points, the sort of the weld's
// keys, and the second thread work is shared with.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

#include "stl/zuPointTable.h"
#include "stl/zuTwoThreads.h"
#include "stl/zuWeldSort.h"

namespace
{

TEST(PointTable, GivesIdsInTheOrderPointsFirstComeAndCountsThem)
{
    // Few slots at first, so that the table grows several times on the way.
    zuPointTable<float> table(16);
    // The fixed seed gives the same sequence of points on every run, so the ids each point should
    // get are the same each time.
    std::mt19937 random(3);
    // The vector holds the id each of the 5000 candidate points should get. It is -1 until the
    // point is first drawn, then the next number in order of first appearance.
    std::vector<int32_t> expected(5000, -1);
    int32_t next = 0;
    std::vector<int> times(5000, 0);
    for (int k = 0; k < 60000; ++k) {
        const int i = static_cast<int>(random() % 5000);
        // Point i is (i % 17, i / 17, -0.5), so each i gives a distinct point; for example, i = 40
        // gives (6, 2, -0.5).
        const float point[3] = {static_cast<float>(i % 17), static_cast<float>(i / 17), -0.5f};
        if (expected[static_cast<size_t>(i)] < 0)
            expected[static_cast<size_t>(i)] = next++;
        ++times[static_cast<size_t>(i)];
        // The hash is worked out once and passed to both Recent and Insert, which take it
        // alongside the point.
        const uint64_t hash = zuPointTable<float>::Hash(point);
        const int32_t recent = table.Recent(point, hash);
        // When Recent gives an id, it must be the expected one and Again is called on it.
        // Otherwise Insert must return the expected id, whether the point is new or already held.
        if (recent >= 0) {
            EXPECT_EQ(recent, expected[static_cast<size_t>(i)]);
            table.Again(recent);
        } else {
            ASSERT_EQ(table.Insert(point, hash), expected[static_cast<size_t>(i)]) << k;
        }
    }
    // After the loop, Count must equal the number of distinct points drawn, however often each was
    // repeated.
    ASSERT_EQ(table.Count(), static_cast<size_t>(next));
    for (int i = 0; i < 5000; ++i) {
        if (expected[static_cast<size_t>(i)] < 0)
            continue;
        const float point[3] = {static_cast<float>(i % 17), static_cast<float>(i / 17), -0.5f};
        EXPECT_EQ(table.Find(point, zuPointTable<float>::Hash(point)),
                  expected[static_cast<size_t>(i)]);
        // Counts stop at 255.
        EXPECT_EQ(table.Counts()[expected[static_cast<size_t>(i)]],
                  std::min(times[static_cast<size_t>(i)], 255));
    }
}

TEST(PointTable, ComparesBitForBit)
{
    zuPointTable<double> table(4);
    // 0.0 and -0.0 compare equal as doubles but differ in their sign bit, and the table keeps them
    // as two points.
    const double zero[3] = {0.0, 1.0, 2.0}, minusZero[3] = {-0.0, 1.0, 2.0};
    EXPECT_EQ(table.Insert(zero, zuPointTable<double>::Hash(zero)), 0);
    // -0 comes before 0 in the weld's order of a large bucket: they are different points.
    EXPECT_EQ(table.Insert(minusZero, zuPointTable<double>::Hash(minusZero)), 1);
    // Append stores the point with id 2 but does not enter it for lookup, so Find still returns 0
    // for zero.
    EXPECT_EQ(table.Append(zero), 2); // appended points are never found
    EXPECT_EQ(table.Find(zero, zuPointTable<double>::Hash(zero)), 0);
}

class SortByHigh : public ::testing::TestWithParam<int>
{
};

TEST_P(SortByHigh, SortsByTheHighHalfAndKeepsTheOrderOfEquals)
{
    // Spreads of 1, 12, 20 and 32 bits; two threads from 2^15 items on.
    const int spreadBits = GetParam();
    for (const size_t n : {size_t{1000}, size_t{100000}}) {
        std::mt19937_64 random(static_cast<unsigned>(spreadBits));
        std::vector<uint64_t> items(n), scratch(n);
        for (size_t i = 0; i < n; ++i) {
            // With 32 spread bits, the high half takes any 32-bit value. Otherwise it lies in 7000
            // to 7000 + 2^spreadBits - 1, so 1 bit gives only 7000 or 7001 and many keys are
            // equal.
            const uint64_t high = spreadBits == 32
                                      ? random() & 0xFFFFFFFFu
                                      : 7000 + (random() % (uint64_t{1} << spreadBits));
            // The low half holds the item's index, so any change in the order of equal high halves
            // shows in the comparison.
            items[i] = (high << 32) | i;
        }
        std::vector<uint64_t> expected = items;
        std::stable_sort(expected.begin(), expected.end(),
                         [](uint64_t a, uint64_t b) { return (a >> 32) < (b >> 32); });
        zuTwoThreads threads;
        // The result is read through the returned pointer, not from items.
        const uint64_t* sorted = zuSortByHigh(items.data(), scratch.data(), n, &threads);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), sorted)) << n;
    }
}

INSTANTIATE_TEST_SUITE_P(Spreads, SortByHigh, ::testing::Values(1, 12, 20, 32));

TEST(TwoThreads, RunsBothPartsAndTellsWhileTheSecondRuns)
{
    zuTwoThreads threads;
    std::thread::id firstThread, secondThread;
    std::atomic<bool> told{false};
    // The deadline limits the second part's wait to 30 seconds, so a third part that is never
    // called fails the test instead of hanging it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    threads.Run([&] { firstThread = std::this_thread::get_id(); },
                [&] {
                    secondThread = std::this_thread::get_id();
                    // Ends once the caller's thread has been told at least once.
                    while (!told && std::chrono::steady_clock::now() < deadline)
                        std::this_thread::yield();
                },
                [&] { told = true; });
    EXPECT_TRUE(told);
    EXPECT_EQ(firstThread, std::this_thread::get_id());
    EXPECT_NE(secondThread, std::this_thread::get_id());
}

TEST(TwoThreads, PassesOnWhatEitherPartThrowsOnceBothHaveEnded)
{
    zuTwoThreads threads;
    std::atomic<bool> firstEnded{false};
    // The first part has ended before Run passes on the second part's exception, as the flag
    // checks.
    EXPECT_THROW(threads.Run([&] { firstEnded = true; }, [] { throw std::bad_alloc(); }),
                 std::bad_alloc);
    EXPECT_TRUE(firstEnded);
    std::atomic<bool> secondEnded{false};
    EXPECT_THROW(
        threads.Run([] { throw std::runtime_error("first"); }, [&] { secondEnded = true; }),
        std::runtime_error);
    EXPECT_TRUE(secondEnded);
    // The thread serves on afterwards.
    int sum = 0;
    // Only the ranges given to part 1 are counted, and their lengths must add up to 5.
    threads.Halves(10, 5, [&](int part, size_t begin, size_t end) {
        if (part == 1)
            sum += static_cast<int>(end - begin);
    });
    EXPECT_EQ(sum, 5);
}

} // namespace
