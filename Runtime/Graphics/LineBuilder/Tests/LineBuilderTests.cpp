// Strips as the line builder writes them: golden vertex bytes for the plain cases, geometric
// checks where rounding of the trigonometry makes bytes brittle.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <vector>
#include "Runtime/Graphics/LineBuilder/LineBuilder.h"
#include "Runtime/Graphics/LineBuilder/LineParameters.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/CurveTransfer.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"

namespace
{
using StripBytes = std::vector<uint8_t>;

// Mirrors one unlit vertex as the builder lays it out: 12 bytes of position, 4 of colour and 8 of
// texture coordinates, 24 in all. Golden and Decode copy whole arrays of it with memcpy, so field
// order and the lack of padding matter as much as the types.
struct StripVertex
{
    float x, y, z;
    ColorRGBA32 color;
    float u, v;
};
// Catches a change of size only. Two swapped fields of equal size would still compile and show up
// as failing golden strips.
static_assert(sizeof(StripVertex) == kLineVertexSize);

// Each test gets its own parameters, freshly reset, changes the few it is about and calls
// BuildStrip. Reset gives the unit-wide white line that the expected offsets of 0.5 rely on.
struct LineBuilderFixture : ::testing::Test
{
    LineParameters* params = nullptr;
    Matrix4x4f identity = Matrix4x4f::identity;

    // Create and Release bracket each test, so a test may change the parameters freely without
    // touching the next one's.
    void SetUp() override
    {
        params = LineParameters::Create(MemLabelId{kMemRendererId});
        params->Reset();
    }
    void TearDown() override { LineParameters::Release(params); }

