// Vertex layouts: packing into streams, resizing, conversion between formats, the formats a
// device gets, and the stored form.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <vector>
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Graphics/Mesh/VertexDataTransfer.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Math/Half.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Testing/AllocationPeakProbe.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Starts from the default formats and replaces single channels. Set returns the object itself so
// that calls can be chained inside the case tables.
struct Formats
{
    ChannelFormat f[kShaderChannelCount];
    Formats() { std::copy(kDefaultChannelFormats, kDefaultChannelFormats + kShaderChannelCount, f); }
    Formats& Set(int channel, uint8_t format, uint8_t dimension)
    {
        f[channel] = ChannelFormat{format, dimension};
        return *this;
    }
};

// Builds an order in which the listed channels come first, in the given sequence, each in its
// stream. An entry holds the stream in the high four bits and the channel in the low four. List a
// channel at most once, so that the entries add up to kShaderChannelCount.
VertexChannelOrder OrderWithStreams(std::initializer_list<std::pair<int, int>> channelStreams)
{
    VertexChannelOrder order = VertexChannelOrder::Default();
    int at = 0;
    for (const auto& [channel, stream] : channelStreams)
        order.entries[at++] = static_cast<uint8_t>((stream << 4) | channel);
    // The channels not listed follow by number in stream 0. The default order is thus overwritten
    // completely, and no channel appears twice.
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        bool listed = false;
        for (const auto& entry : channelStreams)
            listed = listed || entry.first == c;
        if (!listed)
            order.entries[at++] = static_cast<uint8_t>(c);
    }
    return order;
}

constexpr ShaderChannelMask kPositionMask = ChannelBit(kShaderChannelVertex);
constexpr ShaderChannelMask kNormalMask = ChannelBit(kShaderChannelNormal);
constexpr ShaderChannelMask kColorMask = ChannelBit(kShaderChannelColor);
constexpr ShaderChannelMask kUV0Mask = ChannelBit(kShaderChannelTexCoord0);

// One channel of one format over a few vertices, with the given raw bytes.
struct OneChannel
{
    VertexData data;
    // With a single channel in the layout the vertices lie back to back from the start of the
    // data, so raw bytes can be copied straight in. The size must not exceed vertices times the
    // channel's size.
    OneChannel(int channel, uint8_t format, uint8_t dimension, uint32_t vertices, const void* bytes, size_t size)
    {
        Formats formats;
        formats.Set(channel, format, dimension);
        data.Resize(vertices, ChannelBit(channel), 0, VertexChannelOrder::Default(), formats.f);
        std::memcpy(data.GetDataPtr(), bytes, size);
    }
};

// Converts the source's channel into a new layout of the channel in the given format.
VertexData ConvertTo(const VertexData& source, int channel, uint8_t format, uint8_t dimension)
{
    Formats formats;
    formats.Set(channel, format, dimension);
    VertexData out;
    VertexData::ConvertFrom(out, kMemVertexData, source, ChannelBit(channel), VertexChannelOrder::Default(), formats.f);
    return out;
}
} // namespace

TEST(VertexData, ChannelsPackTightlyIntoOneStream)
{
    Formats formats;
    VertexData data;
    data.Resize(10, kPositionMask | kNormalMask | kColorMask | kUV0Mask, 0, VertexChannelOrder::Default(), formats.f);
    // Position 12, normal 12, colour 4 and texture coordinate 8 bytes make 36, and ten vertices
    // 360.
    EXPECT_EQ(data.GetStream(0).stride, 36u);
    EXPECT_EQ(data.GetChannel(kShaderChannelVertex).offset, 0);
    EXPECT_EQ(data.GetChannel(kShaderChannelNormal).offset, 12);
    EXPECT_EQ(data.GetChannel(kShaderChannelColor).offset, 24);
    EXPECT_EQ(data.GetChannel(kShaderChannelTexCoord0).offset, 28);
    EXPECT_EQ(data.GetDataSize(), 360u);
    EXPECT_TRUE(data.IsStandardLayout());
    EXPECT_NE(data.GetDataPtr(), nullptr);
}

