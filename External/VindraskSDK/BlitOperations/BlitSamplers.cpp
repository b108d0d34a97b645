// Row samplers: nearest, integer bilinear (each channel in its own bit width with weights
// quantised to that width) and float, half and shared-exponent bilinear.
#include <emmintrin.h>
#include <algorithm>
#include "External/VindraskSDK/BlitOperations/BlitChannelRules.h"
#include "External/VindraskSDK/BlitOperations/BlitConverter.h"
#include "External/VindraskSDK/BlitOperations/BlitScale.h"
#include "Runtime/Math/RGB9E5.h"

namespace
{
// Computes the 16.16 position from the pixel number instead of adding the step repeatedly, so each
// pixel stands alone. From x = 0x8000 with step 0x18000, pixel 2 lies at 0x38000: source pixel 3,
// halfway to the next. The arithmetic is modulo 2^32, which lets a negative step work through
// wraparound.
uint32_t SourcePosition(const BlitSpan& span, uint64_t i)
{
    return span.x + static_cast<uint32_t>(i) * static_cast<uint32_t>(span.step);
}

// The source pixel of a position, kept inside the row.
uint64_t SourceIndex(const BlitSpan& span, uint32_t xi)
{
    // Needs a source width of at least 1, because 0 - 1 would wrap and remove the limit. The
    // integer part has 16 bits, so positions address pixels up to 65535.
    return std::min<uint64_t>(xi >> 16, span.sourceWidth - 1);
}

// Copies whole pixels without looking at their channels, so one instance serves all formats of
// that size and the output keeps the source format. The fraction of the position is dropped, not
// rounded; a centre offset has to be in span.x already.
template <int Bytes>
void SampleNearest(const BlitSpan& row)
{
    // A local copy: stores through the pixel pointers cannot alias it, so its fields stay in
    // registers.
    const BlitSpan span = row;
    uint8_t* d = span.destination;
    for (uint64_t i = 0; i < span.count; ++i, d += Bytes)
        std::memcpy(d, span.source + SourceIndex(span, SourcePosition(span, i)) * Bytes, Bytes);
}

template <int Bytes>
uint32_t ReadPixel(const uint8_t* p)
{
    // Puts byte 0 in the lowest bits whatever the byte order of the machine, so a layout's shifts
    // count from the pixel's first byte. Reading byte by byte also stays inside a 3-byte pixel at
    // the end of a row.
    uint32_t v = 0;
    for (int b = 0; b < Bytes; ++b)
        v |= static_cast<uint32_t>(p[b]) << (8 * b);
    return v;
}
template <int Bytes>
void WritePixel(uint8_t* p, uint32_t v)
{
    for (int b = 0; b < Bytes; ++b)
        p[b] = static_cast<uint8_t>(v >> (8 * b));
}

// A pixel of Bytes bytes with N channels of Bits bits at the given shifts, blended with K-bit
// weights.
template <int Bytes, int K, int N, int Bits, int S0, int S1 = 0, int S2 = 0, int S3 = 0>
struct UniformLayout
{
    // Just the first kN entries of the arrays below are used; the shifts of absent channels stay
    // 0.
    static constexpr int kBytes = Bytes, kK = K, kN = N;
    static constexpr int kShift[4] = {S0, S1, S2, S3};
    static constexpr int kBits[4] = {Bits, Bits, Bits, Bits};
};
// Needs its own layout because green has 6 bits while red and blue have 5. All three are still
// blended with 5-bit weights.
struct Layout565
{
    static constexpr int kBytes = 2, kK = 5, kN = 3;
    static constexpr int kShift[4] = {11, 5, 0, 0};
    static constexpr int kBits[4] = {5, 6, 5, 0};
};

// Blends along both source rows first, then between the two results, separately for each channel.
// Each step truncates, so changing the order or merging the steps can change the output by a unit.
template <typename L>
void SampleBilinear(const BlitSpan& row)
{
    const BlitSpan span = row;
    constexpr uint32_t K = L::kK;
    // S stands for a weight of one, so each pair of weights adds up to S.
    constexpr uint64_t S = 1ull << K;
    // Keeps the top K bits of the 16-bit weight: with K = 5, 32768 becomes 16 out of 32. The
    // largest weight becomes S - 1, so the lower row never fully replaces the upper one.
    const uint64_t fy = K == 16 ? span.weight : (span.weight >> (16 - K));
    const uint8_t* s0 = span.source;
    const uint8_t* s1 = span.source2;
    uint8_t* d = span.destination;
    for (uint64_t i = 0; i < span.count; ++i, d += L::kBytes)
    {
        const uint32_t xi = SourcePosition(span, i);
        const uint64_t j = SourceIndex(span, xi);
        // At the right edge the neighbour is the last pixel itself, so the blend repeats the edge
        // colour and does not read past the row.
        const uint64_t j1 = std::min<uint64_t>(j + 1, span.sourceWidth - 1);
        // The fraction is cut to K bits in the same way as the vertical weight.
        const uint64_t fx = K == 16 ? (xi & 0xFFFFu) : ((xi >> (16 - K)) & (S - 1));
        const uint32_t pa = ReadPixel<L::kBytes>(s0 + j * L::kBytes);
        const uint32_t pb = ReadPixel<L::kBytes>(s0 + j1 * L::kBytes);
        const uint32_t pc = ReadPixel<L::kBytes>(s1 + j * L::kBytes);
        const uint32_t pd = ReadPixel<L::kBytes>(s1 + j1 * L::kBytes);
        uint32_t out = 0;
        for (int c = 0; c < L::kN; ++c)
        {
            const uint32_t mask = (1u << L::kBits[c]) - 1u;
            const uint64_t a = (pa >> L::kShift[c]) & mask, c0 = (pc >> L::kShift[c]) & mask;
            uint64_t result;
            // A row one pixel wide has nothing to blend horizontally. The general path would give
            // the same value, since both of its taps would be this pixel.
            if (span.sourceWidth < 2)
                result = (a * (S - fy) + c0 * fy) >> K;
            else
            {
                const uint64_t b = (pb >> L::kShift[c]) & mask, d0 = (pd >> L::kShift[c]) & mask;
                // With K = 4, a = 15, b = 0 and fx = 8 this is (15 x 8 + 0 x 8) >> 4 = 7, with 7.5
                // cut down. The 64-bit products leave ample room even for 16-bit channels with
                // 16-bit weights.
                const uint64_t h0 = (a * (S - fx) + b * fx) >> K;
                const uint64_t h1 = (c0 * (S - fx) + d0 * fx) >> K;
                result = (h0 * (S - fy) + h1 * fy) >> K;
            }
            // The result is a weighted average and cannot exceed the channel's mask, so it fits
            // its field without masking. Bits that belong to no channel come out as 0.
            out |= static_cast<uint32_t>(result) << L::kShift[c];
        }
        WritePixel<L::kBytes>(d, out);
    }
}

// Four taps of 8-bit channels widened to 16-bit lanes: (a x (256 - fx) + b x fx) >> 8 per
// channel, at most 255 x 256 in each lane, so the SSE2 form gives exactly the scalar values.
__m128i BlendHorizontal(const uint8_t* row, uint64_t j, uint64_t j1, __m128i weights)
{
    const __m128i zero = _mm_setzero_si128();
    // Places pixel j in the low four bytes and pixel j1 in the next four. After widening, lanes 0
    // to 3 hold j and lanes 4 to 7 hold j1, the order the weights must follow.
    const __m128i taps = _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(BlitLoad<uint32_t>(row + 4 * j))),
                                            _mm_cvtsi32_si128(static_cast<int>(BlitLoad<uint32_t>(row + 4 * j1))));
    const __m128i products = _mm_mullo_epi16(_mm_unpacklo_epi8(taps, zero), weights);
    // Moving the upper four lanes down adds the two taps channel by channel. The result is in the
    // low four lanes; the upper ones hold leftovers that the caller discards. The shift is logical
    // because sums above 32767 would count as negative in a signed one.
    return _mm_srli_epi16(_mm_add_epi16(products, _mm_srli_si128(products, 8)), 8);
}

