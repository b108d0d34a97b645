// Channel-by-channel conversion between vertex layouts, and the choice of formats a device can
// fetch.
#include <algorithm>
#include <cmath>
#include <cstring>
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Half.h"

namespace
{
// Moves vertex data from one channel layout to another and picks replacement formats when a device
// cannot fetch the current ones. ConvertVertexChannels walks the channels of a mask: equal formats
// are copied as raw units by CopyUnits, while differing ones go to ConvertChannel, which turns the
// runtime format pair into a typed ConvertLoop with a per-component operation. Integer pairs take
// a two-step dispatch on source and then destination type. AdjustChannelFormatsForDevice moves no
// vertex data; it only reports formats and a mask of changed channels. The one shared state is a
// pair of byte-to-half tables built on first use.
float HalfToFloat(uint16_t h)
{
    const uint32_t sign = static_cast<uint32_t>(h & 0x8000u) << 16;
    const uint32_t exponent = (h >> 10) & 0x1Fu;
    uint32_t mantissa = h & 0x3FFu;
    uint32_t bits;
    // An exponent of all ones marks infinity or NaN, so it maps to the float's all-ones exponent
    // instead of being rebiased; the mantissa is kept, so a NaN stays a NaN.
    if (exponent == 0x1F)
        bits = sign | 0x7F800000u | (mantissa << 13);
    else if (exponent != 0)
        bits = sign | ((exponent + 112u) << 23) | (mantissa << 13);
    else if (mantissa == 0)
        bits = sign;
    else
    {
        // A subnormal half is a normal float: shift its mantissa up to the hidden bit.
        uint32_t e = 113;
        // Each shift halves the scale, so the exponent drops by one to keep the value. For 0x0001
        // ten shifts reach 0x400 and e ends at 103, which is 2^-24. The loop ends because a zero
        // mantissa was handled above.
        while ((mantissa & 0x400u) == 0)
        {
            mantissa <<= 1;
            --e;
        }
        // The leading bit is implicit in a normal float, so it is masked off before the mantissa
        // is stored.
        bits = sign | (e << 23) | ((mantissa & 0x3FFu) << 13);
    }
    float f;
    std::memcpy(&f, &bits, sizeof(f));
    return f;
}

uint8_t FloatToUNorm8(float f)
{
    // Clamping comes first because converting an out-of-range float to an integer type is
    // undefined.
    f = std::min(std::max(f, 0.0f), 1.0f);
    // Adding a half before truncating rounds to nearest: 0.5 gives 127.5 + 0.5 = 128.
    return static_cast<uint8_t>(f * 255.0f + 0.5f);
}

int8_t FloatToSNorm8(float f)
{
    f = std::min(std::max(f, -1.0f), 1.0f);
    // The floor is needed because a plain cast truncates toward zero: -1.0 gives -126.5, which
    // floors to -127 but would truncate to -126. The clamp keeps the result within -127 to 127, so
    // -128 is not produced.
    return static_cast<int8_t>(std::floor(f * 127.0f + 0.5f));
}

// A byte has only 256 values, so the half for each is worked out once, and a lookup replaces the
// division and the half encoding per component.
struct ByteTables
{
    uint16_t unorm8ToHalf[256];
    uint16_t snorm8ToHalf[256];
    ByteTables()
    {
        for (int i = 0; i < 256; ++i)
        {
            unorm8ToHalf[i] = FloatToHalf(static_cast<float>(i) / 255.0f);
            // The index is the raw byte and the value its signed reading, so entry 255 holds
            // -1/127. Readers must index with the unsigned byte.
            snorm8ToHalf[i] = FloatToHalf(static_cast<float>(static_cast<int8_t>(i)) / 127.0f);
        }
    }
};

const ByteTables& GetByteTables()
{
    // A function-local static is built on the first call, and the language makes that
    // initialisation thread-safe.
    static const ByteTables tables;
    return tables;
}

// One vertex at a time with the component counts known to the compiler, so the copies and the
// per-component loop unroll; extra destination components are 0 except the fourth (the fill).
template <class Src, class Dst, int N, int D, class Op>
void ConvertFixed(const uint8_t* src, uint32_t srcStride, uint8_t* dst, uint32_t dstStride, uint32_t count, Dst fill,
                  Op op)
{
    for (uint32_t v = 0; v < count; ++v, src += srcStride, dst += dstStride)
    {
        // Each component is stored on its own: narrow stores gathered into one wide copy would
        // stall on store forwarding.
        Src in[N];
        // Copying through memcpy lets a channel start at an address not aligned for its component
        // type.
        std::memcpy(in, src, sizeof(in));
        for (int k = 0; k < N; ++k)
        {
            const Dst value = op(in[k]);
            std::memcpy(dst + k * sizeof(Dst), &value, sizeof(Dst));
        }
        for (int k = N; k < D; ++k)
        {
            const Dst value = k == 3 ? fill : Dst(0);
            std::memcpy(dst + k * sizeof(Dst), &value, sizeof(Dst));
        }
    }
}

// Picks an unrolled ConvertFixed for the common component counts and falls back to a general loop.
// The count n is the number of components taken from the source; it must not exceed 4, the size of
// the local buffer, nor dstDimension.
template <class Src, class Dst, class Op>
void ConvertLoop(const uint8_t* src, uint32_t srcStride, uint8_t* dst, uint32_t dstStride, uint32_t count, int n,
                 int dstDimension, Dst fill, Op op)
{
    // Both counts are below 8, so the key is unique for each pair: 3 source components into 4
    // gives 28.
    switch (n * 8 + dstDimension)
    {
        case 1 * 8 + 1: ConvertFixed<Src, Dst, 1, 1>(src, srcStride, dst, dstStride, count, fill, op); return;
        case 2 * 8 + 2: ConvertFixed<Src, Dst, 2, 2>(src, srcStride, dst, dstStride, count, fill, op); return;
        case 3 * 8 + 3: ConvertFixed<Src, Dst, 3, 3>(src, srcStride, dst, dstStride, count, fill, op); return;
        case 3 * 8 + 4: ConvertFixed<Src, Dst, 3, 4>(src, srcStride, dst, dstStride, count, fill, op); return;
        case 4 * 8 + 4: ConvertFixed<Src, Dst, 4, 4>(src, srcStride, dst, dstStride, count, fill, op); return;
        default: break;
    }
    // Reached when components are added in the less common ways, such as 1 to 3 or 2 to 4.
    // Components past n become 0, and a fourth one takes the fill.
    for (uint32_t v = 0; v < count; ++v, src += srcStride, dst += dstStride)
    {
        Src in[4];
        std::memcpy(in, src, sizeof(Src) * static_cast<size_t>(n));
        for (int k = 0; k < dstDimension; ++k)
        {
            const Dst value = k < n ? op(in[k]) : (k == 3 ? fill : Dst(0));
            std::memcpy(dst + k * sizeof(Dst), &value, sizeof(Dst));
        }
    }
}

// Values are neither scaled nor clamped: a UInt16 of 300 becomes a UInt8 of 44, and an SInt8 of -1
// becomes a UInt32 of 0xFFFFFFFF.
template <class Src, class Dst>
void IntegerLoop(const uint8_t* src, uint32_t srcStride, uint8_t* dst, uint32_t dstStride, uint32_t count, int n,
                 int dstDimension)
{
    // Widening sign-extends a signed source and zero-extends an unsigned one; narrowing keeps the
    // low bytes. Integer destinations get no fill value.
    ConvertLoop<Src, Dst>(src, srcStride, dst, dstStride, count, n, dstDimension, Dst(0),
                          [](Src x) { return static_cast<Dst>(x); });
}

// Second half of the integer dispatch: ConvertChannel has fixed the source type, and this switch
// fixes the destination type. Returns false, with nothing written, for a destination that is not
// an integer format.
template <class Src>
bool IntegerFromSource(uint8_t dstFormat, const uint8_t* src, uint32_t srcStride, uint8_t* dst, uint32_t dstStride,
                       uint32_t count, int n, int dstDimension)
{
    switch (dstFormat)
    {
        case kVertexFormatUInt8: IntegerLoop<Src, uint8_t>(src, srcStride, dst, dstStride, count, n, dstDimension); return true;
        case kVertexFormatSInt8: IntegerLoop<Src, int8_t>(src, srcStride, dst, dstStride, count, n, dstDimension); return true;
        case kVertexFormatUInt16: IntegerLoop<Src, uint16_t>(src, srcStride, dst, dstStride, count, n, dstDimension); return true;
        case kVertexFormatSInt16: IntegerLoop<Src, int16_t>(src, srcStride, dst, dstStride, count, n, dstDimension); return true;
        case kVertexFormatUInt32: IntegerLoop<Src, uint32_t>(src, srcStride, dst, dstStride, count, n, dstDimension); return true;
        case kVertexFormatSInt32: IntegerLoop<Src, int32_t>(src, srcStride, dst, dstStride, count, n, dstDimension); return true;
        default: return false;
    }
}

bool IsInteger(uint8_t format)
{
    // The range test relies on the integer formats being contiguous in the enumeration, from UInt8
    // to SInt32.
    return format >= kVertexFormatUInt8 && format <= kVertexFormatSInt32;
}

// One channel of a different format on each side; false for a pair that cannot be converted.
bool ConvertChannel(int channel, uint8_t srcFormat, uint8_t dstFormat, const uint8_t* src, uint32_t srcStride,
                    uint8_t* dst, uint32_t dstStride, uint32_t count, int n, int dstDimension)
{
    // A position that gains a fourth component gets 1 there, as a homogeneous point needs; other
    // channels get 0. Each case below encodes this value in its destination format. The integer
    // path does not use it.
    const float fillValue = channel == kShaderChannelVertex ? 1.0f : 0.0f;
    if (IsInteger(srcFormat) && IsInteger(dstFormat))
    {
        switch (srcFormat)
        {
            case kVertexFormatUInt8: return IntegerFromSource<uint8_t>(dstFormat, src, srcStride, dst, dstStride, count, n, dstDimension);
            case kVertexFormatSInt8: return IntegerFromSource<int8_t>(dstFormat, src, srcStride, dst, dstStride, count, n, dstDimension);
            case kVertexFormatUInt16: return IntegerFromSource<uint16_t>(dstFormat, src, srcStride, dst, dstStride, count, n, dstDimension);
            case kVertexFormatSInt16: return IntegerFromSource<int16_t>(dstFormat, src, srcStride, dst, dstStride, count, n, dstDimension);
            case kVertexFormatUInt32: return IntegerFromSource<uint32_t>(dstFormat, src, srcStride, dst, dstStride, count, n, dstDimension);
            default: return IntegerFromSource<int32_t>(dstFormat, src, srcStride, dst, dstStride, count, n, dstDimension);
        }
    }
    const ByteTables& tables = GetByteTables();
    // The destination format is below kVertexFormatCount, so each pair has its own key. Pairs
    // without a case return false, among them integer to non-integer, and UNorm8 to SNorm8.
    switch (srcFormat * kVertexFormatCount + dstFormat)
    {
        case kVertexFormatFloat * kVertexFormatCount + kVertexFormatFloat16:
            ConvertLoop<float, uint16_t>(src, srcStride, dst, dstStride, count, n, dstDimension, FloatToHalf(fillValue),
                                         [](float x) { return FloatToHalf(x); });
            return true;
        case kVertexFormatFloat * kVertexFormatCount + kVertexFormatUNorm8:
            ConvertLoop<float, uint8_t>(src, srcStride, dst, dstStride, count, n, dstDimension, FloatToUNorm8(fillValue),
                                        [](float x) { return FloatToUNorm8(x); });
            return true;
        case kVertexFormatFloat * kVertexFormatCount + kVertexFormatSNorm8:
            ConvertLoop<float, int8_t>(src, srcStride, dst, dstStride, count, n, dstDimension, FloatToSNorm8(fillValue),
                                       [](float x) { return FloatToSNorm8(x); });
            return true;
        case kVertexFormatFloat16 * kVertexFormatCount + kVertexFormatFloat:
            ConvertLoop<uint16_t, float>(src, srcStride, dst, dstStride, count, n, dstDimension, fillValue,
                                         [](uint16_t x) { return HalfToFloat(x); });
            return true;
        case kVertexFormatFloat16 * kVertexFormatCount + kVertexFormatUNorm8:
            ConvertLoop<uint16_t, uint8_t>(src, srcStride, dst, dstStride, count, n, dstDimension,
                                           FloatToUNorm8(fillValue), [](uint16_t x) { return FloatToUNorm8(HalfToFloat(x)); });
            return true;
        case kVertexFormatFloat16 * kVertexFormatCount + kVertexFormatSNorm8:
            ConvertLoop<uint16_t, int8_t>(src, srcStride, dst, dstStride, count, n, dstDimension,
                                          FloatToSNorm8(fillValue), [](uint16_t x) { return FloatToSNorm8(HalfToFloat(x)); });
            return true;
        case kVertexFormatUNorm8 * kVertexFormatCount + kVertexFormatFloat:
            ConvertLoop<uint8_t, float>(src, srcStride, dst, dstStride, count, n, dstDimension, fillValue,
                                        [](uint8_t x) { return static_cast<float>(x) / 255.0f; });
            return true;
        case kVertexFormatUNorm8 * kVertexFormatCount + kVertexFormatFloat16:
            ConvertLoop<uint8_t, uint16_t>(src, srcStride, dst, dstStride, count, n, dstDimension, FloatToHalf(fillValue),
                                           [&tables](uint8_t x) { return tables.unorm8ToHalf[x]; });
            return true;
        case kVertexFormatSNorm8 * kVertexFormatCount + kVertexFormatFloat:
            ConvertLoop<int8_t, float>(src, srcStride, dst, dstStride, count, n, dstDimension, fillValue,
                                       [](int8_t x) { return static_cast<float>(x) * (1.0f / 127.0f); });
            return true;
        case kVertexFormatSNorm8 * kVertexFormatCount + kVertexFormatFloat16:
            // The cast turns -1 into index 255, matching how the table was filled; a negative
            // index would read before the array.
            ConvertLoop<int8_t, uint16_t>(src, srcStride, dst, dstStride, count, n, dstDimension, FloatToHalf(fillValue),
                                          [&tables](int8_t x) { return tables.snorm8ToHalf[static_cast<uint8_t>(x)]; });
            return true;
        default: return false;
    }
}

// Copies the first copied bytes of each vertex unchanged and zeroes the rest up to total. The
// copied size must be a multiple of the unit size, since the division drops a remainder.
template <class Unit>
void CopyUnits(const uint8_t* src, uint32_t srcStride, uint8_t* dst, uint32_t dstStride, uint32_t count, uint32_t copied,
               uint32_t total)
{
    const uint32_t units = copied / sizeof(Unit);
    for (uint32_t v = 0; v < count; ++v, src += srcStride, dst += dstStride)
    {
        for (uint32_t u = 0; u < units; ++u)
        {
            Unit value;
            std::memcpy(&value, src + u * sizeof(Unit), sizeof(Unit));
            std::memcpy(dst + u * sizeof(Unit), &value, sizeof(Unit));
        }
        // Added components become zero bytes here, with no separate fill for the fourth one.
        if (total > copied)
            std::memset(dst + copied, 0, total - copied);
    }
}
} // namespace