TEST(VertexData, LaterStreamsStartOnSixteenByteBoundaries)
{
    Formats formats;
    VertexData data;
    data.Resize(3, kPositionMask | kUV0Mask, 0, OrderWithStreams({{kShaderChannelVertex, 0}, {kShaderChannelTexCoord0, 1}}),
                formats.f);
    EXPECT_EQ(data.GetStream(0).offset, 0u);
    // Three positions take 36 bytes, rounded up to 48 for the next stream. The last stream is not
    // padded: 48 + 3 * 8 = 72.
    EXPECT_EQ(data.GetStream(1).offset, 48u);
    EXPECT_EQ(data.GetStream(1).stride, 8u);
    EXPECT_EQ(data.GetDataSize(), 72u);
    EXPECT_EQ(data.GetStreamCount(), 2);
}

TEST(VertexData, StandardLayoutNeedsFloatGeometryFirstAndPackedAttributes)
{
    struct Case
    {
        const char* what;
        ShaderChannelMask mask;
        Formats formats;
        VertexChannelOrder order;
        bool standard;
    };
    // Each layout that is not standard departs in one respect: positions that are not floats, a
    // normal outside the position's stream, an attribute between position and normal, or a colour
    // that does not fill four bytes. Having no attributes at all is allowed.
    const Case cases[] = {
        {"position, normal, uv0", kPositionMask | kNormalMask | kUV0Mask, Formats(), VertexChannelOrder::Default(), true},
        {"half positions", kPositionMask | kUV0Mask, Formats().Set(kShaderChannelVertex, kVertexFormatFloat16, 4),
         VertexChannelOrder::Default(), false},
        {"normal in stream 1", kPositionMask | kNormalMask,
         Formats(), OrderWithStreams({{kShaderChannelVertex, 0}, {kShaderChannelNormal, 1}}), false},
        {"uv before the normal", kPositionMask | kNormalMask | kUV0Mask, Formats(),
         OrderWithStreams({{kShaderChannelVertex, 0}, {kShaderChannelTexCoord0, 0}, {kShaderChannelNormal, 0}}), false},
        {"three colour bytes", kPositionMask | kColorMask, Formats().Set(kShaderChannelColor, kVertexFormatUNorm8, 3),
         VertexChannelOrder::Default(), false},
        {"no attributes after the normal", kPositionMask | kNormalMask, Formats(), VertexChannelOrder::Default(), true},
    };
    for (const Case& c : cases)
    {
        VertexData data;
        data.SetLayout(4, c.mask, 0, c.order, c.formats.f);
        EXPECT_EQ(data.IsStandardLayout(), c.standard) << c.what;
    }
}

TEST(VertexData, ResizeKeepsTheVerticesThatStay)
{
    // With two streams, growing also moves data: for 4 vertices the second stream starts at 4 * 12
    // = 48, for 6 at 72 rounded up to 80. Its old values must be found at the new place.
    for (bool twoStreams : {false, true})
    {
        Formats formats;
        const VertexChannelOrder order = twoStreams ? OrderWithStreams({{kShaderChannelVertex, 0}, {kShaderChannelTexCoord0, 1}})
                                                    : VertexChannelOrder::Default();
        VertexData data;
        data.Resize(4, kPositionMask | kUV0Mask, 0, order, formats.f);
        StrideIterator<Vector3f> p = data.MakeBegin<Vector3f>(kShaderChannelVertex);
        StrideIterator<Vector2f> uv = data.MakeBegin<Vector2f>(kShaderChannelTexCoord0);
        for (int v = 0; v < 4; ++v)
        {
            p[v] = Vector3f(float(v), float(v) + 0.5f, -1.0f);
            uv[v] = Vector2f(float(v) * 2.0f, 1.0f);
        }
        // The zero mask takes no channel away: positions and texture coordinates are still there
        // afterwards, in the order passed back in.
        data.Resize(6, 0, 0, data.GetChannelOrder(), formats.f);
        ASSERT_EQ(data.GetVertexCount(), 6u);
        // The iterators point into the old block, so they are fetched again after the resize.
        p = data.MakeBegin<Vector3f>(kShaderChannelVertex);
        uv = data.MakeBegin<Vector2f>(kShaderChannelTexCoord0);
        for (int v = 0; v < 4; ++v)
        {
            EXPECT_EQ(p[v], Vector3f(float(v), float(v) + 0.5f, -1.0f)) << twoStreams << " vertex " << v;
            EXPECT_EQ(uv[v].x, float(v) * 2.0f) << twoStreams;
        }
        for (int v = 4; v < 6; ++v)
        {
            EXPECT_EQ(p[v], Vector3f(0.0f, 0.0f, 0.0f)) << twoStreams;
            EXPECT_EQ(uv[v].y, 0.0f) << twoStreams;
        }
        data.Resize(0, 0, 0, data.GetChannelOrder(), formats.f);
        EXPECT_EQ(data.GetDataPtr(), nullptr);
        EXPECT_TRUE(data.MakeBegin<Vector3f>(kShaderChannelVertex).IsNull());
    }
}