// Serves all four 32-bit channel orders, because the four bytes are blended alike and written back
// in their places. It truncates after the horizontal and after the vertical blend, as the generic
// sampler does with 8-bit weights.
void SampleBilinear8888(const BlitSpan& row)
{
    const BlitSpan span = row;
    // Reduces the 16-bit weight to 8 bits: 0x8000 becomes 128, an even blend with 256 - 128.
    const uint32_t fy = span.weight >> 8;
    const uint8_t* s0 = span.source;
    const uint8_t* s1 = span.source2;
    uint8_t* d = span.destination;
    const uint64_t last = span.sourceWidth - 1;
    // The low four lanes weight the upper source row and the high four the lower one, matching how
    // the two blended rows are joined below.
    const __m128i vertical = _mm_unpacklo_epi64(_mm_set1_epi16(static_cast<short>(256 - fy)),
                                                _mm_set1_epi16(static_cast<short>(fy)));
    for (uint64_t i = 0; i < span.count; ++i, d += 4)
    {
        const uint32_t xi = SourcePosition(span, i);
        const uint64_t j = std::min<uint64_t>(xi >> 16, last);
        // Without a horizontal blend both taps are pixel j: weights 256 and 0.
        const uint64_t j1 = span.sourceWidth < 2 ? j : std::min<uint64_t>(j + 1, last);
        const uint32_t fx = span.sourceWidth < 2 ? 0 : (xi >> 8) & 255;
        const __m128i horizontal = _mm_unpacklo_epi64(_mm_set1_epi16(static_cast<short>(256 - fx)),
                                                      _mm_set1_epi16(static_cast<short>(fx)));
        const __m128i h0 = BlendHorizontal(s0, j, j1, horizontal);
        const __m128i h1 = BlendHorizontal(s1, j, j1, horizontal);
        // Joining the low halves puts the upper row in lanes 0 to 3 and the lower row in lanes 4
        // to 7, and drops the leftovers from BlendHorizontal.
        const __m128i products = _mm_mullo_epi16(_mm_unpacklo_epi64(h0, h1), vertical);
        const __m128i blended = _mm_srli_epi16(_mm_add_epi16(products, _mm_srli_si128(products, 8)), 8);
        // Packing narrows the lanes to bytes. They are at most 255 here, so its saturation changes
        // nothing, and the low 32 bits are the finished pixel.
        const int out = _mm_cvtsi128_si32(_mm_packus_epi16(blended, blended));
        std::memcpy(d, &out, 4);
    }
}