    // Builds into a buffer with a guard tail and checks that exactly the counted vertices landed.
    StripBytes BuildStrip(const std::vector<Vector3f>& positions, bool loop = false, const Matrix4x4f* from = nullptr)
    {
        // A loop is handed over with its first point repeated at the end, and the count includes
        // that repeat: 3 positions become 4 points. The first position is read for this, so a loop
        // needs at least one.
        const size_t count = loop ? positions.size() + 1 : positions.size();
        std::vector<Vector3f> input = positions;
        if (loop)
            input.push_back(positions[0]);
        // The stride follows the lighting flag at the time of the call, so a test has to set the
        // flag before it builds.
        const size_t stride = params->generateLightingData ? kLineVertexLitSize : kLineVertexSize;
        const size_t expected = GetLineVertexCount(count, loop, params->numCornerVertices, params->numCapVertices);
        // The 64 bytes after the counted vertices keep the 0xcd pattern unless the builder writes
        // too far. The check sees an overrun only within those 64 bytes.
        StripBytes buffer(expected * stride + 64, 0xcd);
        uint8_t* cursor = buffer.data();
        LineBuilder::Build(cursor, *params, identity, from != nullptr ? *from : identity, input.data(), nullptr, count,
                           loop, 0.0f);
        // Build moves the cursor past what it wrote, so the distance from the buffer's start is
        // the written size. Too few vertices fail here, too many also in the guard loop below.
        EXPECT_EQ(expected * stride, size_t(cursor - buffer.data())) << "vertices written";
        for (size_t i = expected * stride; i < buffer.size(); ++i)
            EXPECT_EQ(0xcd, buffer[i]) << "written past the counted vertices at byte " << i;
        // Drops the guard tail, so that callers compare and decode strip bytes alone.
        buffer.resize(expected * stride);
        return buffer;
    }
};

// The comparison is of raw bits, stricter than one of floats: a -0.0f where 0.0f is expected
// fails, though the two compare equal as numbers.
StripBytes Golden(std::initializer_list<StripVertex> vertices)
{
    StripBytes bytes(vertices.size() * kLineVertexSize);
    std::memcpy(bytes.data(), std::data(vertices), bytes.size());
    return bytes;
}

// Reads with the unlit stride only. A strip built with lighting data has 52-byte vertices and
// would come out scrambled, which is why the lit test picks its fields by byte offset.
std::vector<StripVertex> Decode(const StripBytes& bytes)
{
    std::vector<StripVertex> vertices(bytes.size() / kLineVertexSize);
    std::memcpy(vertices.data(), bytes.data(), vertices.size() * kLineVertexSize);
    return vertices;
}

constexpr ColorRGBA32 kWhite(255, 255, 255, 255);

TEST_F(LineBuilderFixture, TwoPointsMakeFourVerticesWithVOneOnTheMinusSideEdge)
{
    // A line along x is widened along y by half the width of 1, giving y of -0.5 and 0.5. Vertices
    // come in pairs per point, the minus side first, and u runs from 0 to 1 over the length.
    const StripBytes strip = BuildStrip({Vector3f(0, 0, -5), Vector3f(2, 0, -5)});
    EXPECT_EQ(Golden({{0, -0.5f, -5, kWhite, 0, 1},
                      {0, 0.5f, -5, kWhite, 0, 0},
                      {2, -0.5f, -5, kWhite, 1, 1},
                      {2, 0.5f, -5, kWhite, 1, 0}}),
              strip);
}

TEST_F(LineBuilderFixture, ThreeCollinearPointsKeepTheWidthAndTheColourFollowsTheGradient)
{
    const GradientColorKey colors[2] = {{ColorRGBAf(1, 0, 0), 0.0f}, {ColorRGBAf(0, 0, 1), 1.0f}};
    params->colorGradient.SetColorKeys(colors, 2);
    // Doubles the offset from 0.5 to 1. The straight middle point must keep that same offset,
    // since a corner without a turn needs no widening.
    params->widthMultiplier = 2.0f;
    const StripBytes strip = BuildStrip({Vector3f(0, 0, -5), Vector3f(6, 0, -5), Vector3f(12, 0, -5)});
    // Half way the blend is 0.5 of each: 127.5 + 0.5 truncates to 128.
    EXPECT_EQ(Golden({{0, -1, -5, ColorRGBA32(255, 0, 0, 255), 0, 1},
                      {0, 1, -5, ColorRGBA32(255, 0, 0, 255), 0, 0},
                      {6, -1, -5, ColorRGBA32(128, 0, 128, 255), 0.5f, 1},
                      {6, 1, -5, ColorRGBA32(128, 0, 128, 255), 0.5f, 0},
                      {12, -1, -5, ColorRGBA32(0, 0, 255, 255), 1, 1},
                      {12, 1, -5, ColorRGBA32(0, 0, 255, 255), 1, 0}}),
              strip);
}

TEST_F(LineBuilderFixture, TheTextureModesRunUAlongDistanceOrPointIndex)
{
    struct Case
    {
        int32_t mode;
        std::vector<float> u;
    };
    // The points lie at x 0, 4, 7 and 10, so the segments differ in length and the modes can be
    // told apart. Stretch divides the distance by the total (4 / 10 = 0.4), tile keeps the
    // distance, spread divides the point index by 3 and repeat uses the index itself. With equal
    // segments stretch and spread would agree.
    const Case cases[] = {
        {kLineTextureModeStretch, {0.0f, 0.4f, 0.7f, 1.0f}},
        {kLineTextureModeTile, {0.0f, 4.0f, 7.0f, 10.0f}},
        {kLineTextureModeSpreadBySegment, {0.0f, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f}},
        {kLineTextureModeRepeatBySegment, {0.0f, 1.0f, 2.0f, 3.0f}},
    };
    for (const Case& c : cases)
    {
        params->textureMode = c.mode;
        const std::vector<StripVertex> strip =
            Decode(BuildStrip({Vector3f(0, 0, -5), Vector3f(4, 0, -5), Vector3f(7, 0, -5), Vector3f(10, 0, -5)}));
        ASSERT_EQ(8u, strip.size());
        for (size_t point = 0; point < 4; ++point)
        {
            EXPECT_FLOAT_EQ(c.u[point], strip[2 * point].u) << "mode " << c.mode << " point " << point;
            // Compared exactly: both vertices of a pair belong to the same point and must carry
            // the same u, or the texture would shear across the strip.
            EXPECT_EQ(strip[2 * point].u, strip[2 * point + 1].u);
        }
    }
}

// The line goes out and straight back, so the two directions at the turn cancel and a mitred
// corner would have no finite length. The turning point has to keep the plain half-width of 0.5.
TEST_F(LineBuilderFixture, AHairpinFallsBackToThePlainOffsetWithoutASpike)
{
    const std::vector<StripVertex> strip =
        Decode(BuildStrip({Vector3f(0, 0, -5), Vector3f(3, 1.7f, -5), Vector3f(0, 0, -5)}));
    ASSERT_EQ(6u, strip.size());
    // Two vertices per point without corner or cap vertices, so the middle point owns vertices 2
    // and 3.
    for (size_t k = 2; k < 4; ++k)
    {
        const float dx = strip[k].x - 3.0f, dy = strip[k].y - 1.7f;
        EXPECT_NEAR(0.5f, std::sqrt(dx * dx + dy * dy), 1e-4f) << "the turning point's vertex " << k;
    }
}

// The line turns back on itself at the origin with about 5.7 degrees between its arms. A full
// miter would reach 0.5 / sin(2.86 degrees), roughly 10 units from the corner. Both cases have the
// same angle, so only the length of the first segment can change the result.
TEST_F(LineBuilderFixture, ASharpMiterIsCutToThreeHalfWidthsAndAShortSegmentLowersTheLimit)
{
    struct Case
    {
        Vector3f first;
        float expectedOffset; // from the corner point, in world units (half-width 0.5)
    };
    // The limit follows the 2D length of the first segment: 10 units (relative length 5): 3 half
    // widths; 1 unit (relative length 0.5): 1.5 half widths.
    const Case cases[] = {{Vector3f(-10, 0, -5), 1.5f}, {Vector3f(-1, 0, -5), 0.75f}};
    for (const Case& c : cases)
    {
        const std::vector<StripVertex> strip = Decode(BuildStrip({c.first, Vector3f(0, 0, -5), Vector3f(-10, 1, -5)}));
        ASSERT_EQ(6u, strip.size());
        // The corner is the origin, so the length of a vertex's x and y is its offset. Vertices 2
        // and 3 are the corner's pair.
        for (size_t k = 2; k < 4; ++k)
            EXPECT_NEAR(c.expectedOffset, std::hypot(strip[k].x, strip[k].y), 1e-4f) << "vertex " << k;
    }
}

TEST_F(LineBuilderFixture, ASegmentSeenEndOnStillGivesAFiniteRibbonOfFullWidth)
{
    // Both points lie on one ray from the camera: the view side vector is exactly zero.
    const std::vector<StripVertex> strip = Decode(BuildStrip({Vector3f(1, 1, -5), Vector3f(2, 2, -10)}));
    ASSERT_EQ(4u, strip.size());
    for (const StripVertex& v : strip)
    {
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
    }
    // The direction of the ribbon is left open here, only its width counts: the two vertices of
    // each pair must lie one full width apart in x and y.
    for (size_t pair = 0; pair < 2; ++pair)
        EXPECT_NEAR(1.0f,
                    std::hypot(strip[2 * pair].x - strip[2 * pair + 1].x, strip[2 * pair].y - strip[2 * pair + 1].y),
                    1e-5f);
}

// The first segment has no length and so no direction. With the direction of the second, +x, the
// offset is along y for both coincident points as well, hence 0.5 on all six vertices.
TEST_F(LineBuilderFixture, CoincidentPointsTakeTheirDirectionFromTheNextValidSegment)
{
    const std::vector<StripVertex> strip =
        Decode(BuildStrip({Vector3f(0, 0, -5), Vector3f(0, 0, -5), Vector3f(4, 0, -5)}));
    ASSERT_EQ(6u, strip.size());
    for (const StripVertex& v : strip)
        EXPECT_NEAR(0.5f, std::fabs(v.y), 1e-5f) << "across the x axis at x " << v.x;
}

TEST_F(LineBuilderFixture, LitVerticesCarryTheNormalAndTheSideAsTangent)
{
    // Set before BuildStrip, which takes the stride and the expected size from this flag.
    params->generateLightingData = true;
    Matrix4x4f toWorld = Matrix4x4f::identity;
    toWorld[12] = 10.0f; // a translation moves positions, not the normal or tangent
    const StripBytes strip = BuildStrip({Vector3f(0, 0, -5), Vector3f(2, 0, -5)}, false, &toWorld);
    ASSERT_EQ(4 * kLineVertexLitSize, strip.size());
    float first[10];
    std::memcpy(first, strip.data(), sizeof(first));
    // Grouped as position (10, -0.5, -5), normal (0, 0, 1) and tangent (1, 0, 0, 1). The point was
    // given at x 0, and the translation adds the 10; a normal or tangent moved along with it would
    // show a 10 there too.
    const float expected[10] = {10, -0.5f, -5, 0, 0, 1, 1, 0, 0, 1};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(expected[i], first[i]) << "float " << i;
    // After ten floats, 40 bytes, come 4 bytes of colour and then the two texture coordinates at
    // 44, which ends the vertex at 52.
    EXPECT_EQ(0, std::memcmp(&kWhite, strip.data() + 40, 4));
    float uv[2];
    std::memcpy(uv, strip.data() + 44, 8);
    EXPECT_EQ(0.0f, uv[0]);
    EXPECT_EQ(1.0f, uv[1]);
}

// BuildStrip compares the builder with GetLineVertexCount, and this test ties both to numbers
// written by hand, so the two can't drift together unnoticed.
TEST_F(LineBuilderFixture, TheVertexCountRuleMatchesWhatTheBuilderWrites)
{
    struct Case
    {
        size_t positions;
        bool loop;
        int32_t corners, caps;
        size_t vertices;
    };
    // The numbers add up as 2 per point, 2 per corner vertex at each inner corner and 2 * (caps +
    // 2) per end. Three points with 2 corner and 1 cap vertices give 6 + 4 + 12 = 22. The loop of
    // 4 counts 5 points and 4 corners, 10 + 24 = 34: it has no ends, so its 5 cap vertices add
    // nothing.
    const Case cases[] = {
        {2, false, 0, 0, 4}, {3, true, 0, 0, 8},   {3, false, 2, 1, 22},
        {4, true, 3, 5, 34}, {2, false, 0, 4, 28}, {5, false, 1, 0, 16},
    };
    const std::vector<Vector3f> all = {Vector3f(0, 0, -5), Vector3f(3, 0, -5), Vector3f(3, 3, -5), Vector3f(0, 4, -5),
                                       Vector3f(-2, 1, -5)};
    for (const Case& c : cases)
    {
        params->numCornerVertices = c.corners;
        params->numCapVertices = c.caps;
        const size_t count = c.loop ? c.positions + 1 : c.positions;
        EXPECT_EQ(c.vertices, GetLineVertexCount(count, c.loop, c.corners, c.caps));
        const std::vector<Vector3f> positions(all.begin(), all.begin() + c.positions);
        const std::vector<StripVertex> strip = Decode(BuildStrip(positions, c.loop));
        EXPECT_EQ(c.vertices, strip.size());
        for (const StripVertex& v : strip)
            EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y)) << c.positions << " positions, loop " << c.loop;
    }
}

