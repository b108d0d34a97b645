/*
 * Checks that a triangle strip becomes the expected triangle list by each way of converting it.
 * One parameterised test takes a strip through counting, writing into a given buffer and appending
 * to a list, first with 32-bit and then with 16-bit indices.
 */
#include <gtest/gtest.h>
#include <cstdint>
#include <vector>
#include "Runtime/Graphics/TriangleStripConversion.h"

namespace
{
struct StripCase
{
    std::vector<uint32_t> strip;
    std::vector<uint32_t> triangles;
};

// At odd positions the first two indices swap to keep the winding: 0, 1, 2, 3 gives (0, 1, 2) and
// then (2, 1, 3). A triangle with a repeated index is dropped but still counts for the position.
const StripCase kStripCases[] = {
    {{0, 1, 2, 3}, {0, 1, 2, 2, 1, 3}},
    // Two strips joined by repeated indices: the second's triangle sits at the odd k = 5.
    {{0, 1, 2, 2, 3, 3, 4, 5}, {0, 1, 2, 4, 3, 5}},
    {{7, 8, 9, 10, 11}, {7, 8, 9, 9, 8, 10, 9, 10, 11}},
    {{4, 5, 4}, {}}, // a = c
    {{0, 1}, {}},
    {{}, {}},
    {{65535, 70000, 3}, {65535, 70000, 3}},
};

class TriangleStrip : public testing::TestWithParam<StripCase>
{
};

TEST_P(TriangleStrip, BothIndexWidthsGiveTheSameListThroughEveryEntry)
{
    const StripCase& c = GetParam();
    const size_t triangles = c.triangles.size() / 3;
    EXPECT_EQ(triangles, CountStripTriangles(c.strip.data(), c.strip.size()));

    // The extra last slot holds a marker, so a write past the end shows.
    std::vector<uint32_t> written(c.triangles.size() + 1, 0xDEADBEEF);
    DestripifyIndices(c.strip.data(), c.strip.size(), written.data());
    EXPECT_EQ(0xDEADBEEF, written.back()) << "nothing written past the triangles";
    written.pop_back();
    EXPECT_EQ(c.triangles, written);

    dynamic_array<uint32_t> list;
    list.push_back(99);
    AppendStripTriangles(c.strip.data(), c.strip.size(), list);
    ASSERT_EQ(c.triangles.size() + 1, list.size());
    EXPECT_EQ(99u, list[0]) << "appended behind the previous end";
    EXPECT_EQ(c.triangles, std::vector<uint32_t>(list.begin() + 1, list.end()));

    // One index above 65535 rules out the narrow pass, since narrowing would change it.
    bool fits16 = true;
    for (uint32_t index : c.strip)
        fits16 = fits16 && index <= 0xFFFF;
    if (!fits16)
        return;
    const std::vector<uint16_t> narrow(c.strip.begin(), c.strip.end());
    EXPECT_EQ(triangles, CountStripTriangles(narrow.data(), narrow.size()));
    dynamic_array<uint32_t> narrowList;
    AppendStripTriangles(narrow.data(), narrow.size(), narrowList);
    EXPECT_EQ(c.triangles, std::vector<uint32_t>(narrowList.begin(), narrowList.end()));
    std::vector<uint32_t> narrowWritten(c.triangles.size());
    DestripifyIndices(narrow.data(), narrow.size(), narrowWritten.data());
    EXPECT_EQ(c.triangles, narrowWritten);
}

INSTANTIATE_TEST_SUITE_P(Strips, TriangleStrip, testing::ValuesIn(kStripCases));
} // namespace