using Layout888 = UniformLayout<3, 8, 3, 8, 0, 8, 16>;
using Layout8 = UniformLayout<1, 8, 1, 8, 0>;
using Layout4444 = UniformLayout<2, 4, 4, 4, 0, 4, 8, 12>;
using Layout88 = UniformLayout<2, 16, 2, 8, 0, 8>;
using Layout16 = UniformLayout<2, 16, 1, 16, 0>;

// Float formats: N elements of float or half; shared exponent unpacked into four floats.
enum class FloatStorage
{
    Float,
    Half,
    SharedExponent
};

template <FloatStorage Storage>
float ReadElement(const uint8_t* p, int k)
{
    // Meant for Float and Half alone: elements are addressed separately, which a shared-exponent
    // word does not allow.
    return Storage == FloatStorage::Half ? HalfToFloat(BlitLoad<uint16_t>(p + 2 * k)) : BlitLoad<float>(p + 4 * k);
}
template <FloatStorage Storage>
void WriteElement(uint8_t* p, int k, float v)
{
    if (Storage == FloatStorage::Half)
        BlitStore<uint16_t>(p + 2 * k, FloatToHalf(v));
    else
        BlitStore<float>(p + 4 * k, v);
}

template <FloatStorage Storage, int N>
void ReadFloats(const uint8_t* p, float* out)
{
    // The shared-exponent branch fills four floats whatever N is, so the output array needs room
    // for four.
    if constexpr (Storage == FloatStorage::SharedExponent)
        RGB9E5ToFloat4(BlitLoad<uint32_t>(p), out);
    else
        for (int c = 0; c < N; ++c)
            out[c] = Storage == FloatStorage::Half ? HalfToFloat(BlitLoad<uint16_t>(p + 2 * c)) : BlitLoad<float>(p + 4 * c);
}
template <FloatStorage Storage, int N>
void WriteFloats(uint8_t* p, const float* v)
{
    if constexpr (Storage == FloatStorage::SharedExponent)
    {
        uint32_t word;
        // Takes the first three values; the fourth has no place in the format.
        FloatToRGB9E5(v[0], v[1], v[2], word);
        BlitStore<uint32_t>(p, word);
    }
    else
        for (int c = 0; c < N; ++c)
        {
            if (Storage == FloatStorage::Half)
                BlitStore<uint16_t>(p + 2 * c, FloatToHalf(v[c]));
            else
                BlitStore<float>(p + 4 * c, v[c]);
        }
}