TEST_F(LineBuilderFixture, ARoundCapIsAHalfFanFromTheSideRoundToItsOpposite)
{
    params->numCapVertices = 1;
    const std::vector<StripVertex> strip = Decode(BuildStrip({Vector3f(0, 0, -5), Vector3f(2, 0, -5)}));
    // Vertices 0 to 5 are the start cap, 6 to 9 the pairs of the two points and 10 to 15 the end
    // cap.
    ASSERT_EQ(16u, strip.size());
    // Start cap: rims at +side, then a quarter turn (-x), then -side, each paired with the centre.
    const float rims[3][3] = {{0, 0.5f, 0}, {-0.5f, 0, 0.5f}, {0, -0.5f, 1}};
    for (int k = 0; k < 3; ++k)
    {
        // Rim positions come from trigonometry and get a tolerance, while the centre is the point
        // itself and is compared exactly.
        EXPECT_NEAR(rims[k][0], strip[2 * k].x, 1e-5f);
        EXPECT_NEAR(rims[k][1], strip[2 * k].y, 1e-5f);
        EXPECT_FLOAT_EQ(rims[k][2], strip[2 * k].v);
        EXPECT_EQ(0.0f, strip[2 * k + 1].x);
        EXPECT_EQ(0.0f, strip[2 * k + 1].y);
        EXPECT_EQ(0.5f, strip[2 * k + 1].v);
    }
    // After both end pairs the end cap: the centre first, its rim turning the other way (+x).
    const float endRims[3][3] = {{2, 0.5f, 0}, {2.5f, 0, 0.5f}, {2, -0.5f, 1}};
    for (int k = 0; k < 3; ++k)
    {
        // The pairs are the other way round from the start cap: the centre is at the even index,
        // the rim at the odd one.
        EXPECT_EQ(2.0f, strip[10 + 2 * k].x);
        EXPECT_EQ(0.5f, strip[10 + 2 * k].v);
        EXPECT_NEAR(endRims[k][0], strip[11 + 2 * k].x, 1e-5f);
        EXPECT_NEAR(endRims[k][1], strip[11 + 2 * k].y, 1e-5f);
        EXPECT_FLOAT_EQ(endRims[k][2], strip[11 + 2 * k].v);
    }
}

