/*
 * Builds the 25 x 25 table of row converters and hands out its cells by source and destination
 * format. Most integer pairs come from a pair of small format types, one reading a pixel into four
 * 8-bit channels and one writing it back out; float and half pairs move their channels directly,
 * and four pairs have loops of their own to keep more precision. The build fills the generic
 * routines and then attaches the vector routines to their cells. It runs once, under a once-flag,
 * on the first lookup or on an explicit call, and nothing here writes to the table after that.
 */
#include <mutex>
#include "External/VindraskSDK/BlitOperations/BlitChannelRules.h"
#include "External/VindraskSDK/BlitOperations/BlitConverter.h"
#include "Runtime/Math/RGB9E5.h"

namespace
{
// A pixel on its way through the 8-bit hub: every integer conversion reads into this and writes
// out of it, which is also what the two-stage rule does through ARGB32.
struct Px8
{
    // Each field holds 0 to 255 in a 32-bit word. The writers shift and combine the fields without
    // masking, so a larger value would spill into the neighbouring channel. Alpha comes first, so
    // the brace initialisers below list alpha, red, green, blue.
    uint32_t a, r, g, b;
};

// One table lookup per channel, so the channel values act as indexes and have to stay within byte
// range.
uint32_t Luminance(const Px8& p)
{
    return kLuminanceTable[p.r].red + kLuminanceTable[p.g].green + kLuminanceTable[p.b].blue;
}

// The 16-bit pixel is copied out byte-wise, so p needs no alignment, and is zero-extended. That is
// why the readers below can take the topmost field with a plain shift and no mask.
uint32_t Load16(const uint8_t* p) { return BlitLoad<uint16_t>(p); }
void Store16(uint8_t* p, uint32_t v) { BlitStore<uint16_t>(p, static_cast<uint16_t>(v)); }

// Byte-order formats: the memory positions of A, R, G, B (-1: absent).
template <int A, int R, int G, int B>
struct BytesFormat
{
    // An absent alpha reads as opaque 255 and an absent colour as 0. An RGB24 pixel 10, 20, 30
    // becomes a = 255, r = 10, g = 20, b = 30.
    static Px8 Read(const uint8_t* p)
    {
        return Px8{A >= 0 ? p[A] : 255u, R >= 0 ? p[R] : 0u, G >= 0 ? p[G] : 0u, B >= 0 ? p[B] : 0u};
    }
    static void Write(uint8_t* p, const Px8& c)
    {
        // The branch has to be discarded at compile time, because an absent channel would make a
        // shift count negative. On a little-endian machine a shift by 8 x position lands on that
        // byte: RGBA32 has A = 3, so alpha goes to bits 24 to 31.
        if constexpr (A >= 0 && R >= 0 && G >= 0 && B >= 0)
        {
            // All four bytes: one store.
            BlitStore<uint32_t>(p, (c.a << (8 * A)) | (c.r << (8 * R)) | (c.g << (8 * G)) | (c.b << (8 * B)));
            return;
        }
        // Three-byte pixels are stored byte by byte, since a four-byte store would overwrite the
        // first byte of the next pixel.
        if (A >= 0) p[A] = static_cast<uint8_t>(c.a);
        if (R >= 0) p[R] = static_cast<uint8_t>(c.r);
        if (G >= 0) p[G] = static_cast<uint8_t>(c.g);
        if (B >= 0) p[B] = static_cast<uint8_t>(c.b);
    }
};
using ARGB32 = BytesFormat<0, 1, 2, 3>;
using RGBA32 = BytesFormat<3, 0, 1, 2>;
using BGRA32 = BytesFormat<3, 2, 1, 0>;
using ABGR32 = BytesFormat<0, 3, 2, 1>;
using RGB24 = BytesFormat<-1, 0, 1, 2>;
using BGR24 = BytesFormat<-1, 2, 1, 0>;

struct Alpha8
{
    // The colour is black, not white: an Alpha8 value of 200 becomes 200, 0, 0, 0 in ARGB32.
    static Px8 Read(const uint8_t* p) { return Px8{p[0], 0, 0, 0}; }
    static void Write(uint8_t* p, const Px8& c) { p[0] = static_cast<uint8_t>(c.a); }
};
struct R8
{
    // The missing green and blue read as 255, unlike the absent colours of BytesFormat, which read
    // as 0. The vector routines that start from R8 have to fill in the same values.
    static Px8 Read(const uint8_t* p) { return Px8{255, p[0], 255, 255}; }
    static void Write(uint8_t* p, const Px8& c) { p[0] = static_cast<uint8_t>(c.r); }
};
struct RG16
{
    static Px8 Read(const uint8_t* p) { return Px8{255, p[0], p[1], 255}; }
    // Red is the low half of the word and so the first byte in memory, matching the order in which
    // Read takes them.
    static void Write(uint8_t* p, const Px8& c) { Store16(p, c.r | (c.g << 8)); }
};
struct R16
{
    static Px8 Read(const uint8_t* p)
    {
        // Only the top byte survives the hub, so 0x12FF and 0x1200 both read as 0x12. It goes to
        // all three colours, giving grey.
        const uint32_t v = Load16(p) >> 8;
        return Px8{255, v, v, v};
    }
    // Multiplying by 257 repeats the byte in both halves: 0x80 becomes 0x8080 and 255 becomes
    // 65535. Reading the result back gives the same byte.
    static void Write(uint8_t* p, const Px8& c) { Store16(p, c.r * 257u); }
};
struct Luminance8
{
    static Px8 Read(const uint8_t* p) { return Px8{255, p[0], p[0], p[0]}; }
    static void Write(uint8_t* p, const Px8& c) { p[0] = static_cast<uint8_t>(Luminance(c)); }
};
struct RGB565
{
    static Px8 Read(const uint8_t* p)
    {
        const uint32_t v = Load16(p);
        // Full scale stays full scale: a 5-bit 31 widens to 248 | 7 = 255, and a 16 widens to 128
        // | 4 = 132.
        return Px8{255, BlitWiden5To8(v >> 11), BlitWiden6To8((v >> 5) & 63), BlitWiden5To8(v & 31)};
    }
    // The low bits are cut off, not rounded. A value that came from widening returns unchanged,
    // for example 132 >> 3 = 16, while 135 also gives 16.
    static void Write(uint8_t* p, const Px8& c) { Store16(p, ((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3)); }
};
struct ARGB1555
{
    static Px8 Read(const uint8_t* p)
    {
        const uint32_t v = Load16(p);
        return Px8{BlitWiden1To8(v >> 15), BlitWiden5To8((v >> 10) & 31), BlitWiden5To8((v >> 5) & 31),
                   BlitWiden5To8(v & 31)};
    }
    static void Write(uint8_t* p, const Px8& c)
    {
        // Alpha keeps only its top bit, so 128 and above become opaque and 127 and below become
        // transparent.
        Store16(p, ((c.a >> 7) << 15) | ((c.r >> 3) << 10) | ((c.g >> 3) << 5) | (c.b >> 3));
    }
};
// Four 4-bit channels at the given shifts.
template <int AS, int RS, int GS, int BS>
struct Nibbles
{
    static Px8 Read(const uint8_t* p)
    {
        const uint32_t v = Load16(p);
        // The nibble is repeated in both halves of the byte: 0xA becomes 170, which is 0xAA.
        return Px8{BlitWiden4To8((v >> AS) & 15), BlitWiden4To8((v >> RS) & 15), BlitWiden4To8((v >> GS) & 15),
                   BlitWiden4To8((v >> BS) & 15)};
    }
    static void Write(uint8_t* p, const Px8& c)
    {
        // Keeping the top nibble undoes the widening exactly, since n x 17 shifted right by 4 is n
        // again. Other values round down: 0xAF is stored as 0xA.
        Store16(p, ((c.a >> 4) << AS) | ((c.r >> 4) << RS) | ((c.g >> 4) << GS) | ((c.b >> 4) << BS));
    }
};
using ARGB4444 = Nibbles<12, 8, 4, 0>;
using RGBA4444 = Nibbles<0, 12, 8, 4>;

// Float and half formats: element index of R, G, B, A within the pixel (-1: absent).
template <bool Half, int Elements, int R, int G, int B, int A>
struct FloatFormat
{
    // ConvertFloats reads these two constants to pair up channels. The index list is always in the
    // order R, G, B, A, whatever the order in memory, so ARGBFloat has {1, 2, 3, 0}.
    static constexpr bool kHalf = Half;
    static constexpr int kIndex[4] = {R, G, B, A};