// (1 - f) x a + f x b, each a separate single-precision operation; inverse is 1 - f.
float Lerp(float a, float b, float f, float inverse)
{
    const float left = inverse * a;
    const float right = f * b;
    return left + right;
}

// The floating-point counterpart of SampleBilinear. Pixel sizes come from the span instead of a
// layout, so the caller must set both byte counts to match the format this instance was chosen
// for.
template <FloatStorage Storage, int N>
void SampleBilinearFloat(const BlitSpan& row)
{
    const BlitSpan span = row;
    constexpr int kChannels = Storage == FloatStorage::SharedExponent ? 4 : N;
    const uint32_t bytes = span.sourceBytesPerPixel;
    // Reads the float member of the union that also holds the integer weight, so the caller must
    // have stored weightFloat, not weight.
    const float fy = span.weightFloat;
    const float inverseY = 1.0f - fy;
    uint8_t* d = span.destination;
    for (uint64_t i = 0; i < span.count; ++i, d += span.destinationBytesPerPixel)
    {
        const uint32_t xi = SourcePosition(span, i);
        const uint64_t j = SourceIndex(span, xi);
        const uint64_t j1 = span.sourceWidth < 2 ? j : std::min<uint64_t>(j + 1, span.sourceWidth - 1);
        // Dividing the 16-bit fraction by 65536 is exact in single precision and stays below 1:
        // position 0x38000 gives 0.5.
        const float fx = static_cast<float>(xi & 0xFFFFu) * (1.0f / 65536.0f);
        const float inverseX = 1.0f - fx;
        const uint8_t* pa = span.source + j * bytes;
        const uint8_t* pb = span.source + j1 * bytes;
        const uint8_t* pc = span.source2 + j * bytes;
        const uint8_t* pe = span.source2 + j1 * bytes;
        if constexpr (Storage == FloatStorage::SharedExponent)
        {
            // The channels share an exponent and cannot be blended in packed form, so all four
            // pixels are unpacked, blended as floats and packed once at the end.
            float a[4], b[4], c[4], e[4], out[4];
            ReadFloats<Storage, N>(pa, a);
            ReadFloats<Storage, N>(pb, b);
            ReadFloats<Storage, N>(pc, c);
            ReadFloats<Storage, N>(pe, e);
            for (int k = 0; k < kChannels; ++k)
                out[k] = Lerp(Lerp(a[k], b[k], fx, inverseX), Lerp(c[k], e[k], fx, inverseX), fy, inverseY);
            WriteFloats<Storage, N>(d, out);
        }
        else
        {
            // Channel by channel, so that no four-wide load meets four scalar stores.
            for (int k = 0; k < kChannels; ++k)
            {
                // Half elements are widened on reading and stay in single precision through both
                // blends, so they are rounded to half once, when stored.
                const float top = Lerp(ReadElement<Storage>(pa, k), ReadElement<Storage>(pb, k), fx, inverseX);
                const float bottom = Lerp(ReadElement<Storage>(pc, k), ReadElement<Storage>(pe, k), fx, inverseX);
                WriteElement<Storage>(d, k, Lerp(top, bottom, fy, inverseY));
            }
        }
    }
}
} // namespace