TEST(LineParametersSettings, CheckConsistencyClampsCountsAndZeroesBadWidthsAndBias)
{
    struct Case
    {
        float width, bias;
        int32_t corners, caps;
        float expectedWidth, expectedBias;
        int32_t expectedCorners, expectedCaps;
    };
    // Counts are held to 0 to 90, with 90 itself allowed and 91 cut. The NaN row matters because
    // NaN compares false with everything: a plain test for less than zero would let it through.
    const Case cases[] = {
        {2.0f, 0.5f, 500, -3, 2.0f, 0.5f, 90, 0},
        {-1.0f, -0.5f, 90, 91, 0.0f, 0.0f, 90, 90},
        {NAN, NAN, 0, 0, 0.0f, 0.0f, 0, 0},
    };
    for (const Case& c : cases)
    {
        LineParameters parameters(MemLabelId{kMemRendererId});
        parameters.widthMultiplier = c.width;
        parameters.shadowBias = c.bias;
        parameters.numCornerVertices = c.corners;
        parameters.numCapVertices = c.caps;
        parameters.CheckConsistency();
        EXPECT_EQ(c.expectedWidth, parameters.widthMultiplier);
        EXPECT_EQ(c.expectedBias, parameters.shadowBias);
        EXPECT_EQ(c.expectedCorners, parameters.numCornerVertices);
        EXPECT_EQ(c.expectedCaps, parameters.numCapVertices);
    }
}

