#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <vector>
#include "Runtime/Misc/WeldVertices.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
dynamic_array<Vector3f> Positions(std::initializer_list<Vector3f> values)
{
    dynamic_array<Vector3f> array(kMemDynamicArray);
    for (const Vector3f& v : values)
        array.push_back(v);
    return array;
}

dynamic_array<uint32_t> Indices(std::initializer_list<uint32_t> values)
{
    dynamic_array<uint32_t> array(kMemDynamicArray);
    for (uint32_t v : values)
        array.push_back(v);
    return array;
}

std::vector<uint32_t> ToVector(const dynamic_array<uint32_t>& array)
{
    return std::vector<uint32_t>(array.begin(), array.end());
}

WeldVertexAttributes Attributes(float first, uint32_t firstWord = 7)
{
    WeldVertexAttributes record{{first, 0.25f, -3.0f, 100.0f}, {firstWord, 1, 2, 3}};
    return record;
}

TEST(WeldVerticesTest, NoVerticesMergesNothingAndGivesAnEmptyRemap)
{
    dynamic_array<Vector3f> positions(kMemDynamicArray);
    dynamic_array<uint32_t> indices(kMemDynamicArray), remap(kMemDynamicArray);
    remap.push_back(9);
    EXPECT_FALSE(WeldVertexPositions(positions, indices, remap));
    EXPECT_TRUE(remap.empty());
    EXPECT_TRUE(positions.empty());
}

TEST(WeldVerticesTest, RepeatedVertexMergesIntoItsFirstOccurrence)
{
    auto positions = Positions({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}});
    auto indices = Indices({0, 1, 2, 3, 2, 1, 3, 3, 0});
    dynamic_array<uint32_t> remap(kMemDynamicArray);
    EXPECT_TRUE(WeldVertexPositions(positions, indices, remap));
    ASSERT_EQ(positions.size(), 3u);
    EXPECT_EQ(positions[0], Vector3f(0, 0, 0));
    EXPECT_EQ(positions[1], Vector3f(1, 0, 0));
    EXPECT_EQ(positions[2], Vector3f(0, 1, 0));
    EXPECT_EQ(ToVector(remap), (std::vector<uint32_t>{0, 1, 2, 0}));
    EXPECT_EQ(ToVector(indices), (std::vector<uint32_t>{0, 1, 2, 0, 2, 1, 0, 0, 0}));
}

TEST(WeldVerticesTest, UniqueVerticesKeepTheOrderOfFirstOccurrenceAcrossManyBuckets)
{
    // A grid visited twice: the second pass merges fully into the first.
    dynamic_array<Vector3f> positions(kMemDynamicArray);
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < 300; ++i)
            positions.push_back(Vector3f(float(i % 17), float(i / 17), 0.5f));
    dynamic_array<uint32_t> indices(kMemDynamicArray), remap(kMemDynamicArray);
    for (uint32_t i = 0; i < 600; ++i)
        indices.push_back(599 - i);
    EXPECT_TRUE(WeldVertexPositions(positions, indices, remap));
    ASSERT_EQ(positions.size(), 300u);
    for (uint32_t i = 0; i < 600; ++i)
    {
        EXPECT_EQ(remap[i], i % 300);
        EXPECT_EQ(indices[i], (599 - i) % 300);
    }
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ(positions[i], Vector3f(float(i % 17), float(i / 17), 0.5f));
}

TEST(WeldVerticesTest, NothingMergedLeavesEveryArrayAsItWas)
{
    auto positions = Positions({{0, 0, 0}, {1, 0, 0}, {-0.0f, 2, 0}});
    auto indices = Indices({2, 1, 0});
    dynamic_array<uint32_t> remap(kMemDynamicArray);
    EXPECT_FALSE(WeldVertexPositions(positions, indices, remap));
    EXPECT_EQ(positions.size(), 3u);
    EXPECT_EQ(ToVector(indices), (std::vector<uint32_t>{2, 1, 0}));
    EXPECT_EQ(ToVector(remap), (std::vector<uint32_t>{0, 1, 2}));
}

TEST(WeldVerticesTest, NaNPositionsNeverMerge)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto positions = Positions({{nan, 0, 0}, {nan, 0, 0}, {1, 1, 1}, {1, 1, 1}});
    dynamic_array<uint32_t> indices(kMemDynamicArray), remap(kMemDynamicArray);
    EXPECT_TRUE(WeldVertexPositions(positions, indices, remap));
    EXPECT_EQ(positions.size(), 3u);
    EXPECT_EQ(ToVector(remap), (std::vector<uint32_t>{0, 1, 2, 2}));
}

// Two vertices at one position whose attributes differ as the row says.
struct AttributeCase
{
    const char* name;
    float secondFirstValue;   // the first record's first value is 1.0
    uint32_t secondFirstWord; // the first record's first word is 7
    bool merges;
};