// Chooses the routine that produces one row. The destination format counts in mode 0 alone, where
// conversion happens; the sampling modes produce pixels in the source format, and any conversion
// is a separate step. Callers must test the result with IsNull before calling it.
BlitFunction GetRowFunction(TextureFormat source, TextureFormat destination, int mode)
{
    if (mode == 0)
        return LookupConverter(source, destination);
    if (mode == 1)
    {
        // Nearest sampling depends just on pixel size, so Luminance8 works through its one-byte
        // fallback record. Pixels wider than 4 bytes get no function.
        switch (GetPixelFormatDesc(source)->GetBytesPerPixel())
        {
        case 1: return MakeDirectFunction(&SampleNearest<1>);
        case 2: return MakeDirectFunction(&SampleNearest<2>);
        case 3: return MakeDirectFunction(&SampleNearest<3>);
        case 4: return MakeDirectFunction(&SampleNearest<4>);
        default: return BlitFunction{};
        }
    }
    if (mode != 2)
        return BlitFunction{};
    switch (source)
    {
    case kTexFormatARGB32:
    case kTexFormatABGR32:
    case kTexFormatBGRA32:
    case kTexFormatRGBA32: return MakeDirectFunction(&SampleBilinear8888);
    case kTexFormatRGB24:
    case kTexFormatBGR24: return MakeDirectFunction(&SampleBilinear<Layout888>);
    case kTexFormatLuminance8:
    case kTexFormatAlpha8:
    case kTexFormatR8: return MakeDirectFunction(&SampleBilinear<Layout8>);
    case kTexFormatRGB565: return MakeDirectFunction(&SampleBilinear<Layout565>);
    case kTexFormatARGB4444:
    case kTexFormatRGBA4444: return MakeDirectFunction(&SampleBilinear<Layout4444>);
    case kTexFormatRG16: return MakeDirectFunction(&SampleBilinear<Layout88>);
    case kTexFormatR16: return MakeDirectFunction(&SampleBilinear<Layout16>);
    // Formats without an integer bilinear sampler, such as ARGB1555, end here. So do the float
    // formats, whose samplers come from GetFloatBilinearSampler.
    default: return BlitFunction{};
    }
}

// Returns a bare routine, or null for a format that is not half, float or shared-exponent.
// RGBAFloat and ARGBFloat share an instance because the channels are blended alike, whatever their
// order.
BlitRowRoutine GetFloatBilinearSampler(TextureFormat format)
{
    switch (format)
    {
    case kTexFormatRFloat: return &SampleBilinearFloat<FloatStorage::Float, 1>;
    case kTexFormatRGFloat: return &SampleBilinearFloat<FloatStorage::Float, 2>;
    case kTexFormatRGBFloat: return &SampleBilinearFloat<FloatStorage::Float, 3>;
    case kTexFormatRGBAFloat:
    case kTexFormatARGBFloat: return &SampleBilinearFloat<FloatStorage::Float, 4>;
    case kTexFormatRHalf: return &SampleBilinearFloat<FloatStorage::Half, 1>;
    case kTexFormatRGHalf: return &SampleBilinearFloat<FloatStorage::Half, 2>;
    case kTexFormatRGBAHalf: return &SampleBilinearFloat<FloatStorage::Half, 4>;
    // The channel count given here has no effect: shared-exponent pixels are unpacked to four
    // floats regardless.
    case kTexFormatRGB9e5Float: return &SampleBilinearFloat<FloatStorage::SharedExponent, 1>;
    default: return nullptr;
    }
}
