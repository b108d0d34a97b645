/*
 * Checks the pixel format converters against a slow reference that works out one pixel at a time.
 * MakePixels fills a source row with random bytes and edge values, ConvertRow pushes it through a
 * built converter, and the main test compares the result byte for byte with RefDirect, run once
 * for a direct pair or twice through an intermediate format. Further tests pin down how a row is
 * divided between vector and generic routines, with two global counters as the record, and how
 * RemapPixels treats clipping, bottom-up rows and an unsupported pair.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <set>
#include <utility>
#include <vector>
#include "External/VindraskSDK/BlitOperations/BlitChannelRules.h"
#include "External/VindraskSDK/BlitOperations/BlitConverter.h"
#include "External/VindraskSDK/BlitOperations/BlitOperations.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Math/RGB9E5.h"
#include "Runtime/Testing/LogCapture.h"

namespace conversion_tests
{
using Bytes = std::vector<uint8_t>;

// The pairs that have a cell of their own, as the converter table lists them; every other
// pair of converter formats goes through an intermediate format.
std::set<std::pair<uint32_t, uint32_t>> DirectPairs()
{
    std::set<std::pair<uint32_t, uint32_t>> pairs;
    const auto add = [&pairs](TextureFormat s, std::initializer_list<TextureFormat> ds) {
        for (TextureFormat d : ds)
            pairs.insert({s, d});
    };
    // ARGB32 is the hub: with both directions listed for it, a pair without a cell can be made of
    // two direct steps, for example RGB565 to ARGB32 and then ARGB32 to RGBA32.
    for (TextureFormat f : kConverterFormats)
        if (f != kTexFormatARGB32)
        {
            pairs.insert({kTexFormatARGB32, f});
            pairs.insert({f, kTexFormatARGB32});
        }
    add(kTexFormatLuminance8, {kTexFormatRGB565, kTexFormatRGB24, kTexFormatARGB4444});
    add(kTexFormatRGB565, {kTexFormatLuminance8, kTexFormatRGB24, kTexFormatBGR24, kTexFormatARGB4444});
    add(kTexFormatRGB24, {kTexFormatLuminance8, kTexFormatRGB565, kTexFormatARGB4444});
    add(kTexFormatARGB1555, {kTexFormatRGBA32});
    add(kTexFormatARGB4444, {kTexFormatRGB24, kTexFormatABGR32, kTexFormatLuminance8, kTexFormatRGB565});
    add(kTexFormatRGBA4444, {kTexFormatABGR32});
    add(kTexFormatBGRA32, {kTexFormatABGR32, kTexFormatRGBA32});
    add(kTexFormatRGBA32, {kTexFormatABGR32, kTexFormatARGB1555});
    add(kTexFormatR8, {kTexFormatRFloat});
    add(kTexFormatRG16, {kTexFormatRGFloat});
    add(kTexFormatR16, {kTexFormatARGBFloat});
    add(kTexFormatRFloat, {kTexFormatR8});
    add(kTexFormatRGBAFloat, {kTexFormatRGB9e5Float});
    add(kTexFormatARGBFloat, {kTexFormatR16});
    add(kTexFormatRGB9e5Float, {kTexFormatRGBAFloat});
    // Eight formats give 8 * 7 = 56 ordered pairs. RGB9e5Float is not among them; it meets the
    // other float formats through its two direct pairs with RGBAFloat above, so RFloat to
    // RGB9e5Float takes two steps.
    const TextureFormat floats[] = {kTexFormatRFloat,   kTexFormatRGFloat, kTexFormatRGBFloat,
                                    kTexFormatRGBAFloat, kTexFormatARGBFloat, kTexFormatRHalf,
                                    kTexFormatRGHalf,   kTexFormatRGBAHalf};
    for (TextureFormat s : floats)
        for (TextureFormat d : floats)
            if (s != d)
                pairs.insert({s, d});
    return pairs;
}

// --- The reference: one pixel at a time, from the format records and the channel rules. ---

struct Channels8
{
    // The index is the channel number that Field takes, so one loop counter serves both. Values
    // run from 0 to 255.
    uint32_t v[4]; // a, r, g, b
};

// The first byte becomes the lowest: RGB24 bytes 0x12, 0x34, 0x56 give 0x563412. Shifting the
// bytes in keeps the result independent of the host's byte order. Only 4 bytes fit, so wider float
// pixels have to be handled before this is called.
uint32_t ReadLittleEndian(const uint8_t* p, uint32_t bytes)
{
    uint32_t v = 0;
    for (uint32_t i = 0; i < bytes; ++i)
        v |= static_cast<uint32_t>(p[i]) << (8 * i);
    return v;
}
void WriteLittleEndian(uint8_t* p, uint32_t bytes, uint32_t v)
{
    for (uint32_t i = 0; i < bytes; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// What shift means depends on the format. For packed integer pixels it is a bit position used
// together with mask; for float and half formats the callers take it as the element's index within
// the pixel and ignore mask. Zero bits means the format lacks the channel.
struct ChannelField
{
    uint32_t bits, shift, mask;
};
ChannelField Field(const PixelFormatDesc& d, int c)
{
    switch (c)
    {
    case 0: return {d.GetAlphaBits(), d.GetAlphaShift(), d.alphaMask};
    case 1: return {d.GetRedBits(), d.GetRedShift(), d.redMask};
    case 2: return {d.GetGreenBits(), d.GetGreenShift(), d.greenMask};
    default: return {d.GetBlueBits(), d.GetBlueShift(), d.blueMask};
    }
}

// Widening to 8 bits replicates the top bits; 16 bits narrow to their top byte.
uint32_t To8(uint32_t v, uint32_t bits)
{
    if (bits == 8)
        return v;
    if (bits == 16)
        return v >> 8;
    // One bit needs its own case, because 2 * bits - 8 below would wrap for widths under 4 and
    // give an invalid shift.
    if (bits == 1)
        return v ? 255 : 0;
    // For 5 bits, 31 gives (31 << 3) | (31 >> 2) = 248 | 7 = 255, so a full channel stays full.
    // For 4 bits, 6 gives 0x66.
    return (v << (8 - bits)) | (v >> (2 * bits - 8));
}
uint32_t From8(uint32_t v, uint32_t bits)
{
    // Multiplying by 257 repeats the byte, 0x12 to 0x1212, so 255 reaches 65535. Narrower channels
    // keep their top bits without rounding: 0x33 in 5 bits is 6.
    return bits == 16 ? v * 257 : v >> (8 - bits);
}

bool IsElementFormat(TextureFormat f)
{
    const PixelFormatDesc& d = *GetPixelFormatDesc(f);
    return d.IsFloat() || d.IsHalf();
}
// The index counts elements, not bytes, and is scaled here by 2 or 4. Halves are widened so that
// callers deal with one type.
float ReadElement(TextureFormat f, const uint8_t* p, uint32_t index)
{
    return GetPixelFormatDesc(f)->IsHalf() ? HalfToFloat(BlitLoad<uint16_t>(p + 2 * index))
                                           : BlitLoad<float>(p + 4 * index);
}

// Any converter format into 8-bit channels.
Channels8 RefRead8(TextureFormat f, const uint8_t* p)
{
    // Luminance8 and RGB9e5Float are settled before the format record is read, since the reference
    // does not take either apart with a shift and a mask.
    if (f == kTexFormatLuminance8)
        return {{255, p[0], p[0], p[0]}};
    if (f == kTexFormatRGB9e5Float)
    {
        float c[4];
        RGB9E5ToFloat4(BlitLoad<uint32_t>(p), c);
        return {{255, BlitFloatToByte(c[0]), BlitFloatToByte(c[1]), BlitFloatToByte(c[2])}};
    }
    const PixelFormatDesc& d = *GetPixelFormatDesc(f);
    Channels8 out{};
    if (IsElementFormat(f))
    {
        for (int c = 0; c < 4; ++c)
        {
            const ChannelField field = Field(d, c);
            // In a float format an absent channel counts as 1.0 whichever channel it is, so RHalf
            // gives opaque alpha and full green and blue.
            out.v[c] = field.bits ? BlitFloatToByte(ReadElement(f, p, field.shift)) : 255u;
        }
        return out;
    }
    const uint32_t pixel = ReadLittleEndian(p, d.GetBytesPerPixel());
    for (int c = 0; c < 4; ++c)
    {
        // What an absent colour channel becomes depends on the format. R8 0x80 reads as a, r, g, b
        // = FF 80 FF FF, Alpha8 0x80 as 80 00 00 00, and R16 0x1234 as FF 12 12 12.
        const ChannelField field = Field(d, c);
        if (field.bits)
            out.v[c] = To8((pixel & field.mask) >> field.shift, field.bits);
        else if (c == 0)
            out.v[c] = 255; // no alpha: opaque
        else if (f == kTexFormatAlpha8)
            out.v[c] = 0;
        else if (f == kTexFormatR16)
            out.v[c] = To8(pixel, 16); // grey
        else
            out.v[c] = 255;
    }
    return out;
}

void RefWrite8(TextureFormat f, uint8_t* p, const Channels8& c)
{
    if (f == kTexFormatLuminance8)
    {
        // The expected byte is the plain sum of three table entries. For white that is 254 and not
        // 255, so a float formula in its place would not match.
        p[0] = static_cast<uint8_t>(kLuminanceTable[c.v[1]].red + kLuminanceTable[c.v[2]].green +
                                    kLuminanceTable[c.v[3]].blue);
        return;
    }
    if (f == kTexFormatRGB9e5Float)
    {
        uint32_t word;
        FloatToRGB9E5(c.v[1] / 255.0f, c.v[2] / 255.0f, c.v[3] / 255.0f, word);
        BlitStore<uint32_t>(p, word);
        return;
    }
    const PixelFormatDesc& d = *GetPixelFormatDesc(f);
    if (IsElementFormat(f))
    {
        for (int k = 0; k < 4; ++k)
        {
            const ChannelField field = Field(d, k);
            // A channel the destination lacks is dropped, as alpha is on the way to RGBFloat.
            if (!field.bits)
                continue;
            const float v = BlitByteToFloat(c.v[k]);
            if (d.IsHalf())
                BlitStore<uint16_t>(p + 2 * field.shift, FloatToHalf(v));
            else
                BlitStore<float>(p + 4 * field.shift, v);
        }
        return;
    }
    // Starting from zero leaves bits that belong to no channel clear. ARGB4444 0x4321 arrives with
    // colours 0x33, 0x22, 0x11 and packs into RGB565 as 6 << 11 | 8 << 5 | 2 = 0x3102.
    uint32_t pixel = 0;
    for (int k = 0; k < 4; ++k)
    {
        const ChannelField field = Field(d, k);
        if (field.bits)
            pixel |= From8(c.v[k], field.bits) << field.shift;
    }
    WriteLittleEndian(p, d.GetBytesPerPixel(), pixel);
}

// Gives the expected result of one direct cell. Pairs with a rule of their own are tested first,
// then float formats are matched channel by channel, and the rest pass through 8-bit channels. The
// order matters: by the last path R16 0x1234 would shrink to 0x12 before it became a float.
void RefDirect(TextureFormat s, TextureFormat d, const uint8_t* in, uint8_t* out)
{
    const PixelFormatDesc& sd = *GetPixelFormatDesc(s);
    const PixelFormatDesc& dd = *GetPixelFormatDesc(d);
    if (s == kTexFormatR16 && d == kTexFormatARGBFloat)
    {
        for (int k = 0; k < 4; ++k)
            BlitStore<float>(out + 4 * k, BlitUnorm16ToFloat(BlitLoad<uint16_t>(in)));
        return;
    }
    // Just the first element is read, which in ARGBFloat is alpha. 0.25 * 65535 = 16383.75 is
    // stored as 16383.
    if (s == kTexFormatARGBFloat && d == kTexFormatR16)
    {
        BlitStore<uint16_t>(out, BlitFloatToUnorm16(BlitLoad<float>(in)));
        return;
    }
    // Packing straight from the floats keeps values above 1.0, which the 8-bit path would clamp.
    // The source's alpha is not used.
    if (s == kTexFormatRGBAFloat && d == kTexFormatRGB9e5Float)
    {
        uint32_t word;
        FloatToRGB9E5(BlitLoad<float>(in), BlitLoad<float>(in + 4), BlitLoad<float>(in + 8), word);
        BlitStore<uint32_t>(out, word);
        return;
    }
    if (s == kTexFormatRGB9e5Float && d == kTexFormatRGBAFloat)
    {
        float c[4];
        RGB9E5ToFloat4(BlitLoad<uint32_t>(in), c);
        std::memcpy(out, c, 16);
        return;
    }
    if (IsElementFormat(s) && IsElementFormat(d))
    {
        // By channel name; absent 1.0; equal element widths copy their bits.
        for (int k = 0; k < 4; ++k)
        {
            const ChannelField to = Field(dd, k);
            if (!to.bits)
                continue;
            const ChannelField from = Field(sd, k);
            if (dd.IsHalf())
            {
                // 0x3C00 is 1.0 as a half and stays in place when the source lacks the channel.
                // Half to half moves the raw bits, so a NaN such as 0x7C01 has to come out
                // unchanged.
                uint16_t h = 0x3C00;
                if (from.bits)
                    h = sd.IsHalf() ? BlitLoad<uint16_t>(in + 2 * from.shift) : FloatToHalf(BlitLoad<float>(in + 4 * from.shift));
                BlitStore<uint16_t>(out + 2 * to.shift, h);
            }
            else
            {
                // 0x3F800000 is 1.0 as a float. The value is handled as an integer because the
                // test compares bytes, so a NaN must arrive with exactly the same bits.
                uint32_t bits = 0x3F800000u;
                if (from.bits)
                    bits = sd.IsHalf() ? std::bit_cast<uint32_t>(HalfToFloat(BlitLoad<uint16_t>(in + 2 * from.shift)))
                                       : BlitLoad<uint32_t>(in + 4 * from.shift);
                BlitStore<uint32_t>(out + 4 * to.shift, bits);
            }
        }
        return;
    }
    // Reached by pairs with a packed or 8-bit format on at least one side, such as RGBA32 to
    // ARGB1555 or RFloat to R8, where 8 bits a channel is the precision the cell is held to.
    RefWrite8(d, out, RefRead8(s, in));
}

uint32_t ConverterBytes(TextureFormat f)
{
    // Luminance8 counts as one byte whatever non-zero size its record gives; the other formats use
    // the recorded size.
    return GetPixelFormatDesc(f)->GetBytesPerPixel() ? (f == kTexFormatLuminance8 ? 1 : GetPixelFormatDesc(f)->GetBytesPerPixel()) : 0;
}

// Pixel values for a source: random bytes, and for float formats also the values at the rules'
// edges (NaN, infinities, negatives, values above 1, denormals).
Bytes MakePixels(TextureFormat f, uint64_t count, uint32_t seed)
{
    const uint32_t bytes = ConverterBytes(f);
    Bytes data(count * bytes);
    // The caller's seed fixes the whole sequence, so a failing pair fails again with the same
    // data.
    std::mt19937 random(seed);
    for (uint8_t& b : data)
        b = static_cast<uint8_t>(random());
    const PixelFormatDesc& d = *GetPixelFormatDesc(f);
    if (d.IsFloat())
    {
        // Fifteen of the 24 picks take a special value and the other nine a value a little wider
        // than 0 to 1, so clamping is exercised at both ends. 0.00196 lies just under 0.5 / 255,
        // where rounding to a byte turns from 0 to 1.
        const float specials[] = {0.0f, -0.0f, 1.0f, 0.5f, -0.5f, 1.5f, 2.0f, 1e-30f, 0.99f, 0.00196f,
                                  std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                  -std::numeric_limits<float>::infinity(), 65520.0f, 3e-8f};
        std::uniform_real_distribution<float> unit(-0.25f, 1.25f);
        for (uint64_t i = 0; i < data.size() / 4; ++i)
        {
            const uint32_t pick = random() % 24;
            const float v = pick < std::size(specials) ? specials[pick] : unit(random);
            std::memcpy(&data[4 * i], &v, 4);
        }
    }
    else if (d.IsHalf())
    {
        // Half of the 24 picks are special. 0x0001 and 0x03FF are the smallest and largest
        // denormals, 0x7C00 and 0xFC00 the infinities, 0x7E00 and 0x7C01 NaNs.
        const uint16_t specials[] = {0x0000, 0x8000, 0x3C00, 0x3800, 0xB800, 0x3E00, 0x7C00, 0xFC00, 0x7E00, 0x7C01, 0x0001, 0x03FF};
        for (uint64_t i = 0; i < data.size() / 2; ++i)
        {
            const uint32_t pick = random() % 24;
            const uint16_t v = pick < std::size(specials) ? specials[pick] : FloatToHalf(std::uniform_real_distribution<float>(-0.25f, 1.25f)(random));
            std::memcpy(&data[2 * i], &v, 2);
        }
    }
    return data;
}

// Luminance8 has no image views; its rows are converted through the table's functions directly.
void ConvertRow(TextureFormat s, TextureFormat d, const Bytes& in, Bytes& out, uint64_t count)
{
    // The caller must size both buffers for count pixels. ASSERT_TRUE returns from this helper
    // alone, so after a failure the caller carries on and compares an output that still holds its
    // fill bytes.
    FormatConverter converter = BuildFormatConverter(s, d);
    ASSERT_TRUE(IsFormatConverterUsable(converter)) << s << " -> " << d;
    BlitSpan span;
    span.source = in.data();
    span.destination = out.data();
    span.sourceBytesPerPixel = static_cast<uint8_t>(ConverterBytes(s));
    span.destinationBytesPerPixel = static_cast<uint8_t>(ConverterBytes(d));
    span.count = count;
    span.sourceWidth = count;
    RunFormatConverter(converter, span);
    FreeFormatConverter(converter);
}

TEST(BlitConversion, EveryOrderedPairMatchesThePerPixelReference)
{
    const auto direct = DirectPairs();
    constexpr uint64_t kCount = 41; // long enough for the vector routines, with a remainder
    int pairs = 0;
    for (TextureFormat s : kConverterFormats)
        for (TextureFormat d : kConverterFormats)
        {
            if (s == d)
            {
                // A format paired with itself has no cell and is not counted in the total below.
                EXPECT_TRUE(LookupConverter(s, d).IsNull());
                continue;
            }
            SCOPED_TRACE(testing::Message() << s << " -> " << d);
            const bool isDirect = direct.count({s, d}) != 0;
            EXPECT_EQ(!LookupConverter(s, d).IsNull(), isDirect);
            // The seed mixes both formats, so a source gets different data for different
            // destinations. The 0xCD fill is repeated in the expected pixel, so a byte that one
            // side writes and the other leaves alone shows up, unless the value written happens to
            // be 0xCD.
            const Bytes in = MakePixels(s, kCount, s * 1009u + d);
            Bytes out(kCount * ConverterBytes(d), 0xCD);
            ConvertRow(s, d, in, out, kCount);

            // Two float formats meet in RGBAFloat, so values outside 0 to 1 survive the first
            // step; other pairs meet in ARGB32 and are cut to 8 bits there. The buffer between the
            // steps has 16 bytes, the size of an RGBAFloat pixel.
            const TextureFormat m = IsBlitFloatFormat(s) && IsBlitFloatFormat(d) ? kTexFormatRGBAFloat : kTexFormatARGB32;
            Bytes expected(ConverterBytes(d)), between(16);
            for (uint64_t i = 0; i < kCount; ++i)
            {
                std::fill(expected.begin(), expected.end(), 0xCD);
                const uint8_t* px = &in[i * ConverterBytes(s)];
                if (isDirect)
                    RefDirect(s, d, px, expected.data());
                else
                {
                    RefDirect(s, m, px, between.data());
                    RefDirect(m, d, between.data(), expected.data());
                }
                ASSERT_EQ(0, std::memcmp(expected.data(), &out[i * ConverterBytes(d)], expected.size())) << "pixel " << i;
            }
            ++pairs;
        }
    // 24 formats times 23 others make 552. Adding or removing a converter format means changing
    // this number too.
    EXPECT_EQ(pairs, 552);
}

TEST(BlitConversion, VectorAndGenericRoutinesAgreeAtEveryRowLength)
{
    for (const VectorConverter& v : kVectorConverters)
    {
        const ConverterCell* cell = GetConverterCell(v.source, v.destination);
        ASSERT_NE(cell, nullptr);
        ASSERT_EQ(cell->vector, v.routine);
        // A cell with a vector routine has to be entered through InvokeConverterCell, which works
        // out how many pixels that routine may take. Calling the routine on a row of any length
        // would ignore its step size and slack.
        EXPECT_EQ(MakeCellFunction(*cell).entry, &InvokeConverterCell);
        const uint32_t sb = ConverterBytes(v.source), db = ConverterBytes(v.destination);
        // These lengths cover rows shorter than a step, whole steps and remainders; 67 is four
        // steps of 16 pixels and three more.
        for (uint64_t n = 1; n <= 67; ++n)
        {
            SCOPED_TRACE(testing::Message() << v.source << " -> " << v.destination << ", " << n << " pixels");
            // Exact-size rows: a read or write past the row is an address-sanitizer failure.
            const Bytes in = MakePixels(v.source, n, static_cast<uint32_t>(n * 31 + v.source));
            Bytes generic(n * db, 0xAB), split(n * db, 0xAB);
            BlitSpan span;
            span.source = in.data();
            span.sourceBytesPerPixel = static_cast<uint8_t>(sb);
            span.destinationBytesPerPixel = static_cast<uint8_t>(db);
            span.count = n;
            span.destination = generic.data();
            cell->generic(span);
            span.destination = split.data();
            MakeCellFunction(*cell)(span);
            ASSERT_EQ(generic, split);

            // The vector routine alone over whole steps, with room for its slack.
            if (n % v.pixelsPerStep == 0)
            {
                // The routine may touch up to slackBytes past the last pixel, so both buffers are
                // lengthened. The output is cut back before the comparison, because whatever lands
                // in the slack does not count.
                Bytes paddedIn = in, vectorOut(n * db + v.slackBytes, 0xAB);
                paddedIn.resize(in.size() + v.slackBytes);
                span.source = paddedIn.data();
                span.destination = vectorOut.data();
                v.routine(span);
                vectorOut.resize(n * db);
                ASSERT_EQ(generic, vectorOut);
            }
        }
    }
}

// Row routines that note how many pixels each part of a split converted.
uint64_t g_VectorPixels = 0, g_GenericPixels = 0;
// A converter routine receives nothing but the span, so the counts have to go into globals. Only
// count is read, which is why the test below can leave the span's pointers unset.
void NoteVector(const BlitSpan& span) { g_VectorPixels += span.count; }
void NoteGeneric(const BlitSpan& span) { g_GenericPixels += span.count; }

struct SplitCase
{
    uint64_t count;
    uint8_t pixelsPerStep, slack, sourceBytes, destinationBytes;
    uint64_t vectorPixels;
};

TEST(BlitConversion, VectorRoutinesGetWholeStepsClearOfTheSlack)
{
    // The expected counts follow one rule: divide the slack by the smaller pixel size, round up,
    // keep that many pixels back, then round the rest down to whole steps; under two steps the
    // generic routine takes the row. With 4 slack bytes and 3-byte source pixels, two are kept
    // back: 10 pixels leave 8, two steps of 4, while 9 leave 7, a single step, so the vector count
    // is 0.
    const SplitCase cases[] = {
        {9, 4, 4, 3, 4, 0},   // the slack leaves one whole step: all generic
        {10, 4, 4, 3, 4, 8},  // two whole steps, two pixels left
        {7, 4, 0, 4, 4, 0},   // under two steps
        {8, 4, 0, 4, 4, 8},
        {67, 16, 0, 4, 1, 64},
        {33, 4, 8, 8, 4, 28}, // 8 slack bytes: two 4-byte destination pixels kept back
        {12, 4, 4, 1, 3, 8},  // 4 slack bytes of 1-byte pixels: four kept back
    };
    for (const SplitCase& c : cases)
    {
        SCOPED_TRACE(c.count);
        ConverterCell cell;
        cell.generic = &NoteGeneric;
        cell.vector = &NoteVector;
        cell.pixelsPerStep = c.pixelsPerStep;
        cell.slackBytes = c.slack;
        BlitSpan span;
        span.count = c.count;
        span.sourceBytesPerPixel = c.sourceBytes;
        span.destinationBytesPerPixel = c.destinationBytes;
        // The counters outlive a case and the routines add to them, so they start from zero each
        // time.
        g_VectorPixels = g_GenericPixels = 0;
        InvokeConverterCell(span, &cell);
        EXPECT_EQ(g_VectorPixels, c.vectorPixels);
        // Both parts must add up to the row, so no pixel is left out or counted twice.
        EXPECT_EQ(g_GenericPixels, c.count - c.vectorPixels);
    }
}

TEST(BlitConversion, WhiteHasLuminance254AndBlackZero)
{
    // Two opaque ARGB32 pixels, alpha byte first: white, then black.
    const Bytes white = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0};
    Bytes out(2);
    ConvertRow(kTexFormatARGB32, kTexFormatLuminance8, white, out, 2);
    EXPECT_EQ(out[0], 254);
    EXPECT_EQ(out[1], 0);
}

struct PixelCase
{
    TextureFormat source;
    Bytes in;
    TextureFormat destination;
    Bytes expected;
};

Bytes FloatBytes(std::initializer_list<float> values)
{
    Bytes b(values.size() * 4);
    std::memcpy(b.data(), values.begin(), b.size());
    return b;
}

TEST(BlitConversion, SinglePixelsConvertAsTheChannelRulesSay)
{
    // Bytes stand in memory order, low byte first for 16-bit pixels. {0x1F, 0x80} is 0x801F in
    // ARGB1555: the alpha bit is set and blue is 31, and both widen to 255.
    const PixelCase cases[] = {
        {kTexFormatR8, {0x80}, kTexFormatARGB32, {0xFF, 0x80, 0xFF, 0xFF}},
        {kTexFormatAlpha8, {0x80}, kTexFormatARGB32, {0x80, 0x00, 0x00, 0x00}},
        {kTexFormatR16, {0x34, 0x12}, kTexFormatARGB32, {0xFF, 0x12, 0x12, 0x12}},
        {kTexFormatRHalf, {0x00, 0x38}, kTexFormatRGBAHalf, {0x00, 0x38, 0x00, 0x3C, 0x00, 0x3C, 0x00, 0x3C}},
        {kTexFormatARGBFloat, FloatBytes({0.25f, 1, 1, 1}), kTexFormatR16, {0xFF, 0x3F}}, // 16383: first element
        {kTexFormatARGBFloat, FloatBytes({1.5f, 0, 0, 0}), kTexFormatR16, {0xFF, 0xFF}},  // clamped, not wrapped
        {kTexFormatARGBFloat, FloatBytes({-0.5f, 0, 0, 0}), kTexFormatR16, {0x00, 0x00}},
        {kTexFormatRGB565, {0x00, 0xF8}, kTexFormatRGBA32, {0xFF, 0x00, 0x00, 0xFF}}, // through ARGB32
        {kTexFormatARGB1555, {0x1F, 0x80}, kTexFormatARGB32, {0xFF, 0x00, 0x00, 0xFF}},
        {kTexFormatARGB4444, {0x21, 0x43}, kTexFormatRGB565, {0x02, 0x31}}, // 6, 8, 2 widened by replication
    };
    for (const PixelCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.source << " -> " << c.destination);
        Bytes out(c.expected.size(), 0xEE);
        ConvertRow(c.source, c.destination, c.in, out, 1);
        EXPECT_EQ(out, c.expected);
    }
}

TEST(BlitConversion, RFloatQuantisesTheSameAtEveryRowLength)
{
    for (int n = 1; n <= 67; ++n)
    {
        Bytes in(4 * n), out(4 * n, 0);
        for (int i = 0; i < n; ++i)
        {
            // The three values repeat with a period that does not divide steps of 4 or 16 pixels,
            // so a given vector position meets a different value in the next step. They test
            // clamping below 0, a tie in rounding and clamping above 1.
            const float v = (i % 3 == 0) ? -0.5f : (i % 3 == 1 ? 0.5f : 1.5f);
            std::memcpy(&in[4 * i], &v, 4);
        }
        RemapPixels(ImageReference(n, 1, 4 * n, kTexFormatRFloat, in.data()),
                    ImageReference(n, 1, 4 * n, kTexFormatARGB32, out.data()));
        for (int i = 0; i < n; ++i)
        {
            // 0.5 * 255 = 127.5 must become 128 in both routines; one that cut off the fraction
            // would give 127 and fail at some row length.
            const uint8_t r = (i % 3 == 0) ? 0 : (i % 3 == 1 ? 128 : 255);
            ASSERT_EQ(Bytes(out.begin() + 4 * i, out.begin() + 4 * i + 4), (Bytes{0xFF, r, 0xFF, 0xFF}))
                << n << " pixels, pixel " << i;
        }
    }
}

TEST(BlitConversion, UnsupportedPairIsReportedAndWritesNothing)
{
    Bytes in(16, 0x55), out(8, 0xEE);
    LogCapture capture;
    RemapPixels(ImageReference(4, 1, 16, kTexFormatARGB32, in.data()), ImageReference(4, 1, 8, kTexFormatYUY2, out.data()));
    // The text carries the numeric values of the two formats, so renumbering TextureFormat changes
    // the message expected here.
    EXPECT_TRUE(capture.Contains("Remapping between formats 5 -> 21 is not supported"));
    EXPECT_EQ(out, Bytes(8, 0xEE));
}

TEST(BlitConversion, ConvertsOnlyTheRectangleBothViewsCover)
{
    // 10 x 4 RGB24 into a 6 x 8 ARGB32 view: the top-left 6 x 4 pixels.
    Bytes in(10 * 4 * 3);
    // The 120 bytes are all different, so a pixel read from the wrong place cannot match by
    // chance.
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = static_cast<uint8_t>(i);
    Bytes out(6 * 8 * 4, 0xEE);
    RemapPixels(ImageReference(10, 4, 30, kTexFormatRGB24, in.data()), ImageReference(6, 8, 24, kTexFormatARGB32, out.data()));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 6; ++x)
        {
            const uint8_t* px = &out[y * 24 + x * 4];
            if (y < 4)
            {
                // Source rows are 30 bytes apart although only 18 of them are converted, so the
                // second row must start at byte 30.
                const uint8_t* s = &in[y * 30 + x * 3];
                EXPECT_EQ(Bytes(px, px + 4), (Bytes{0xFF, s[0], s[1], s[2]})) << x << "," << y;
            }
            else
                EXPECT_EQ(Bytes(px, px + 4), Bytes(4, 0xEE)) << x << "," << y;
        }
}

TEST(BlitConversion, TwoStageConverterReusesOneGrowingRowBuffer)
{
    FormatConverter converter = BuildFormatConverter(kTexFormatRGB565, kTexFormatRGBA32);
    ASSERT_TRUE(converter.twoStage);
    EXPECT_EQ(converter.intermediateFormat, kTexFormatARGB32);
    EXPECT_EQ(converter.intermediateBytesPerPixel, 4u);
    // Asking for 8, then 4, then 16 shows that the buffer grows but never shrinks. The pointer is
    // compared only after the smaller request, since growing may move the buffer.
    ReserveConverterBuffer(converter, 8);
    uint8_t* first = converter.rowBuffer;
    ReserveConverterBuffer(converter, 4);
    EXPECT_EQ(converter.rowBuffer, first);
    EXPECT_EQ(converter.capacity, 8u);
    ReserveConverterBuffer(converter, 16);
    EXPECT_EQ(converter.capacity, 16u);
    FreeFormatConverter(converter);

    const FormatConverter floats = BuildFormatConverter(kTexFormatRFloat, kTexFormatRGB9e5Float);
    EXPECT_TRUE(floats.twoStage);
    EXPECT_EQ(floats.intermediateFormat, kTexFormatRGBAFloat);
    // An unsupported format still yields a converter object, so a caller has to test it with
    // IsFormatConverterUsable before running it.
    EXPECT_FALSE(IsFormatConverterUsable(BuildFormatConverter(kTexFormatYUY2, kTexFormatARGB32)));
    EXPECT_FALSE(IsFormatConverterUsable(BuildFormatConverter(kTexFormatDXT1, kTexFormatARGB32)));
}

TEST(BlitConversion, BottomUpSourceRowsConvertInReverse)
{
    Bytes in = {1, 2, 3, 4, 5, 6}; // two RGB24 rows of one pixel
    Bytes out(8, 0);
    // The view starts at the second row in memory and steps back 3 bytes a row, so 4, 5, 6 is its
    // row 0 and comes out first.
    RemapPixels(ImageReference(1, 2, -3, kTexFormatRGB24, in.data() + 3), ImageReference(1, 2, 4, kTexFormatARGB32, out.data()));
    EXPECT_EQ(out, (Bytes{0xFF, 4, 5, 6, 0xFF, 1, 2, 3}));
}
} // namespace conversion_tests