// Both blocks must hold vertexCount vertices in their layouts; no size is checked here. They must
// not overlap, because one channel is written for every vertex before the next channel is read.
void ConvertVertexChannels(uint32_t vertexCount, ShaderChannelMask mask, const StreamInfo* sourceStreams,
                           const ChannelInfo* sourceChannels, const uint8_t* sourceData,
                           const StreamInfo* destinationStreams, const ChannelInfo* destinationChannels,
                           uint8_t* destinationData)
{
    if (sourceData == nullptr || destinationData == nullptr || vertexCount == 0)
        return;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if ((mask & ChannelBit(c)) == 0)
            continue;
        const ChannelInfo& in = sourceChannels[c];
        const ChannelInfo& out = destinationChannels[c];
        // A channel missing on either side is skipped, so its destination bytes stay as they were.
        // The stream test guards the array lookups below.
        if (!in.IsValid() || !out.IsValid() || in.stream >= kMaxVertexStreams || out.stream >= kMaxVertexStreams)
            continue;
        const StreamInfo& inStream = sourceStreams[in.stream];
        const StreamInfo& outStream = destinationStreams[out.stream];
        // Vertex i of a channel lies at stream offset + channel offset + i * stride. With a stream
        // offset of 0, a channel offset of 12 and a stride of 20, vertex 2 is at byte 52.
        const uint8_t* src = sourceData + inStream.offset + in.offset;
        uint8_t* dst = destinationData + outStream.offset + out.offset;
        const int inDimension = in.GetDimension();
        const int outDimension = out.GetDimension();
        // Equal formats need no decoding, so values keep their exact bits, and formats that
        // ConvertChannel has no case for can still be copied.
        if (in.format == out.format)
        {
            // Going from 2 to 3 Float components copies 8 of 12 bytes and zeroes 4; going from 3
            // to 2 copies 8 and drops the third component.
            const uint32_t copied = std::min(GetChannelSize(in), GetChannelSize(out));
            const uint32_t total = GetChannelSize(out);
            // Takes the widest unit that divides the copied size: 12 bytes go as three 32-bit
            // units, 6 bytes as three 16-bit units, 3 bytes singly.
            if (copied % 4 == 0)
                CopyUnits<uint32_t>(src, inStream.stride, dst, outStream.stride, vertexCount, copied, total);
            else if (copied % 2 == 0)
                CopyUnits<uint16_t>(src, inStream.stride, dst, outStream.stride, vertexCount, copied, total);
            else
                CopyUnits<uint8_t>(src, inStream.stride, dst, outStream.stride, vertexCount, copied, total);
            continue;
        }
        const int n = std::min(inDimension, outDimension);
        // The dimension test must come first, because ConvertLoop gathers components in a buffer
        // of four. After a failure the loop still goes on to the remaining channels.
        if (inDimension > 4 || outDimension > 4 ||
            !ConvertChannel(c, in.format, out.format, src, inStream.stride, dst, outStream.stride, vertexCount, n,
                            outDimension))
        {
            TEVRA_LOG_ERROR("Unsupported conversion of vertex data (format %d to %d, dimensions %d to %d)", in.format,
                            out.format, inDimension, outDimension);
        }
    }
}