TEST(VertexData, FloatPositionsWidenToHalvesWithWOne)
{
    // 65504 is the largest finite half. All values here are exact as halves, which is why the way
    // back can be compared with ==.
    const float positions[2][3] = {{1.0f, -2.0f, 0.5f}, {0.0f, 65504.0f, -0.25f}};
    const float normals[2][3] = {{0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f}};
    struct Case
    {
        int channel;
        const float (*values)[3];
        uint16_t w;
    };
    // The missing fourth component depends on the channel: 0x3C00, which is 1.0 as a half, for a
    // position, and 0 for a normal.
    const Case cases[] = {{kShaderChannelVertex, positions, 0x3C00}, {kShaderChannelNormal, normals, 0}};
    for (const Case& c : cases)
    {
        // Both arrays have the same shape, so the size of one serves for either.
        OneChannel source(c.channel, kVertexFormatFloat, 3, 2, c.values, sizeof(positions));
        VertexData out = ConvertTo(source.data, c.channel, kVertexFormatFloat16, 4);
        const uint16_t* halves = reinterpret_cast<const uint16_t*>(out.GetDataPtr());
        for (int v = 0; v < 2; ++v)
        {
            EXPECT_EQ(halves[v * 4 + 3], c.w) << c.channel;
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(halves[v * 4 + k], FloatToHalf(c.values[v][k])) << c.channel << " " << v << " " << k;
        }
        // Back to floats exactly.
        VertexData back = ConvertTo(out, c.channel, kVertexFormatFloat, 4);
        const float* floats = reinterpret_cast<const float*>(back.GetDataPtr());
        EXPECT_EQ(floats[1], c.values[0][1]);
        EXPECT_EQ(floats[3], c.w == 0 ? 0.0f : 1.0f);
    }
}

TEST(VertexData, NormalisedBytesConvertAsTheirFormatsSay)
{
    const float colors[2][4] = {{1.0f, 0.0f, 0.5f, 2.0f}, {-1.0f, 0.25f, 0.999f, 0.0f}};
    OneChannel source(kShaderChannelColor, kVertexFormatFloat, 4, 2, colors, sizeof(colors));
    VertexData unorm = ConvertTo(source.data, kShaderChannelColor, kVertexFormatUNorm8, 4);
    const uint8_t* bytes = unorm.GetDataPtr();
    // Values are clamped to 0..1, scaled by 255 and rounded: 2.0 gives 255, -1.0 gives 0, 0.5
    // gives 127.5 and so 128, 0.25 gives 63.75 and so 64.
    const uint8_t expected[8] = {255, 0, 128, 255, 0, 64, 255, 0};
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 8), std::vector<uint8_t>(expected, expected + 8));
    VertexData snorm = ConvertTo(source.data, kShaderChannelColor, kVertexFormatSNorm8, 4);
    const int8_t* signedBytes = reinterpret_cast<const int8_t*>(snorm.GetDataPtr());
    // Signed bytes scale by 127, so -1 becomes -127 and not -128; 0.25 * 127 = 31.75 rounds to 32.
    EXPECT_EQ(signedBytes[0], 127);
    EXPECT_EQ(signedBytes[4], -127);
    EXPECT_EQ(signedBytes[5], 32);
    // -128 lies one step below the byte for -1. Widening divides by 127 without clamping, hence
    // -128 / 127 = -1.007874.
    const int8_t minimum[4] = {-128, 0, 127, 1};
    OneChannel raw(kShaderChannelNormal, kVertexFormatSNorm8, 4, 1, minimum, sizeof(minimum));
    VertexData widened = ConvertTo(raw.data, kShaderChannelNormal, kVertexFormatFloat, 4);
    EXPECT_NEAR(reinterpret_cast<const float*>(widened.GetDataPtr())[0], -1.007874f, 1e-6f);
}

