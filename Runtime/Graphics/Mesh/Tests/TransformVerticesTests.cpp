// Batch vertex transformation: positions by M (mirrored when asked), normals by M's upper 3x3 or
// its inverse transpose, tangents by M's upper 3x3, constants, colour, extra words and padding,
// written densely in that order, on the specialised loops and on the fast kernels alike.
#include <gtest/gtest.h>
#include <bit>
#include <cstring>
#include <vector>
#include "Runtime/Graphics/Mesh/TransformVertices.h"
#include "Runtime/Math/Matrix4x4.h"

namespace
{
// x -> (1 - 3y, 2 + 2x, 3 + 4z): columns (0,2,0), (-3,0,0), (0,0,4), translation (1,2,3). Its
// upper 3x3 inverse transpose has columns (0,1/2,0), (-1/3,0,0), (0,0,1/4).
Matrix4x4f TransformVerticesTestMatrix()
{
    // The sixteen floats are stored column by column, translation last. Position (1, 1, 1) becomes
    // (1 - 3, 2 + 2, 3 + 4) = (-2, 4, 7), the first three words of most cases below.
    Matrix4x4f m;
    const float columns[16] = {0, 2, 0, 0, -3, 0, 0, 0, 0, 0, 4, 0, 1, 2, 3, 1};
    std::memcpy(m.GetPtr(), columns, sizeof(columns));
    return m;
}

constexpr uint32_t kTransformTestColor = 0x3F00CC11u;
// The colour's 32 bits seen as a float, about 0.503. It is an ordinary number and not a NaN, so a
// case can list it among its floats and the test can find it again with ==.
const float kC = std::bit_cast<float>(kTransformTestColor);
constexpr float kThird = 1.0f / 3.0f;

// Two vertices: position, normal, tangent, texture coordinate (48 bytes each).
const float kTransformTestFull[2][12] = {
    {1, 1, 1, 1, 0, 0, 0, 1, 0, -1, 0.25f, 0.75f},
    {0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 0.5f, 0.125f},
};
// The same two as sprite vertices: position, texture coordinate (20 bytes each).
const float kTransformTestSprite[2][5] = {{1, 1, 1, 0.25f, 0.75f}, {0, 0, 0, 0.5f, 0.125f}};

// The expected words hold both output vertices back to back, so half of them make up one vertex
// and give the output stride.
struct TransformVerticesCase
{
    const char* name;
    uint64_t flags;
    bool sprite;
    uint32_t extraBytes;
    std::vector<float> expected; // both vertices
};
void PrintTo(const TransformVerticesCase& c, std::ostream* os)
{
    *os << c.name;
}

class TransformVerticesTest : public testing::TestWithParam<TransformVerticesCase>
{
};

TEST_P(TransformVerticesTest, WritesTheVerticesAsTheFlagsSay)
{
    const TransformVerticesCase& c = GetParam();
    const uint8_t* source = reinterpret_cast<const uint8_t*>(c.sprite ? &kTransformTestSprite[0][0] : &kTransformTestFull[0][0]);
    const uint32_t stride = c.sprite ? 20 : 48;
    // The extra words are the texture coordinate: behind the 12-byte position of a sprite vertex,
    // or behind position, normal and tangent (12 + 12 + 16 = 40 bytes) of a full one.
    const uint8_t* extra = source + (c.sprite ? 12 : 40);
    // Four words more than the two vertices need, preset to a value no case expects, so that a
    // write past the end shows.
    std::vector<float> out(c.expected.size() + 4, -99.0f);
    // The colour travels in the upper 32 bits of the flags. It is passed in each case, also where
    // kTransformVerticesColor is not set and no colour may appear in the output.
    const uint64_t flags = c.flags | (uint64_t(kTransformTestColor) << 32);
    TransformVertices(out.data(), TransformVerticesTestMatrix(), 2, source, stride, extra, stride, c.extraBytes, flags);
    // Words per vertex times four bytes: PositionsAndExtra expects ten words, so 10 / 2 * 4 = 20
    // bytes. With 3 extra bytes the stride stays at 12, since a part of a word is not copied.
    ASSERT_EQ(c.expected.size() / 2 * 4, TransformVerticesOutputStride(c.flags, c.extraBytes, true));
    for (size_t i = 0; i < c.expected.size(); ++i)
    {
        // The colour must arrive bit for bit, while transformed values may differ by rounding.
        if (c.expected[i] == kC)
            EXPECT_EQ(kTransformTestColor, std::bit_cast<uint32_t>(out[i])) << "word " << i;
        else
            EXPECT_NEAR(c.expected[i], out[i], 1e-6f) << "word " << i;
    }
    for (size_t i = c.expected.size(); i < out.size(); ++i)
        EXPECT_EQ(-99.0f, out[i]) << "nothing is written past the last vertex";
}

// Transformed directions are not normalised: normal (1, 0, 0) becomes (0, 2, 0). The constant
// normal gives M's third column (0, 0, 4) and the constant tangent its first, (0, 2, 0), with w 1;
// the flip negates that normal and that w, but no position. The inverse transpose applies to
// normals only. Mirroring x turns (1, 1, 1) into (-1, 1, 1) before M, giving (-2, 0, 7); mirroring
// y gives (4, 4, 7). Zero padding adds two words after the extra ones. The lambda's names must be
// unique, as the test framework requires.
INSTANTIATE_TEST_SUITE_P(
    Flags, TransformVerticesTest,
    testing::Values(
        TransformVerticesCase{"PositionsAndExtra", 0, false, 8, {-2, 4, 7, 0.25f, 0.75f, 1, 2, 3, 0.5f, 0.125f}},
        TransformVerticesCase{"ExtraBytesBelowAWordCopyNothing", 0, false, 3, {-2, 4, 7, 1, 2, 3}},
        TransformVerticesCase{"Normal",
                              kTransformVerticesNormal,
                              false,
                              8,
                              {-2, 4, 7, 0, 2, 0, 0.25f, 0.75f, 1, 2, 3, -3, 0, 0, 0.5f, 0.125f}},
        TransformVerticesCase{"NormalAndTangent",
                              kTransformVerticesNormal | kTransformVerticesTangent,
                              false,
                              8,
                              {-2, 4, 7, 0, 2, 0, -3, 0, 0, -1, 0.25f, 0.75f, 1, 2, 3, -3, 0, 0, 0, 2, 0, 1, 0.5f, 0.125f}},
        TransformVerticesCase{"NormalByTheInverseTranspose",
                              kTransformVerticesNormal | kTransformVerticesInverseTranspose,
                              false,
                              0,
                              {-2, 4, 7, 0, 0.5f, 0, 1, 2, 3, -kThird, 0, 0}},
        TransformVerticesCase{"TangentAfterAnUntransformedNormal",
                              kTransformVerticesTangent | kTransformVerticesTangentAfterNormal,
                              false,
                              0,
                              {-2, 4, 7, -3, 0, 0, -1, 1, 2, 3, 0, 2, 0, 1}},
        // Without a normal the tangent is read right after the position.
        TransformVerticesCase{"TangentAfterThePosition",
                              kTransformVerticesTangent,
                              false,
                              0,
                              {-2, 4, 7, 0, 2, 0, 0, 1, 2, 3, -3, 0, 0, 1}},
        TransformVerticesCase{"ConstantsAndColour",
                              kTransformVerticesConstantNormal | kTransformVerticesConstantTangent |
                                  kTransformVerticesColor,
                              false,
                              8,
                              {-2, 4, 7, 0, 0, 4, 0, 2, 0, 1, kC, 0.25f, 0.75f, 1, 2, 3, 0, 0, 4, 0, 2, 0, 1, kC, 0.5f,
                               0.125f}},
        TransformVerticesCase{"FlippedConstantsOfTheInverseTranspose",
                              kTransformVerticesConstantNormal | kTransformVerticesConstantTangent |
                                  kTransformVerticesFlip | kTransformVerticesInverseTranspose,
                              false,
                              0,
                              {-2, 4, 7, 0, 0, -0.25f, 0, 2, 0, -1, 1, 2, 3, 0, 0, -0.25f, 0, 2, 0, -1}},
        TransformVerticesCase{"MirroringXMovesPositionsOnly",
                              kTransformVerticesMirrorX | kTransformVerticesNormal | kTransformVerticesTangent,
                              false,
                              0,
                              {-2, 0, 7, 0, 2, 0, -3, 0, 0, -1, 1, 2, 3, -3, 0, 0, 0, 2, 0, 1}},
        TransformVerticesCase{"MirroringYOfPositionsOnly",
                              kTransformVerticesMirrorY,
                              false,
                              8,
                              {4, 4, 7, 0.25f, 0.75f, 1, 2, 3, 0.5f, 0.125f}},
        TransformVerticesCase{"ZeroPaddingAfterTheAttributes",
                              kTransformVerticesNormal | kTransformVerticesZeroPadding,
                              false,
                              8,
                              {-2, 4, 7, 0, 2, 0, 0.25f, 0.75f, 0, 0, 1, 2, 3, -3, 0, 0, 0.5f, 0.125f, 0, 0}},
        TransformVerticesCase{"SpriteColoured",
                              kTransformVerticesFlip | kTransformVerticesColor,
                              true,
                              8,
                              {-2, 4, 7, kC, 0.25f, 0.75f, 1, 2, 3, kC, 0.5f, 0.125f}},
        TransformVerticesCase{"SpriteWithNormalAndTangent",
                              kTransformVerticesFlip | kTransformVerticesColor | kTransformVerticesConstantNormal |
                                  kTransformVerticesConstantTangent,
                              true,
                              8,
                              {-2, 4, 7, 0, 0, -4, 0, 2, 0, -1, kC, 0.25f, 0.75f, 1, 2, 3, 0, 0, -4, 0, 2, 0, -1, kC,
                               0.5f, 0.125f}},
        // Not the sprite routine: a constant tangent without a constant normal.
        TransformVerticesCase{"SpriteSourceWithOnlyAConstantTangent",
                              kTransformVerticesFlip | kTransformVerticesColor | kTransformVerticesConstantTangent,
                              true,
                              8,
                              {-2, 4, 7, 0, 2, 0, -1, kC, 0.25f, 0.75f, 1, 2, 3, 0, 2, 0, -1, kC, 0.5f, 0.125f}}),
    [](const testing::TestParamInfo<TransformVerticesCase>& info) { return std::string(info.param.name); });
} // namespace

