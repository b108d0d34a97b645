// The vector converters: SSE2, the x86-64 baseline, so no CPU check is needed. Each produces
// exactly what its cell's generic routine produces for the pixels it covers; the caller gives
// them whole steps only, keeping their slack inside the row.
#include <emmintrin.h>
#include <cstring>
#include <type_traits>
#include "External/VindraskSDK/BlitOperations/BlitConverter.h"

namespace
{
// Reads 16 bytes at any alignment. With 3-byte pixels that is four bytes more than the four pixels
// of a step, which the slack in the table accounts for.
__m128i Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
void Store(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
// Takes exactly four bytes and zeroes the rest of the register, so one-byte formats can be read
// four pixels at a time without slack.
__m128i Load4(const uint8_t* p)
{
    int32_t v;
    std::memcpy(&v, p, 4);
    return _mm_cvtsi32_si128(v);
}
void Store4(uint8_t* p, __m128i v)
{
    const int32_t w = _mm_cvtsi128_si32(v);
    std::memcpy(p, &w, 4);
}

// A positive Shift moves bytes to higher positions, a negative one to lower positions. The sign is
// settled at compile time, so only one shift is emitted.
template <int Shift>
__m128i ShiftLanes(__m128i x)
{
    if constexpr (Shift > 0)
        return _mm_slli_epi32(x, Shift);
    else if constexpr (Shift < 0)
        return _mm_srli_epi32(x, -Shift);
    else
        return x;
}

// Output byte k of each 32-bit pixel is input byte Dk.
template <int D0, int D1, int D2, int D3>
__m128i Permute(__m128i x)
{
    // Moves input byte D to position K and masks away the rest. In Permute<1, 2, 3, 0>, output
    // byte 0 comes from byte 1 by a right shift of 8, and output byte 3 from byte 0 by a left
    // shift of 24. The positions arrive as types so that they can serve as template arguments.
    const auto part = [x](auto k, auto d) {
        constexpr int K = decltype(k)::value, D = decltype(d)::value;
        return _mm_and_si128(ShiftLanes<8 * (K - D)>(x), _mm_set1_epi32(static_cast<int>(0xFFu << (8 * K))));
    };
    // The four parts occupy different bytes, so OR joins them without interference.
    return _mm_or_si128(_mm_or_si128(part(std::integral_constant<int, 0>{}, std::integral_constant<int, D0>{}),
                                     part(std::integral_constant<int, 1>{}, std::integral_constant<int, D1>{})),
                        _mm_or_si128(part(std::integral_constant<int, 2>{}, std::integral_constant<int, D2>{}),
                                     part(std::integral_constant<int, 3>{}, std::integral_constant<int, D3>{})));
}

template <int D0, int D1, int D2, int D3>
void PermuteRow(const BlitSpan& row)
{
    // A local copy: stores through the pixel pointers cannot alias it, so its fields stay in
    // registers.
    const BlitSpan span = row;
    // Pixel sizes are fixed at four bytes and the span's own sizes are ignored. The count must be
    // a multiple of 4, or the last step would run past the row.
    for (uint64_t i = 0; i < span.count; i += 4)
        Store(span.destination + 4 * i, Permute<D0, D1, D2, D3>(Load(span.source + 4 * i)));
}

// Four lanes holding a pixel's three bytes in their low 24 bits, top byte zero -> 12 packed
// bytes, then zeros.
__m128i PackLanes24(__m128i v)
{
    // The mask keeps lanes 0 and 2, as the arguments run from the highest lane down.
    const __m128i even = _mm_and_si128(v, _mm_set_epi32(0, -1, 0, -1));
    // Brings lanes 1 and 3 down to start at byte 3 of their half, right behind the even pixel. A
    // nonzero top byte in an even lane would mix with the first byte placed there, hence the
    // precondition.
    const __m128i odd = _mm_slli_epi64(_mm_srli_epi64(v, 32), 24);
    const __m128i pairs = _mm_or_si128(even, odd); // 6 bytes in each 64-bit half
    // Closes the gap between the halves: the upper six bytes move from byte 8 down to byte 6, so
    // pixel 2 starts at byte 6 and pixel 3 at byte 9.
    return _mm_or_si128(_mm_move_epi64(pairs), _mm_slli_si128(_mm_srli_si128(pairs, 8), 6));
}

// 12 packed bytes of four 3-byte pixels -> four lanes, pixel in the low 24 bits (top byte junk).
__m128i UnpackLanes24(__m128i x)
{
    // The shifts by 3, 6 and 9 bring each pixel to the start of a register, and the unpacks gather
    // the lowest lanes. Lane 1 holds bytes 3 to 6, so its top byte is the first byte of pixel 2;
    // that is the junk callers must shift or mask out.
    const __m128i a = _mm_unpacklo_epi32(x, _mm_srli_si128(x, 3));
    const __m128i b = _mm_unpacklo_epi32(_mm_srli_si128(x, 6), _mm_srli_si128(x, 9));
    return _mm_unpacklo_epi64(a, b);
}

__m128i ByteSwapLanes(__m128i x)
{
    // Swaps the 16-bit halves of each lane, then the next line swaps the bytes within each half:
    // 0xAABBCCDD becomes 0xCCDDAABB and then 0xDDCCBBAA.
    x = _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, _MM_SHUFFLE(2, 3, 0, 1)), _MM_SHUFFLE(2, 3, 0, 1));
    return _mm_or_si128(_mm_slli_epi16(x, 8), _mm_srli_epi16(x, 8));
}