TEST(VertexData, IntegersWidenBySignAndNarrowToTheirLowBytes)
{
    // The sign is extended before the bits are taken as unsigned: -2 becomes 0xFFFFFFFE, which is
    // 4294967294.
    const int16_t minusTwo[2] = {-2, 7};
    OneChannel a(kShaderChannelBlendIndices, kVertexFormatSInt16, 2, 1, minusTwo, sizeof(minusTwo));
    VertexData wide = ConvertTo(a.data, kShaderChannelBlendIndices, kVertexFormatUInt32, 2);
    EXPECT_EQ(reinterpret_cast<const uint32_t*>(wide.GetDataPtr())[0], 4294967294u);
    EXPECT_EQ(reinterpret_cast<const uint32_t*>(wide.GetDataPtr())[1], 7u);
    // 300 is 0x12C; the narrow form keeps the low byte 0x2C = 44 and does not clamp to 255.
    const uint32_t big[1] = {300};
    OneChannel b(kShaderChannelBlendIndices, kVertexFormatUInt32, 1, 1, big, sizeof(big));
    VertexData narrow = ConvertTo(b.data, kShaderChannelBlendIndices, kVertexFormatUInt8, 1);
    EXPECT_EQ(narrow.GetDataPtr()[0], 44);
    // Integer destinations get no fill value.
    VertexData four = ConvertTo(b.data, kShaderChannelBlendIndices, kVertexFormatUInt16, 4);
    const uint16_t* shorts = reinterpret_cast<const uint16_t*>(four.GetDataPtr());
    EXPECT_EQ(shorts[0], 300);
    EXPECT_EQ(shorts[3], 0);
}

TEST(VertexData, UnsupportedConversionsAreLoggedAndLeaveTheChannelZero)
{
    // The first value is not zero, so the all-zero result below shows that nothing was converted,
    // not even in part.
    const uint16_t values[4] = {65535, 1, 2, 3};
    OneChannel source(kShaderChannelTexCoord0, kVertexFormatUNorm16, 2, 2, values, sizeof(values));
    LogCapture capture;
    VertexData out = ConvertTo(source.data, kShaderChannelTexCoord0, kVertexFormatFloat, 2);
    EXPECT_TRUE(capture.Contains("Unsupported conversion of vertex data (format 4 to 0, dimensions 2 to 2)"))
        << capture.Text();
    const float* floats = reinterpret_cast<const float*>(out.GetDataPtr());
    EXPECT_EQ(std::vector<float>(floats, floats + 4), std::vector<float>(4, 0.0f));
}

