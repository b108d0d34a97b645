/*
 * Checks that vector_set keeps its vector sorted and free of duplicates, first with a traced
 * sequence of inserts, then against std::set under random traffic.
 */
#include <gtest/gtest.h>
#include <random>
#include <set>
#include "Runtime/Containers/VectorSet.h"

TEST(VectorSetTests, InsertKeepsOrderAndRefusesDuplicates)
{
    vector_set<int> set;
    const struct
    {
        int value;
        bool inserted;
        size_t position;
    } steps[] = {
        {5, true, 0}, {1, true, 0}, {9, true, 2}, {5, false, 1}, {7, true, 2}, {-3, true, 0}, {9, false, 4},
    };
    for (const auto& step : steps)
    {
        auto result = set.insert(step.value);
        EXPECT_EQ(step.inserted, result.second) << step.value;
        // Measured from a fresh begin(), since the insert may have reallocated the vector. The
        // second 5 reports position 1 because 1 now precedes it.
        EXPECT_EQ(step.position, static_cast<size_t>(result.first - set.begin())) << step.value;
        EXPECT_EQ(step.value, *result.first);
    }
    EXPECT_EQ((std::vector<int>{-3, 1, 5, 7, 9}), set.get_vector());
}

TEST(VectorSetTests, MatchesStdSet)
{
    vector_set<int> set;
    std::set<int> reference;
    std::mt19937 random(3);
    for (int i = 0; i < 5000; ++i)
    {
        const int value = static_cast<int>(random() % 400) - 200;
        if (random() % 3 == 0)
            EXPECT_EQ(reference.erase(value), set.erase(value));
        else
            EXPECT_EQ(reference.insert(value).second, set.insert(value).second);
        ASSERT_EQ(reference.size(), set.size());
    }
    // The four-iterator form also compares lengths, and std::set iterates in ascending order, so
    // this checks the sorting too.
    EXPECT_TRUE(std::equal(reference.begin(), reference.end(), set.begin(), set.end()));
    // Values were drawn from -200 to 199, so both ends of this loop ask for an absent one.
    for (int value = -201; value <= 200; ++value)
        EXPECT_EQ(reference.count(value), set.count(value));
}