    static float Element(const uint8_t* p, int i)
    {
        return Half ? HalfToFloat(BlitLoad<uint16_t>(p + 2 * i)) : BlitLoad<float>(p + 4 * i);
    }
    static uint32_t RawElement(const uint8_t* p, int i)
    {
        // The bits travel as an integer with no float arithmetic, so a NaN's payload or a negative
        // zero arrives unchanged.
        return Half ? BlitLoad<uint16_t>(p + 2 * i) : BlitLoad<uint32_t>(p + 4 * i);
    }
    static void SetElement(uint8_t* p, int i, float v)
    {
        if (Half)
            BlitStore<uint16_t>(p + 2 * i, FloatToHalf(v));
        else
            BlitStore<float>(p + 4 * i, v);
    }
    static void SetRawElement(uint8_t* p, int i, uint32_t raw)
    {
        if (Half)
            BlitStore<uint16_t>(p + 2 * i, static_cast<uint16_t>(raw));
        else
            BlitStore<uint32_t>(p + 4 * i, raw);
    }
    // Into 8 bits: q of each channel, 255 for an absent one.
    static Px8 Read(const uint8_t* p)
    {
        // The 255 for an absent channel is what 1.0 quantizes to, so it agrees with the 1.0 that
        // ConvertFloats fills in. An RFloat pixel of 0.5 gives 0.5 x 255 + 0.5 = 128, hence a =
        // 255, r = 128, g = 255, b = 255.
        const auto q = [p](int i) { return i >= 0 ? BlitFloatToByte(Element(p, i)) : 255u; };
        return Px8{q(A), q(R), q(G), q(B)};
    }
    // From 8 bits: the channels this format has, by the byte-to-float rule.
    static void Write(uint8_t* p, const Px8& c)
    {
        if (R >= 0) SetElement(p, R, BlitByteToFloat(c.r));
        if (G >= 0) SetElement(p, G, BlitByteToFloat(c.g));
        if (B >= 0) SetElement(p, B, BlitByteToFloat(c.b));
        if (A >= 0) SetElement(p, A, BlitByteToFloat(c.a));
    }
};
using RFloat = FloatFormat<false, 1, 0, -1, -1, -1>;
using RGFloat = FloatFormat<false, 2, 0, 1, -1, -1>;
using RGBFloat = FloatFormat<false, 3, 0, 1, 2, -1>;
using RGBAFloat = FloatFormat<false, 4, 0, 1, 2, 3>;
using ARGBFloat = FloatFormat<false, 4, 1, 2, 3, 0>;
using RHalf = FloatFormat<true, 1, 0, -1, -1, -1>;
using RGHalf = FloatFormat<true, 2, 0, 1, -1, -1>;
using RGBAHalf = FloatFormat<true, 4, 0, 1, 2, 3>;

struct RGB9e5
{
    static Px8 Read(const uint8_t* p)
    {
        float c[4];
        RGB9E5ToFloat4(BlitLoad<uint32_t>(p), c);
        // The fourth decoded float is not used; the pixel is made opaque. Colours above 1 saturate
        // at 255 here, which is why the pair with RGBAFloat has a direct routine.
        return Px8{255, BlitFloatToByte(c[0]), BlitFloatToByte(c[1]), BlitFloatToByte(c[2])};
    }
    static void Write(uint8_t* p, const Px8& c)
    {
        uint32_t word;
        // These are true divisions, while the float formats multiply by a rounded reciprocal. The
        // two need not agree in the last bit, so one is not a free replacement for the other.
        FloatToRGB9E5(static_cast<float>(c.r) / 255.0f, static_cast<float>(c.g) / 255.0f,
                      static_cast<float>(c.b) / 255.0f, word);
        BlitStore<uint32_t>(p, word);
    }
};

// Pixel by pixel through the 8-bit hub.
template <typename S, typename D>
void ConvertThroughBytes(const BlitSpan& row)
{
    // A local copy: stores through the pixel pointers cannot alias it, so its fields stay in
    // registers.
    const BlitSpan span = row;
    // The steps come from the span and not from S and D, so the caller has to supply the byte
    // sizes of exactly these formats. A count of zero touches neither row.
    const uint8_t* s = span.source;
    uint8_t* d = span.destination;
    for (uint64_t i = 0; i < span.count; ++i, s += span.sourceBytesPerPixel, d += span.destinationBytesPerPixel)
        D::Write(d, S::Read(s));
}

// Between float and half formats: channels by name, an absent one 1.0, equal widths bit for bit.
template <typename S, typename D>
void ConvertFloats(const BlitSpan& row)
{
    const BlitSpan span = row;
    const uint8_t* s = span.source;
    uint8_t* d = span.destination;
    for (uint64_t i = 0; i < span.count; ++i, s += span.sourceBytesPerPixel, d += span.destinationBytesPerPixel)
    {
        for (int c = 0; c < 4; ++c)
        {
            // The loop runs over the destination's channels, so source channels it lacks are
            // dropped. From RFloat to RGBAHalf, red is converted and the other three are filled
            // with 0x3C00, the half pattern of 1.0; 0x3F800000 is the same value as a float.
            // Nothing is clamped to [0, 1].
            const int di = D::kIndex[c];
            if (di < 0)
                continue;
            const int si = S::kIndex[c];
            if (si < 0)
                D::SetRawElement(d, di, D::kHalf ? 0x3C00u : 0x3F800000u);
            else if (S::kHalf == D::kHalf)
                D::SetRawElement(d, di, S::RawElement(s, si));
            else
                D::SetElement(d, di, S::Element(s, si));
        }
    }
}

void ConvertR16ToARGBFloat(const BlitSpan& row)
{
    const BlitSpan span = row;
    const uint8_t* s = span.source;
    uint8_t* d = span.destination;
    for (uint64_t i = 0; i < span.count; ++i, s += span.sourceBytesPerPixel, d += span.destinationBytesPerPixel)
    {
        // All 16 bits take part, where the 8-bit hub would keep only the top byte. The value goes
        // into all four elements, alpha included, so 65535 gives four times 1.0.
        const float v = BlitUnorm16ToFloat(Load16(s));
        for (int c = 0; c < 4; ++c)
            BlitStore<float>(d + 4 * c, v);
    }
}

// Takes the pixel's first element, which in ARGBFloat is alpha.
void ConvertARGBFloatToR16(const BlitSpan& row)
{
    const BlitSpan span = row;
    const uint8_t* s = span.source;
    uint8_t* d = span.destination;
    // The scaling truncates without adding a half: 0.5 x 65535 = 32767.5 is stored as 32767.
    for (uint64_t i = 0; i < span.count; ++i, s += span.sourceBytesPerPixel, d += span.destinationBytesPerPixel)
        Store16(d, BlitFloatToUnorm16(BlitLoad<float>(s)));
}

void ConvertRGBAFloatToRGB9e5(const BlitSpan& row)
{
    const BlitSpan span = row;
    const uint8_t* s = span.source;
    uint8_t* d = span.destination;
    for (uint64_t i = 0; i < span.count; ++i, s += span.sourceBytesPerPixel, d += span.destinationBytesPerPixel)
    {
        uint32_t word;
        // The floats go to the encoder as they are, without the clamp to 1 that the hub would
        // apply. Alpha, at offset 12, is dropped.
        FloatToRGB9E5(BlitLoad<float>(s), BlitLoad<float>(s + 4), BlitLoad<float>(s + 8), word);
        BlitStore<uint32_t>(d, word);
    }
}

void ConvertRGB9e5ToRGBAFloat(const BlitSpan& row)
{
    const BlitSpan span = row;
    const uint8_t* s = span.source;
    uint8_t* d = span.destination;
    for (uint64_t i = 0; i < span.count; ++i, s += span.sourceBytesPerPixel, d += span.destinationBytesPerPixel)
    {
        float c[4];
        RGB9E5ToFloat4(BlitLoad<uint32_t>(s), c);
        // All 16 bytes are copied, so the alpha of the result is whatever the decoder put into
        // c[3].
        std::memcpy(d, c, sizeof(c));
    }
}

// The first index is the source and the second the destination. A cell that the build does not
// touch keeps its null routines, which marks a pair with no direct conversion.
ConverterCell g_Cells[25][25];
std::once_flag g_CellsBuilt;

// The indexes are not checked, so both formats must have a converter index; a negative one would
// write outside the table.
void SetGeneric(TextureFormat s, TextureFormat d, BlitRowRoutine routine)
{
    g_Cells[GetConverterFormatIndex(s)][GetConverterFormatIndex(d)].generic = routine;
}

// Nothing ties S to s or D to d. A mismatched pair compiles and then reads or writes pixels in the
// wrong layout, so check both halves when adding a line.
template <typename S, typename D>
void Bytes(TextureFormat s, TextureFormat d)
{
    SetGeneric(s, d, &ConvertThroughBytes<S, D>);
}

template <typename S>
void FloatsFrom(TextureFormat s)
{
    // The eight float and half formats among themselves.
    const auto to = [s](TextureFormat d, BlitRowRoutine r) {
        // The pair of a format with itself is skipped, which leaves that cell empty.
        if (d != s)
            SetGeneric(s, d, r);
    };
    to(kTexFormatRFloat, &ConvertFloats<S, RFloat>);
    to(kTexFormatRGFloat, &ConvertFloats<S, RGFloat>);
    to(kTexFormatRGBFloat, &ConvertFloats<S, RGBFloat>);
    to(kTexFormatRGBAFloat, &ConvertFloats<S, RGBAFloat>);
    to(kTexFormatARGBFloat, &ConvertFloats<S, ARGBFloat>);
    to(kTexFormatRHalf, &ConvertFloats<S, RHalf>);
    to(kTexFormatRGHalf, &ConvertFloats<S, RGHalf>);
    to(kTexFormatRGBAHalf, &ConvertFloats<S, RGBAHalf>);
}

// Runs inside the once-call, so it must not reach EnsureConverterTable or GetConverterCell:
// entering the same once-flag again from here would deadlock.
void BuildConverterTable()
{
    const TextureFormat A = kTexFormatARGB32;
    // ARGB32 converts into every other converter format.
    Bytes<ARGB32, Luminance8>(A, kTexFormatLuminance8);
    Bytes<ARGB32, Alpha8>(A, kTexFormatAlpha8);
    Bytes<ARGB32, RGB565>(A, kTexFormatRGB565);
    Bytes<ARGB32, RGB24>(A, kTexFormatRGB24);
    Bytes<ARGB32, ARGB1555>(A, kTexFormatARGB1555);
    Bytes<ARGB32, ARGB4444>(A, kTexFormatARGB4444);
    Bytes<ARGB32, RGBA4444>(A, kTexFormatRGBA4444);
    Bytes<ARGB32, BGR24>(A, kTexFormatBGR24);
    Bytes<ARGB32, ABGR32>(A, kTexFormatABGR32);
    Bytes<ARGB32, BGRA32>(A, kTexFormatBGRA32);
    Bytes<ARGB32, RGBA32>(A, kTexFormatRGBA32);
    Bytes<ARGB32, R8>(A, kTexFormatR8);
    Bytes<ARGB32, RG16>(A, kTexFormatRG16);
    Bytes<ARGB32, R16>(A, kTexFormatR16);
    Bytes<ARGB32, RFloat>(A, kTexFormatRFloat);
    Bytes<ARGB32, RGFloat>(A, kTexFormatRGFloat);
    Bytes<ARGB32, RGBFloat>(A, kTexFormatRGBFloat);
    Bytes<ARGB32, RGBAFloat>(A, kTexFormatRGBAFloat);
    Bytes<ARGB32, ARGBFloat>(A, kTexFormatARGBFloat);
    Bytes<ARGB32, RHalf>(A, kTexFormatRHalf);
    Bytes<ARGB32, RGHalf>(A, kTexFormatRGHalf);
    Bytes<ARGB32, RGBAHalf>(A, kTexFormatRGBAHalf);
    Bytes<ARGB32, RGB9e5>(A, kTexFormatRGB9e5Float);

    // Every other converter format converts into ARGB32.
    Bytes<Luminance8, ARGB32>(kTexFormatLuminance8, A);
    // Together with the block above, this gives any two of the listed formats a route through
    // ARGB32 even when they have no cell of their own.
    Bytes<Alpha8, ARGB32>(kTexFormatAlpha8, A);
    Bytes<RGB565, ARGB32>(kTexFormatRGB565, A);
    Bytes<RGB24, ARGB32>(kTexFormatRGB24, A);
    Bytes<ARGB1555, ARGB32>(kTexFormatARGB1555, A);
    Bytes<ARGB4444, ARGB32>(kTexFormatARGB4444, A);
    Bytes<BGR24, ARGB32>(kTexFormatBGR24, A);
    Bytes<ABGR32, ARGB32>(kTexFormatABGR32, A);
    Bytes<RGBA4444, ARGB32>(kTexFormatRGBA4444, A);
    Bytes<BGRA32, ARGB32>(kTexFormatBGRA32, A);
    Bytes<RGBA32, ARGB32>(kTexFormatRGBA32, A);
    Bytes<R8, ARGB32>(kTexFormatR8, A);
    Bytes<RG16, ARGB32>(kTexFormatRG16, A);
    Bytes<R16, ARGB32>(kTexFormatR16, A);
    Bytes<RFloat, ARGB32>(kTexFormatRFloat, A);
    Bytes<RGFloat, ARGB32>(kTexFormatRGFloat, A);
    Bytes<RGBFloat, ARGB32>(kTexFormatRGBFloat, A);
    Bytes<RGBAFloat, ARGB32>(kTexFormatRGBAFloat, A);
    Bytes<ARGBFloat, ARGB32>(kTexFormatARGBFloat, A);
    Bytes<RHalf, ARGB32>(kTexFormatRHalf, A);
    Bytes<RGHalf, ARGB32>(kTexFormatRGHalf, A);
    Bytes<RGBAHalf, ARGB32>(kTexFormatRGBAHalf, A);
    Bytes<RGB9e5, ARGB32>(kTexFormatRGB9e5Float, A);

    // The direct integer pairs besides ARGB32.
    Bytes<Luminance8, RGB565>(kTexFormatLuminance8, kTexFormatRGB565);
    // ARGB32 stores the four hub channels without loss, so these cells produce the same bytes as
    // the detour through it, in one pass and with no intermediate row.
    Bytes<Luminance8, RGB24>(kTexFormatLuminance8, kTexFormatRGB24);
    Bytes<Luminance8, ARGB4444>(kTexFormatLuminance8, kTexFormatARGB4444);
    Bytes<RGB565, Luminance8>(kTexFormatRGB565, kTexFormatLuminance8);
    Bytes<RGB565, RGB24>(kTexFormatRGB565, kTexFormatRGB24);
    Bytes<RGB565, BGR24>(kTexFormatRGB565, kTexFormatBGR24);
    Bytes<RGB565, ARGB4444>(kTexFormatRGB565, kTexFormatARGB4444);
    Bytes<RGB24, Luminance8>(kTexFormatRGB24, kTexFormatLuminance8);
    Bytes<RGB24, RGB565>(kTexFormatRGB24, kTexFormatRGB565);
    Bytes<RGB24, ARGB4444>(kTexFormatRGB24, kTexFormatARGB4444);
    Bytes<ARGB1555, RGBA32>(kTexFormatARGB1555, kTexFormatRGBA32);
    Bytes<ARGB4444, RGB24>(kTexFormatARGB4444, kTexFormatRGB24);
    Bytes<ARGB4444, ABGR32>(kTexFormatARGB4444, kTexFormatABGR32);
    Bytes<ARGB4444, Luminance8>(kTexFormatARGB4444, kTexFormatLuminance8);
    Bytes<ARGB4444, RGB565>(kTexFormatARGB4444, kTexFormatRGB565);
    Bytes<RGBA4444, ABGR32>(kTexFormatRGBA4444, kTexFormatABGR32);
    Bytes<BGRA32, ABGR32>(kTexFormatBGRA32, kTexFormatABGR32);
    Bytes<BGRA32, RGBA32>(kTexFormatBGRA32, kTexFormatRGBA32);
    Bytes<RGBA32, ABGR32>(kTexFormatRGBA32, kTexFormatABGR32);
    Bytes<RGBA32, ARGB1555>(kTexFormatRGBA32, kTexFormatARGB1555);
    Bytes<R8, RFloat>(kTexFormatR8, kTexFormatRFloat);
    Bytes<RG16, RGFloat>(kTexFormatRG16, kTexFormatRGFloat);
    Bytes<RFloat, R8>(kTexFormatRFloat, kTexFormatR8);

    // These four bypass the hub because 8 bits per channel would lose data: an R16 value of 0x1234
    // would reach the float side as 0x12.
    SetGeneric(kTexFormatR16, kTexFormatARGBFloat, &ConvertR16ToARGBFloat);
    SetGeneric(kTexFormatARGBFloat, kTexFormatR16, &ConvertARGBFloatToR16);
    SetGeneric(kTexFormatRGBAFloat, kTexFormatRGB9e5Float, &ConvertRGBAFloatToRGB9e5);
    SetGeneric(kTexFormatRGB9e5Float, kTexFormatRGBAFloat, &ConvertRGB9e5ToRGBAFloat);

    // Each call fills seven cells, one for every other format in the group, so the eight calls
    // give 56.
    FloatsFrom<RFloat>(kTexFormatRFloat);
    FloatsFrom<RGFloat>(kTexFormatRGFloat);
    FloatsFrom<RGBFloat>(kTexFormatRGBFloat);
    FloatsFrom<RGBAFloat>(kTexFormatRGBAFloat);
    FloatsFrom<ARGBFloat>(kTexFormatARGBFloat);
    FloatsFrom<RHalf>(kTexFormatRHalf);
    FloatsFrom<RGHalf>(kTexFormatRGHalf);
    FloatsFrom<RGBAHalf>(kTexFormatRGBAHalf);

    for (const VectorConverter& v : kVectorConverters)
    {
        // Only the vector fields are set. The generic routine still has to be in the cell, because
        // it handles the pixels left over after the whole steps; a new vector entry therefore
        // needs a generic line above as well.
        ConverterCell& cell = g_Cells[GetConverterFormatIndex(v.source)][GetConverterFormatIndex(v.destination)];
        cell.vector = v.routine;
        cell.pixelsPerStep = v.pixelsPerStep;
        cell.slackBytes = v.slackBytes;
    }
}
} // namespace

void EnsureConverterTable()
{
    // Once, whichever thread blits first; every later caller sees the finished table.
    std::call_once(g_CellsBuilt, &BuildConverterTable);
}

const ConverterCell* GetConverterCell(TextureFormat source, TextureFormat destination)
{
    const int s = GetConverterFormatIndex(source);
    const int d = GetConverterFormatIndex(destination);
    // A format without a converter index is turned away before the table is built or indexed.
    if (s < 0 || d < 0)
        return nullptr;
    EnsureConverterTable();
    // The pointer is not null even for an empty cell, so a caller has to test the cell's generic
    // routine too. The table is static, so the pointer may be kept.
    return &g_Cells[s][d];
}