// The float-to-byte rule on four lanes: NaN and negatives 0, else min(x, 1) x 255 + 0.5, truncated.
__m128i Quantize(__m128 x)
{
    x = _mm_max_ps(x, _mm_setzero_ps()); // a NaN lane takes the second operand: 0
    x = _mm_min_ps(x, _mm_set1_ps(1.0f));
    // With the clamp done, results stay within 0 to 255: 1.0 gives 255.5 and truncates to 255, and
    // 0.25 gives 64.25 and truncates to 64.
    x = _mm_add_ps(_mm_mul_ps(x, _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f));
    return _mm_cvttps_epi32(x);
}
__m128i PackBytes(__m128i a, __m128i b, __m128i c, __m128i d)
{
    // Both packs saturate, but the lanes passed in hold 0 to 255, so the values come through
    // unchanged. Lanes of a land in bytes 0 to 3 and those of d in bytes 12 to 15.
    return _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d));
}
__m128 ToFloats(__m128i lanes)
{
    // This has to be the same constant as in BlitByteToFloat, or the pixels done by the generic
    // routine at the end of a row would differ from the rest.
    return _mm_mul_ps(_mm_cvtepi32_ps(lanes), _mm_set1_ps(0.0039215688593685627f));
}

void ARGB32ToAlpha8(const BlitSpan& row)
{
    const BlitSpan span = row;
    for (uint64_t i = 0; i < span.count; i += 4)
    {
        // Alpha is the first byte in memory and therefore the low byte of a little-endian lane.
        // Only the first four packed bytes are stored, so passing v four times merely fills the
        // arguments.
        const __m128i v = _mm_and_si128(Load(span.source + 4 * i), _mm_set1_epi32(0xFF));
        Store4(span.destination + i, PackBytes(v, v, v, v));
    }
}
void ARGB32ToR8(const BlitSpan& row)
{
    const BlitSpan span = row;
    for (uint64_t i = 0; i < span.count; i += 4)
    {
        const __m128i v = _mm_and_si128(_mm_srli_epi32(Load(span.source + 4 * i), 8), _mm_set1_epi32(0xFF));
        Store4(span.destination + i, PackBytes(v, v, v, v));
    }
}
void ARGB32ToRGB24(const BlitSpan& row)
{
    const BlitSpan span = row;
    // The shift drops alpha and leaves the zero top byte that PackLanes24 requires. Each store
    // writes 16 bytes for 12 bytes of pixels; the next step overwrites the four extra zeros, and
    // after the last step they fall on pixels that the generic routine must fill afterwards.
    for (uint64_t i = 0; i < span.count; i += 4)
        Store(span.destination + 3 * i, PackLanes24(_mm_srli_epi32(Load(span.source + 4 * i), 8)));
}
void ARGB32ToBGR24(const BlitSpan& row)
{
    const BlitSpan span = row;
    // After the swap a lane reads B, G, R, A in memory order, so the mask removes alpha from the
    // top byte before packing.
    for (uint64_t i = 0; i < span.count; i += 4)
        Store(span.destination + 3 * i,
              PackLanes24(_mm_and_si128(ByteSwapLanes(Load(span.source + 4 * i)), _mm_set1_epi32(0xFFFFFF))));
}
// A full byte reversal, so it is its own inverse. The table uses it for BGRA32 to ARGB32 and for
// RGBA32 to ABGR32 as well.
void ARGB32ToBGRA32(const BlitSpan& row)
{
    const BlitSpan span = row;
    for (uint64_t i = 0; i < span.count; i += 4)
        Store(span.destination + 4 * i, ByteSwapLanes(Load(span.source + 4 * i)));
}