TEST(WeldVerticesTest, AttributesMergeWithinToleranceAndOnlyWithIdenticalWords)
{
    const AttributeCase cases[] = {
        {"identical", 1.0f, 7, true},
        {"5e-7 apart", 1.0f + 5e-7f, 7, true},
        {"2e-6 apart", 1.0f + 2e-6f, 7, false},
        {"word differs by one bit", 1.0f, 7 ^ 0x80000000u, false},
        {"word differs in the low bit", 1.0f, 6, false},
        {"NaN value", std::numeric_limits<float>::quiet_NaN(), 7, false},
    };
    for (const AttributeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto positions = Positions({{3, 4, 5}, {3, 4, 5}});
        dynamic_array<WeldVertexAttributes> attributes(kMemDynamicArray);
        attributes.push_back(Attributes(1.0f));
        attributes.push_back(Attributes(c.secondFirstValue, c.secondFirstWord));
        auto indices = Indices({1, 0});
        dynamic_array<uint32_t> remap(kMemDynamicArray);
        EXPECT_EQ(WeldVertices(positions, attributes, indices, remap), c.merges);
        const size_t expected = c.merges ? 1 : 2;
        EXPECT_EQ(positions.size(), expected);
        EXPECT_EQ(attributes.size(), expected);
        EXPECT_EQ(remap[1], c.merges ? 0u : 1u);
        EXPECT_EQ(indices[0], c.merges ? 0u : 1u);
    }
}

TEST(WeldVerticesTest, AttributesOfSurvivorsAreCompactedWithTheirPositions)
{
    auto positions = Positions({{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 0, 0}});
    dynamic_array<WeldVertexAttributes> attributes(kMemDynamicArray);
    attributes.push_back(Attributes(1.0f));
    attributes.push_back(Attributes(2.0f));
    attributes.push_back(Attributes(3.0f));
    attributes.push_back(Attributes(2.0f + 4e-7f));
    dynamic_array<uint32_t> indices(kMemDynamicArray), remap(kMemDynamicArray);
    EXPECT_TRUE(WeldVertices(positions, attributes, indices, remap));
    ASSERT_EQ(attributes.size(), 3u);
    EXPECT_EQ(attributes[0].values[0], 1.0f);
    EXPECT_EQ(attributes[1].values[0], 2.0f);
    EXPECT_EQ(attributes[2].values[0], 3.0f);
    EXPECT_EQ(positions[2], Vector3f(1, 0, 0));
    EXPECT_EQ(ToVector(remap), (std::vector<uint32_t>{0, 1, 2, 1}));
}

TEST(WeldVerticesTest, VertexMatchingSeveralSurvivorsTakesTheMostRecent)
{
    // 1.0 and 1.0 + 1.2e-6 are kept apart; 1.0 + 6e-7 lies within the tolerance of both.
    auto positions = Positions({{2, 2, 2}, {2, 2, 2}, {2, 2, 2}});
    dynamic_array<WeldVertexAttributes> attributes(kMemDynamicArray);
    attributes.push_back(Attributes(1.0f));
    attributes.push_back(Attributes(1.0f + 1.2e-6f));
    attributes.push_back(Attributes(1.0f + 6e-7f));
    dynamic_array<uint32_t> indices(kMemDynamicArray), remap(kMemDynamicArray);
    EXPECT_TRUE(WeldVertices(positions, attributes, indices, remap));
    EXPECT_EQ(ToVector(remap), (std::vector<uint32_t>{0, 1, 1}));
}

// Inputs that the weld refuses: nothing changes, an error names the fault.
TEST(WeldVerticesTest, InconsistentInputIsRefusedAndLeftUntouched)
{
    struct RefusalCase
    {
        const char* name;
        std::initializer_list<uint32_t> indices;
        size_t attributeCount;
        const char* message;
    };
    const RefusalCase cases[] = {
        {"index at the vertex count", {0, 1, 3}, 0, "index 3 at position 2 is beyond the 3 vertices"},
        {"index far beyond", {0xFFFFFFFFu}, 0, "index 4294967295"},
        {"attributes shorter than positions", {0, 1, 2}, 2, "2 attribute records for 3 vertices"},
    };
    for (const RefusalCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto positions = Positions({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
        dynamic_array<WeldVertexAttributes> attributes(kMemDynamicArray);
        for (size_t i = 0; i < c.attributeCount; ++i)
            attributes.push_back(Attributes(1.0f));
        auto indices = Indices(c.indices);
        const std::vector<uint32_t> before = ToVector(indices);
        dynamic_array<uint32_t> remap(kMemDynamicArray);
        LogCapture capture;
        EXPECT_FALSE(WeldVertices(positions, attributes, indices, remap));
        EXPECT_TRUE(capture.Contains(c.message)) << capture.Text();
        EXPECT_EQ(positions.size(), 3u);
        EXPECT_EQ(attributes.size(), c.attributeCount);
        EXPECT_EQ(ToVector(indices), before);
        EXPECT_TRUE(remap.empty());
    }
}
} // namespace