TEST(LineParametersSettings, StoredCornerCountsOf500ReadBackAs90AfterTheCheck)
{
    LineParameters written(MemLabelId{kMemRendererId});
    written.Reset();
    written.numCornerVertices = 500;
    written.generateLightingData = true;
    BinaryWrite writer;
    writer.Transfer(written, "m_Parameters");
    ASSERT_TRUE(writer.EndWriting());
    EXPECT_EQ(0u, writer.GetSize() % 4) << "aligned after the lighting flag";

    LineParameters read(MemLabelId{kMemRendererId});
    BinaryRead reader(writer.GetData(), writer.GetSize());
    reader.Transfer(read, "m_Parameters");
    EXPECT_FALSE(reader.HasError());
    // Storing and reading keep the number as it is, so a value out of range survives the round
    // trip. It is held to 90 only once CheckConsistency runs.
    EXPECT_EQ(500, read.numCornerVertices);
    EXPECT_TRUE(read.generateLightingData);
    EXPECT_EQ(0.5f, read.shadowBias);
    read.CheckConsistency();
    EXPECT_EQ(90, read.numCornerVertices);
}

// The first stored form: a start and an end width and colour.
struct LineParametersVersion1
{
    float startWidth = 0.5f;
    float endWidth = 2.0f;
    StoredColor32 m_StartColor{0xff0000ffu}; // opaque red
    StoredColor32 m_EndColor{0x80ff0000u};   // blue at alpha 128
    // The old layout goes by the current type's name, so the type tree made from it describes a
    // LineParameters to the reader.
    static const char* GetTypeString() { return "LineParameters"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // SetVersion is called only on transfer types that have it, and the same body still
        // compiles for the others.
        if constexpr (requires { transfer.SetVersion(int16_t{1}); })
            transfer.SetVersion(1);
        transfer.Transfer(startWidth, "startWidth");
        transfer.Transfer(endWidth, "endWidth");
        transfer.Transfer(m_StartColor, "m_StartColor");
        transfer.Transfer(m_EndColor, "m_EndColor");
    }
};

TEST(LineParametersSettings, VersionOneWidthsAndColoursBecomeMultiplierCurveAndGradient)
{
    LineParametersVersion1 old;
    // The tree describes the old fields by name and type. The safe reader needs it next to the
    // bytes to match them with the current layout.
    TypeTree tree;
    {
        TypeTreeGenerate generate(tree);
        generate.Transfer(old, "Base");
    }
    BinaryWrite writer;
    writer.Transfer(old, "Base");
    ASSERT_TRUE(writer.EndWriting());

    LineParameters read(MemLabelId{kMemRendererId});
    // Starts from the reset values, where the shadow bias is 0.5, so that the 0 expected further
    // down must come from reading the old version.
    read.Reset();
    SafeBinaryRead reader(tree, writer.GetData(), writer.GetSize());
    reader.Transfer(read, "Base");
    EXPECT_FALSE(reader.HasError());
    // The widths 0.5 and 2 become a multiplier of 2 and curve keys of 0.5 / 2 = 0.25 and 2 / 2 =
    // 1. Multiplier times key gives the stored widths back.
    EXPECT_EQ(2.0f, read.widthMultiplier);
    ASSERT_EQ(2u, read.widthCurve.GetKeyCount());
    EXPECT_EQ(0.25f, read.widthCurve.GetKey(0).value);
    EXPECT_EQ(1.0f, read.widthCurve.GetKey(1).value);
    EXPECT_EQ(0.0f, read.shadowBias) << "older than version 3";
    // The call evaluates four times at once. Only the two ends are of interest, so they are
    // repeated to fill it.
    const float times[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    ColorRGBA32 colors[4];
    read.colorGradient.Evaluate4Color32(times, colors);
    EXPECT_EQ(ColorRGBA32(255, 0, 0, 255), colors[0]);
    EXPECT_EQ(ColorRGBA32(0, 0, 255, 128), colors[1]);
}
} // namespace