// ARGB32 bytes -> four float lanes per pixel, in memory order A, R, G, B.
template <bool ToRGBA>
void ARGB32ToFloats(const BlitSpan& row)
{
    const BlitSpan span = row;
    const __m128i zero = _mm_setzero_si128();
    for (uint64_t i = 0; i < span.count; i += 4)
    {
        const __m128i x = Load(span.source + 4 * i);
        // Two rounds of interleaving with zero widen the bytes to 16 and then 32 bits, so px[k]
        // holds the four channels of pixel k.
        const __m128i lo = _mm_unpacklo_epi8(x, zero), hi = _mm_unpackhi_epi8(x, zero);
        const __m128i px[4] = {_mm_unpacklo_epi16(lo, zero), _mm_unpackhi_epi16(lo, zero),
                               _mm_unpacklo_epi16(hi, zero), _mm_unpackhi_epi16(hi, zero)};
        float* out = reinterpret_cast<float*>(span.destination + 16 * i);
        for (int k = 0; k < 4; ++k)
        {
            __m128 f = ToFloats(px[k]);
            // Rotates A, R, G, B by one place into R, G, B, A: element 0 takes lane 1, and the
            // last element takes lane 0, the alpha.
            if (ToRGBA)
                f = _mm_shuffle_ps(f, f, _MM_SHUFFLE(0, 3, 2, 1));
            _mm_storeu_ps(out + 4 * k, f);
        }
    }
}

