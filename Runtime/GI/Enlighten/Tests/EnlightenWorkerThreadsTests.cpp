// The GI kit's worker count from the tier's CPU share of the processors.
#include <gtest/gtest.h>
#include "Runtime/GI/Enlighten/EnlightenWorkerThreads.h"

TEST(EnlightenWorkerThreads, CountIsTheShareOfTheProcessorsAndOneBelowTwo)
{
    const struct
    {
        int32_t processors;
        int32_t percent;
        int32_t workers;
    } cases[] = {{8, 25, 2}, {8, 50, 4}, {8, 100, 8}, {8, 0, 1}, {8, 12, 1}, {8, 250, 8}, {8, -40, 1}, {1, 100, 1}, {0, 100, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(c.workers, ComputeEnlightenWorkerThreadCount(c.processors, c.percent))
            << c.processors << " processors at " << c.percent << "%";
}