void AdjustChannelFormatsForDevice(const VertexFormatSupport& support, const VertexData& data,
                                   ChannelFormat* outFormats, ShaderChannelMask& changedMask)
{
    // Filling the whole array first lets the loops below write only the entries that change.
    data.GetChannelFormats(outFormats);
    changedMask = 0;
    auto supported = [&support](uint8_t format, int dimension) {
        // A mask of 0x8 accepts only four components, as dimension 4 tests bit 3.
        return format < kVertexFormatCount && dimension >= 1 && dimension <= 4 &&
               (support.dimensionMasks[format] & (1u << (dimension - 1))) != 0;
    };
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if (!data.HasChannel(c))
            continue;
        const ChannelInfo& info = data.GetChannel(c);
        uint8_t format = info.format;
        int dimension = info.GetDimension();
        if (format == kVertexFormatFloat)
            continue;
        // Each round first tries one more component in the same format, then a wider format with
        // the original count. Three UNorm8 components under a mask of 0x8 become four; if UNorm8
        // is not fetchable at all, Float16 is tried and then Float. The 32-bit integers have no
        // wider format, so they stay as they are.
        while (!supported(format, dimension))
        {
            if (dimension <= 3 && supported(format, dimension + 1))
            {
                ++dimension;
                break;
            }
            if (format == kVertexFormatUInt8)
                format = kVertexFormatUInt16;
            else if (format == kVertexFormatSInt8)
                format = kVertexFormatSInt16;
            else if (format == kVertexFormatUInt16)
                format = kVertexFormatUInt32;
            else if (format == kVertexFormatSInt16)
                format = kVertexFormatSInt32;
            else if (format == kVertexFormatUNorm8 || format == kVertexFormatSNorm8)
                format = kVertexFormatFloat16;
            else if (format == kVertexFormatUInt32 || format == kVertexFormatSInt32)
                break;
            else
            {
                // Float is always fetchable; the widened count travels in the high bits.
                format = kVertexFormatFloat;
                // A dimension byte of 0x24 gives 2 components here; a high half of 0 keeps the
                // current count.
                if ((info.dimension >> 4) != 0)
                    dimension = info.dimension >> 4;
                // Leaves without asking the support table about Float; if the table refused Float,
                // the loop would not end.
                break;
            }
        }
        if (format != info.format || dimension != info.GetDimension())
        {
            outFormats[c] = ChannelFormat{format, static_cast<uint8_t>(dimension)};
            changedMask |= ChannelBit(c);
        }
    }
    // The presence of blend indices marks the data as skinned. This pass runs last, so it
    // overrides what the loop above chose for the first three channels.
    if (data.HasChannel(kShaderChannelBlendIndices) && !support.skinnedNonFloatChannels)
    {
        // Component counts for positions, normals and tangents, indexed by channel number, so
        // those must stay channels 0 to 2.
        static constexpr int kDimensions[3] = {3, 3, 4};
        for (int c = 0; c < 3; ++c)
        {
            if (!data.HasChannel(c))
                continue;
            // Compares with the chosen format, not the stored one, and the count matters too: a
            // Float normal of 4 components is also changed, to 3.
            if (outFormats[c].format != kVertexFormatFloat || outFormats[c].dimension != kDimensions[c])
            {
                outFormats[c] = ChannelFormat{kVertexFormatFloat, static_cast<uint8_t>(kDimensions[c])};
                changedMask |= ChannelBit(c);
            }
        }
    }
}