void Luminance8ToARGB32(const BlitSpan& row)
{
    const BlitSpan span = row;
    for (uint64_t i = 0; i < span.count; i += 4)
    {
        __m128i x = Load4(span.source + i);
        // Interleaving the register with itself twice repeats each grey byte through its whole
        // lane. A grey of 0x40 gives 0x40404040, then 0x40404000 after the shift and 0x404040FF
        // with alpha, which is FF 40 40 40 in memory.
        x = _mm_unpacklo_epi8(x, x);
        x = _mm_unpacklo_epi16(x, x);
        Store(span.destination + 4 * i, _mm_or_si128(_mm_slli_epi32(x, 8), _mm_set1_epi32(0xFF)));
    }
}
void Luminance8ToRGB24(const BlitSpan& row)
{
    const BlitSpan span = row;
    for (uint64_t i = 0; i < span.count; i += 4)
    {
        __m128i x = Load4(span.source + i);
        x = _mm_unpacklo_epi8(x, x);
        x = _mm_unpacklo_epi16(x, x);
        // Shifting right discards one of the four copies and clears the top byte for PackLanes24.
        Store(span.destination + 3 * i, PackLanes24(_mm_srli_epi32(x, 8)));
    }
}
void RGB24ToARGB32(const BlitSpan& row)
{
    const BlitSpan span = row;
    for (uint64_t i = 0; i < span.count; i += 4)
    {
        const __m128i v = UnpackLanes24(Load(span.source + 3 * i));
        // The left shift pushes the junk top byte out of the lane and frees the low byte for an
        // opaque alpha.
        Store(span.destination + 4 * i, _mm_or_si128(_mm_slli_epi32(v, 8), _mm_set1_epi32(0xFF)));
    }
}
void BGR24ToARGB32(const BlitSpan& row)
{
    const BlitSpan span = row;
    for (uint64_t i = 0; i < span.count; i += 4)
    {
        const __m128i v = ByteSwapLanes(UnpackLanes24(Load(span.source + 3 * i)));
        // The swap brings the junk byte down to the alpha position, so it has to be masked out
        // before 255 is put there.
        Store(span.destination + 4 * i,
              _mm_or_si128(_mm_and_si128(v, _mm_set1_epi32(static_cast<int>(0xFFFFFF00u))), _mm_set1_epi32(0xFF)));
    }
}
void R8ToARGB32(const BlitSpan& row)
{
    const BlitSpan span = row;
    const __m128i zero = _mm_setzero_si128();
    for (uint64_t i = 0; i < span.count; i += 4)
    {
        const __m128i x = _mm_unpacklo_epi16(_mm_unpacklo_epi8(Load4(span.source + i), zero), zero);
        // The constant sets alpha, green and blue to 255 and leaves the red byte zero for the
        // shifted value, the same fill as in the generic R8 reader.
        Store(span.destination + 4 * i,
              _mm_or_si128(_mm_slli_epi32(x, 8), _mm_set1_epi32(static_cast<int>(0xFFFF00FFu))));
    }
}
// Sixteen bytes -> sixteen floats by the byte-to-float rule.
void StoreBytesAsFloats(uint8_t* out, __m128i x)
{
    // Writes 64 bytes and keeps the element order, so it serves one-channel rows and interleaved
    // two-channel rows alike.
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = _mm_unpacklo_epi8(x, zero), hi = _mm_unpackhi_epi8(x, zero);
    float* f = reinterpret_cast<float*>(out);
    _mm_storeu_ps(f, ToFloats(_mm_unpacklo_epi16(lo, zero)));
    _mm_storeu_ps(f + 4, ToFloats(_mm_unpackhi_epi16(lo, zero)));
    _mm_storeu_ps(f + 8, ToFloats(_mm_unpacklo_epi16(hi, zero)));
    _mm_storeu_ps(f + 12, ToFloats(_mm_unpackhi_epi16(hi, zero)));
}
void R8ToRFloat(const BlitSpan& row)
{
    const BlitSpan span = row;
    for (uint64_t i = 0; i < span.count; i += 16)
        StoreBytesAsFloats(span.destination + 4 * i, Load(span.source + i));
}
void RG16ToRGFloat(const BlitSpan& row)
{
    const BlitSpan span = row;
    // Eight pixels of two bytes fill one register and come out as 16 floats, with red and green
    // still alternating.
    for (uint64_t i = 0; i < span.count; i += 8)
        StoreBytesAsFloats(span.destination + 8 * i, Load(span.source + 2 * i));
}
__m128 LoadFloats(const uint8_t* p) { return _mm_loadu_ps(reinterpret_cast<const float*>(p)); }
void RFloatToARGB32(const BlitSpan& row)
{
    const BlitSpan span = row;
    for (uint64_t i = 0; i < span.count; i += 4)
    {
        const __m128i q = Quantize(LoadFloats(span.source + 4 * i));
        Store(span.destination + 4 * i, _mm_or_si128(_mm_slli_epi32(q, 8), _mm_set1_epi32(static_cast<int>(0xFFFF00FFu))));
    }
}
void RFloatToR8(const BlitSpan& row)
{
    const BlitSpan span = row;
    for (uint64_t i = 0; i < span.count; i += 16)
    {
        const uint8_t* s = span.source + 4 * i;
        // Sixteen floats are read as four registers and packed in order into one register of 16
        // bytes, so the row needs no slack.
        Store(span.destination + i, PackBytes(Quantize(LoadFloats(s)), Quantize(LoadFloats(s + 16)),
                                              Quantize(LoadFloats(s + 32)), Quantize(LoadFloats(s + 48))));
    }
}
void RGFloatToARGB32(const BlitSpan& row)
{
    const BlitSpan span = row;
    for (uint64_t i = 0; i < span.count; i += 4)
    {
        const uint8_t* s = span.source + 8 * i;
        // r0 g0 r1 g1 | r2 g2 r3 g3 -> bytes r g per 16-bit unit of each pixel
        const __m128i rg = _mm_packs_epi32(Quantize(LoadFloats(s)), Quantize(LoadFloats(s + 16)));
        const __m128i bytes = _mm_packus_epi16(rg, _mm_setzero_si128()); // r0 g0 r1 g1 ... in the low 8
        // Pairs each pixel's two bytes with zeros, one pixel per lane. After the shift by 8, red
        // and green sit behind alpha, and the constant supplies 255 for alpha and blue.
        const __m128i lanes = _mm_unpacklo_epi16(bytes, _mm_setzero_si128()); // r | g << 8 per lane
        Store(span.destination + 4 * i,
              _mm_or_si128(_mm_slli_epi32(lanes, 8), _mm_set1_epi32(static_cast<int>(0xFF0000FFu))));
    }
}
void RGBFloatToARGB32(const BlitSpan& row)
{
    const BlitSpan span = row;
    for (uint64_t i = 0; i < span.count; i += 4)
    {
        const uint8_t* s = span.source + 12 * i;
        // Four pixels are 12 floats, exactly the 48 bytes read here. Quantized and packed they
        // have the layout of four RGB24 pixels, so the unpacking of 3-byte pixels applies from
        // this point on.
        const __m128i bytes = PackBytes(Quantize(LoadFloats(s)), Quantize(LoadFloats(s + 16)),
                                        Quantize(LoadFloats(s + 32)), _mm_setzero_si128());
        Store(span.destination + 4 * i,
              _mm_or_si128(_mm_slli_epi32(UnpackLanes24(bytes), 8), _mm_set1_epi32(0xFF)));
    }
}
void RGBAFloatToARGB32(const BlitSpan& row)
{
    const BlitSpan span = row;
    for (uint64_t i = 0; i < span.count; i += 4)
    {
        const uint8_t* s = span.source + 16 * i;
        const __m128i rgba = PackBytes(Quantize(LoadFloats(s)), Quantize(LoadFloats(s + 16)),
                                       Quantize(LoadFloats(s + 32)), Quantize(LoadFloats(s + 48)));
        // The packed pixels are in R, G, B, A order. Input byte 3, the alpha, moves to the front
        // and the colours each move up by one.
        Store(span.destination + 4 * i, Permute<3, 0, 1, 2>(rgba));
    }
}
} // namespace