TEST(VertexData, DevicesGetFormatsTheyCanFetch)
{
    struct Case
    {
        const char* what;
        int channel;
        ChannelFormat stored;
        // Formats whose masks are cleared (nothing fetchable), and one dimension mask changed.
        std::vector<uint8_t> unsupported;
        ChannelFormat expected;
    };
    // A format that cannot be fetched moves to a wider one, and on again if that is missing too:
    // UInt8 to UInt16 to UInt32. The dimension is kept in these cases.
    const Case cases[] = {
        {"UNorm8 colours become halves", kShaderChannelColor, {kVertexFormatUNorm8, 4}, {kVertexFormatUNorm8},
         {kVertexFormatFloat16, 4}},
        {"UInt8 indices become UInt16", kShaderChannelBlendIndices, {kVertexFormatUInt8, 4}, {kVertexFormatUInt8},
         {kVertexFormatUInt16, 4}},
        {"then UInt32", kShaderChannelBlendIndices, {kVertexFormatUInt8, 4}, {kVertexFormatUInt8, kVertexFormatUInt16},
         {kVertexFormatUInt32, 4}},
        {"halves become floats", kShaderChannelTexCoord0, {kVertexFormatFloat16, 2}, {kVertexFormatFloat16},
         {kVertexFormatFloat, 2}},
        {"fetchable stays", kShaderChannelColor, {kVertexFormatUNorm8, 4}, {}, {kVertexFormatUNorm8, 4}},
    };
    for (const Case& c : cases)
    {
        Formats formats;
        formats.Set(c.channel, c.stored.format, c.stored.dimension);
        VertexData data;
        data.SetLayout(2, ChannelBit(c.channel), 0, VertexChannelOrder::Default(), formats.f);
        // As constructed, the support accepts the formats used here, as the last case shows with
        // nothing cleared; each case then takes formats away by zeroing their masks.
        VertexFormatSupport support;
        support.skinnedNonFloatChannels = true;
        for (uint8_t format : c.unsupported)
            support.dimensionMasks[format] = 0;
        ChannelFormat out[kShaderChannelCount];
        ShaderChannelMask changed = 0;
        AdjustChannelFormatsForDevice(support, data, out, changed);
        EXPECT_EQ(out[c.channel].format, c.expected.format) << c.what;
        EXPECT_EQ(out[c.channel].dimension, c.expected.dimension) << c.what;
        // The changed mask must name the channel exactly when its format or dimension differs, and
        // no other channel.
        const bool differs = c.expected.format != c.stored.format || c.expected.dimension != c.stored.dimension;
        EXPECT_EQ(changed, differs ? ChannelBit(c.channel) : 0u) << c.what;
    }
    // A device that fetches UNorm8 only in fours widens three to four.
    Formats three;
    three.Set(kShaderChannelColor, kVertexFormatUNorm8, 3);
    VertexData data;
    data.SetLayout(1, kColorMask, 0, VertexChannelOrder::Default(), three.f);
    VertexFormatSupport support;
    // Bit d - 1 stands for dimension d, so 0x8 allows four components only.
    support.dimensionMasks[kVertexFormatUNorm8] = 0x8;
    ChannelFormat out[kShaderChannelCount];
    ShaderChannelMask changed = 0;
    AdjustChannelFormatsForDevice(support, data, out, changed);
    EXPECT_EQ(out[kShaderChannelColor].dimension, 4);
    EXPECT_EQ(changed, kColorMask);
}

TEST(VertexData, NewVerticesAreZeroWithWhiteColours)
{
    Formats formats;
    VertexData data;
    data.Resize(3, kPositionMask | kColorMask, 0, VertexChannelOrder::Default(), formats.f);
    // Covers vertices 1 and 2. Vertex 0 keeps the zeros from Resize, which shows that the white
    // comes from this call and that it leaves earlier vertices alone.
    data.FillNewVertices(1, 2, kPositionMask | kColorMask);
    StrideIterator<uint32_t> colors = data.MakeBegin<uint32_t>(kShaderChannelColor);
    EXPECT_EQ(colors[0], 0u);
    EXPECT_EQ(colors[1], 0xFFFFFFFFu);
    EXPECT_EQ(colors[2], 0xFFFFFFFFu);
    EXPECT_EQ(data.MakeBegin<Vector3f>(kShaderChannelVertex)[2], Vector3f(0.0f, 0.0f, 0.0f));
}