TEST(TransformVerticesEdgeTest, AVertexCountOfZeroWritesNothing)
{
    const uint64_t flagSets[] = {0, kTransformVerticesNormal | kTransformVerticesTangent,
                                 kTransformVerticesConstantNormal | kTransformVerticesColor |
                                     kTransformVerticesZeroPadding};
    for (uint64_t flags : flagSets)
    {
        // One vertex of the largest flag set takes 48 bytes (12 + 12 + 16 + 8), so 64 leave room
        // for a stray vertex to be seen. The preset byte is not zero, so written padding would
        // show as well.
        std::vector<uint8_t> out(64, 0xCD);
        TransformVertices(out.data(), TransformVerticesTestMatrix(), 0, kTransformTestFull, 48,
                          &kTransformTestFull[0][10], 48, 8, flags);
        EXPECT_EQ(std::vector<uint8_t>(64, 0xCD), out) << flags;
    }
}

TEST(TransformVerticesEdgeTest, ManyVerticesOfTheFastKernelsMatchTheLoops)
{
    // The kernels write whole vectors while vertices follow; a long run must still come out
    // exactly as the specialised loops write it (inverse transpose of a rotation is itself).
    constexpr uint32_t kCount = 37;
    std::vector<float> source(kCount * 12);
    // Spreads the values over multiples of 1/8 from -7 to 7, the same on each run, so that
    // neighbouring vertices differ and one written to the wrong place is noticed.
    for (uint32_t i = 0; i < source.size(); ++i)
        source[i] = float((i * 7919u) % 113u) * 0.125f - 7.0f;
    // A quarter turn about z with translation (5, 6, 7). It has no scale, so normals come out the
    // same by the matrix and by its inverse transpose, and the two runs can be compared.
    Matrix4x4f rotation;
    const float columns[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    std::memcpy(rotation.GetPtr(), columns, sizeof(columns));
    const uint64_t fast = kTransformVerticesNormal | kTransformVerticesTangent;
    // An output vertex is again twelve words (3 + 3 + 4 + 2). The four words behind the last
    // vertex start at -1 in both arrays and are compared too, so a write there by one run alone
    // shows as a mismatch.
    std::vector<float> a(kCount * 12 + 4, -1.0f), b(kCount * 12 + 4, -1.0f);
    TransformVertices(a.data(), rotation, kCount, source.data(), 48, source.data() + 10, 48, 8, fast);
    TransformVertices(b.data(), rotation, kCount, source.data(), 48, source.data() + 10, 48, 8,
                      fast | kTransformVerticesInverseTranspose);
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_NEAR(a[i], b[i], 1e-5f) << "word " << i;
}