// The step count in each row must equal the loop increment of its routine, because callers size
// their runs by it. Slack is given in bytes: a 3-byte format needs 4, as a 16-byte register
// carries only 12 bytes of pixels. The array length is also declared in the header, so both change
// together when a row is added.
const VectorConverter kVectorConverters[27] = {
    {kTexFormatARGB32, kTexFormatAlpha8, &ARGB32ToAlpha8, 4, 0},
    {kTexFormatARGB32, kTexFormatRGB24, &ARGB32ToRGB24, 4, 4},
    {kTexFormatARGB32, kTexFormatBGR24, &ARGB32ToBGR24, 4, 4},
    {kTexFormatARGB32, kTexFormatABGR32, &PermuteRow<0, 3, 2, 1>, 4, 0},
    {kTexFormatARGB32, kTexFormatBGRA32, &ARGB32ToBGRA32, 4, 0},
    {kTexFormatARGB32, kTexFormatRGBA32, &PermuteRow<1, 2, 3, 0>, 4, 0},
    {kTexFormatARGB32, kTexFormatR8, &ARGB32ToR8, 4, 0},
    {kTexFormatARGB32, kTexFormatRGBAFloat, &ARGB32ToFloats<true>, 4, 0},
    {kTexFormatARGB32, kTexFormatARGBFloat, &ARGB32ToFloats<false>, 4, 0},
    {kTexFormatLuminance8, kTexFormatARGB32, &Luminance8ToARGB32, 4, 0},
    {kTexFormatLuminance8, kTexFormatRGB24, &Luminance8ToRGB24, 4, 4},
    {kTexFormatRGB24, kTexFormatARGB32, &RGB24ToARGB32, 4, 4},
    {kTexFormatBGR24, kTexFormatARGB32, &BGR24ToARGB32, 4, 4},
    {kTexFormatABGR32, kTexFormatARGB32, &PermuteRow<0, 3, 2, 1>, 4, 0},
    {kTexFormatBGRA32, kTexFormatARGB32, &ARGB32ToBGRA32, 4, 0},
    {kTexFormatBGRA32, kTexFormatABGR32, &PermuteRow<3, 0, 1, 2>, 4, 0},
    {kTexFormatBGRA32, kTexFormatRGBA32, &PermuteRow<2, 1, 0, 3>, 4, 0},
    {kTexFormatRGBA32, kTexFormatARGB32, &PermuteRow<3, 0, 1, 2>, 4, 0},
    {kTexFormatRGBA32, kTexFormatABGR32, &ARGB32ToBGRA32, 4, 0},
    {kTexFormatR8, kTexFormatARGB32, &R8ToARGB32, 4, 0},
    {kTexFormatR8, kTexFormatRFloat, &R8ToRFloat, 16, 0},
    {kTexFormatRG16, kTexFormatRGFloat, &RG16ToRGFloat, 8, 0},
    {kTexFormatRFloat, kTexFormatARGB32, &RFloatToARGB32, 4, 0},
    {kTexFormatRFloat, kTexFormatR8, &RFloatToR8, 16, 0},
    {kTexFormatRGFloat, kTexFormatARGB32, &RGFloatToARGB32, 4, 8},
    {kTexFormatRGBFloat, kTexFormatARGB32, &RGBFloatToARGB32, 4, 4},
    {kTexFormatRGBAFloat, kTexFormatARGB32, &RGBAFloatToARGB32, 4, 0},
};