TEST(VertexData, StoredFormRoundTripsAndRefusesMismatchedBytes)
{
    Formats formats;
    VertexData data;
    data.Resize(3, kPositionMask | kUV0Mask, 0, OrderWithStreams({{kShaderChannelVertex, 0}, {kShaderChannelTexCoord0, 1}}),
                formats.f);
    // Fills the whole block of 72 bytes, including the 12 bytes of padding between the streams, so
    // the comparison below covers the padding as well. Multiplying by 7 gives a different value at
    // each of these positions.
    for (size_t i = 0; i < data.GetDataSize(); ++i)
        data.GetDataPtr()[i] = static_cast<uint8_t>(i * 7);
    BinaryWrite writer;
    data.Transfer(writer);
    ASSERT_FALSE(writer.HasError());
    const uint8_t* written = static_cast<const uint8_t*>(writer.GetData());
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(written, written + writer.GetSize());
    VertexData read;
    {
        BinaryRead reader(bytes.data(), bytes.size());
        read.Transfer(reader);
    }
    EXPECT_TRUE(VertexData::LayoutEquals(read, data));
    // The sizes have to match before memcmp may read both blocks.
    ASSERT_EQ(read.GetDataSize(), data.GetDataSize());
    EXPECT_EQ(std::memcmp(read.GetDataPtr(), data.GetDataPtr(), data.GetDataSize()), 0);

    // Each case damages its own copy of the good bytes. Vertex count 9 replaces 3 through the
    // lowest byte, while the stored bytes still hold three vertices. In a channel record the first
    // byte is the stream and the fourth the dimension, so b[8] and b[8 + 3] belong to the first
    // record.
    struct Case
    {
        const char* what;
        void (*damage)(dynamic_array<uint8_t>&);
        const char* error;
    };
    // The stored bytes: vertex count (4), channel count (4), 14 records of 4 bytes, byte count.
    const Case cases[] = {
        {"a vertex count the bytes do not hold", [](dynamic_array<uint8_t>& b) { b[0] = 9; }, "its vertices are dropped"},
        {"a dimension of 9", [](dynamic_array<uint8_t>& b) { b[8 + 3] = 9; }, "cannot be read"},
        {"stream 7", [](dynamic_array<uint8_t>& b) { b[8] = 7; }, "cannot be read"},
        // A cut stream: its byte count is refused, and the vertex count goes with it rather than
        // standing for bytes stored elsewhere.
        {"cut inside the bytes", [](dynamic_array<uint8_t>& b) { b.resize_uninitialized(b.size() - 5); },
         "ends before its bytes"},
        {"cut inside the byte count", [](dynamic_array<uint8_t>& b) { b.resize_uninitialized(8 + 14 * 4 + 2); },
         "ends before its bytes"},
        {"811 million vertices, cut after the byte count",
         [](dynamic_array<uint8_t>& b)
         {
             // Writes the count lowest byte first. The cut then leaves the 68 bytes up to and
             // including the byte count, and 16 bytes of vertex data.
             for (int i = 0; i < 4; ++i)
                 b[size_t(i)] = uint8_t(811000000u >> (8 * i));
             b.resize_uninitialized(8 + 14 * 4 + 4 + 16);
         },
         "ends before its bytes"},
    };
    for (const Case& c : cases)
    {
        dynamic_array<uint8_t> damaged(bytes, kMemTempAlloc);
        c.damage(damaged);
        LogCapture capture;
        VertexData bad;
        // What a mesh does with a layout it has read: resizes it, which sizes a block by its count.
        const size_t grown = PeakAllocationGrowth(
            [&]
            {
                BinaryRead reader(damaged.data(), damaged.size());
                bad.Transfer(reader);
                // A count that outlived its bytes would show here: 9 / 2 = 4 vertices would give a
                // block that is not null, and half of 811 million at 20 bytes each would be about
                // 8 GB. With the count at 0 nothing is allocated.
                bad.Resize(bad.GetVertexCount() / 2, 0, 0, bad.GetChannelOrder(), formats.f);
            });
        // The limit is 100 MiB, far above what reading these few bytes takes and far below a block
        // sized by the damaged count.
        EXPECT_LT(grown, size_t(100) << 20) << c.what;
        EXPECT_TRUE(capture.Contains(c.error)) << c.what << ": " << capture.Text();
        EXPECT_EQ(bad.GetDataPtr(), nullptr) << c.what;
        EXPECT_EQ(bad.GetVertexCount(), 0u) << c.what;
    }
}
