/*
 * Holds the constant tables that describe pixel formats to the other blit code, and the lookups
 * into them. One lookup gives a packed record of channel widths, shifts and masks; another gives a
 * dense index for choosing a converter. The two numberings are independent, so an index from one
 * must not be used with the other. The tables are built from constant expressions, which leaves
 * nothing to initialise before the first lookup. The end of the file wraps plain row routines in
 * the callable form that row operations share.
 */
#include "External/VindraskSDK/BlitOperations/BlitPixelFormats.h"

namespace
{
struct Channel
{
    uint32_t bits, shift, mask;
};
// An absent channel has zero width and an empty mask.
constexpr Channel kNone{0, 0, 0};

constexpr PixelFormatDesc MakeDesc(uint32_t kind, uint32_t bytes, Channel a, Channel r, Channel g, Channel b)
{
    // Packs the counts and shifts into the fields that the descriptor's getters read back. R8 has
    // kind 1, 1 byte and 8 red bits, so word 0 is 1 | 1 << 3 | 8 << 18 = 0x200009. The luminance
    // fields and mask stay 0 in all records. Each count or shift has five bits, so a value above
    // 31 would run into the next field.
    return PixelFormatDesc{kind | (bytes << 3) | (a.bits << 13) | (r.bits << 18) | (g.bits << 23),
                           b.bits | (a.shift << 10) | (r.shift << 15) | (g.shift << 20) | (b.shift << 25),
                           0,
                           a.mask,
                           r.mask,
                           g.mask,
                           b.mask};
}
constexpr Channel U(uint32_t bits, uint32_t shift)
{
    // U(5, 11) gives (32 - 1) << 11 = 0xF800. A width of 32 is handled apart because shifting a
    // 32-bit value by 32 is undefined; 0 - 1 wraps to all ones instead.
    return Channel{bits, shift, ((bits >= 32 ? 0u : (1u << bits)) - 1u) << shift};
}
// A float or half element at an index of the pixel.
constexpr Channel E(uint32_t index)
{
    return Channel{1, index, 1u << index};
}

constexpr uint32_t kU = kPixelFormatUNorm, kF = kPixelFormatFloat, kH = kPixelFormatHalf, kS = kPixelFormatSpecial;

// The records, Alpha8 first: it is also the record of every format without one.
constexpr PixelFormatDesc kDescs[] = {
    MakeDesc(kU, 1, U(8, 0), kNone, kNone, kNone),         // Alpha8
    MakeDesc(kU, 1, kNone, U(8, 0), kNone, kNone),         // R8
    MakeDesc(kS, 2, kNone, kNone, kNone, kNone),           // YUY2
    MakeDesc(kU, 2, kNone, U(8, 0), U(8, 8), kNone),       // RG16
    MakeDesc(kU, 2, kNone, U(5, 11), U(6, 5), U(5, 0)),    // RGB565
    MakeDesc(kU, 2, U(1, 15), U(5, 10), U(5, 5), U(5, 0)), // ARGB1555
    MakeDesc(kU, 2, U(4, 0), U(4, 12), U(4, 8), U(4, 4)),  // RGBA4444
    MakeDesc(kU, 2, U(4, 12), U(4, 8), U(4, 4), U(4, 0)),  // ARGB4444
    MakeDesc(kU, 3, kNone, U(8, 0), U(8, 8), U(8, 16)),    // RGB24
    MakeDesc(kU, 3, kNone, U(8, 16), U(8, 8), U(8, 0)),    // BGR24
    MakeDesc(kU, 4, U(8, 24), U(8, 0), U(8, 8), U(8, 16)), // RGBA32
    MakeDesc(kU, 4, U(8, 0), U(8, 24), U(8, 16), U(8, 8)), // ABGR32
    MakeDesc(kU, 4, U(8, 0), U(8, 8), U(8, 16), U(8, 24)), // ARGB32
    MakeDesc(kU, 4, U(8, 24), U(8, 16), U(8, 8), U(8, 0)), // BGRA32
    MakeDesc(kH, 2, kNone, E(0), kNone, kNone),            // RHalf
    MakeDesc(kH, 4, kNone, E(0), E(1), kNone),             // RGHalf
    MakeDesc(kH, 8, E(3), E(0), E(1), E(2)),               // RGBAHalf
    MakeDesc(kF, 4, kNone, E(0), kNone, kNone),            // RFloat
    MakeDesc(kF, 8, kNone, E(0), E(1), kNone),             // RGFloat
    MakeDesc(kF, 12, kNone, E(0), E(1), E(2)),             // RGBFloat
    MakeDesc(kF, 16, E(3), E(0), E(1), E(2)),              // RGBAFloat
    MakeDesc(kF, 16, E(0), E(1), E(2), E(3)),              // ARGBFloat
    MakeDesc(kS, 4, kNone, U(9, 0), U(9, 9), U(9, 18)),    // RGB9e5Float
    MakeDesc(kU, 2, kNone, U(16, 0), kNone, kNone),        // R16
};

// Maps a format to its position in kDescs. The numbers follow the order of the records, so
// inserting or moving a record means renumbering the cases here.
int DescIndex(uint32_t format)
{
    switch (format)
    {
    case kTexFormatR8: return 1;
    case kTexFormatYUY2: return 2;
    case kTexFormatRG16: return 3;
    case kTexFormatRGB565: return 4;
    case kTexFormatARGB1555: return 5;
    case kTexFormatRGBA4444: return 6;
    case kTexFormatARGB4444: return 7;
    case kTexFormatRGB24: return 8;
    case kTexFormatBGR24: return 9;
    case kTexFormatRGBA32: return 10;
    case kTexFormatABGR32: return 11;
    case kTexFormatARGB32: return 12;
    case kTexFormatBGRA32: return 13;
    case kTexFormatRHalf: return 14;
    case kTexFormatRGHalf: return 15;
    case kTexFormatRGBAHalf: return 16;
    case kTexFormatRFloat: return 17;
    case kTexFormatRGFloat: return 18;
    case kTexFormatRGBFloat: return 19;
    case kTexFormatRGBAFloat: return 20;
    case kTexFormatARGBFloat: return 21;
    case kTexFormatRGB9e5Float: return 22;
    case kTexFormatR16: return 23;
    default: return 0;
    }
}

// Converter index + 1 by format, 0 for none: one table for 1 to 71, one for 1000 to 1002.
struct IndexTables
{
    // Storing index + 1 lets zero-initialised slots mean that a format has no converters.
    uint8_t low[72];
    uint8_t internal[3];
};
} // namespace

// The position in this array is the converter index, so reordering it renumbers the converters.
// The extern declaration in the header gives the array external linkage, which constexpr alone
// would not.
constexpr std::array<TextureFormat, kConverterFormatCount> kConverterFormats = {
    kTexFormatARGB32,   kTexFormatLuminance8, kTexFormatAlpha8,   kTexFormatRGB565,    kTexFormatRGB24,
    kTexFormatARGB1555, kTexFormatARGB4444,   kTexFormatBGR24,    kTexFormatABGR32,    kTexFormatRGBA4444,
    kTexFormatBGRA32,   kTexFormatRGBA32,     kTexFormatR8,       kTexFormatRG16,      kTexFormatR16,
    kTexFormatRFloat,   kTexFormatRGFloat,    kTexFormatRGBFloat, kTexFormatRGBAFloat, kTexFormatARGBFloat,
    kTexFormatRHalf,    kTexFormatRGHalf,     kTexFormatRGBAHalf, kTexFormatRGB9e5Float};

namespace
{
constexpr IndexTables BuildIndexTables()
{
    IndexTables tables{};
    for (int i = 0; i < kConverterFormatCount; ++i)
    {
        // ARGB32 is entry 0 and is stored as 1, which the lookup turns back into 0. Because this
        // runs in a constant expression, a format outside both tables would stop compilation
        // rather than write out of bounds.
        const uint32_t f = kConverterFormats[i];
        if (f >= 1000)
            tables.internal[f - 1000] = static_cast<uint8_t>(i + 1);
        else
            tables.low[f] = static_cast<uint8_t>(i + 1);
    }
    return tables;
}
constexpr IndexTables kIndexTables = BuildIndexTables();
} // namespace

const PixelFormatDesc* GetPixelFormatDesc(TextureFormat format)
{
    return &kDescs[DescIndex(format)];
}

bool IsBlitFloatFormat(TextureFormat format)
{
    // The formats are listed instead of testing the descriptor's kind, because RGB9e5Float is
    // recorded as special, the same kind as YUY2.
    switch (format)
    {
    case kTexFormatRHalf:
    case kTexFormatRGHalf:
    case kTexFormatRGBAHalf:
    case kTexFormatRFloat:
    case kTexFormatRGFloat:
    case kTexFormatRGBAFloat:
    case kTexFormatARGBFloat:
    case kTexFormatRGBFloat:
    case kTexFormatRGB9e5Float: return true;
    default: return false;
    }
}

int GetConverterFormatIndex(TextureFormat format)
{
    // As an unsigned value, a negative format becomes very large and fails both range checks,
    // ending at -1.
    const uint32_t f = format;
    // An unused slot holds 0, so the subtraction yields -1 here too.
    if (f >= 1 && f <= 71)
        return kIndexTables.low[f] - 1;
    if (f >= 1000 && f <= 1002)
        return kIndexTables.internal[f - 1000] - 1;
    return -1;
}

namespace
{
constexpr uint8_t LuminancePart(int i, float weight)
{
    // The cast truncates, so the parts can add up to less than the input: 255 gives 76, 149 and
    // 29.
    return static_cast<uint8_t>(static_cast<float>(i) * weight);
}
constexpr std::array<LuminanceEntry, 256> BuildLuminanceTable()
{
    std::array<LuminanceEntry, 256> table{};
    for (int i = 0; i < 256; ++i)
        table[i] = LuminanceEntry{LuminancePart(i, 0.299f), LuminancePart(i, 0.587f), LuminancePart(i, 0.114f)};
    return table;
}
} // namespace

constexpr std::array<LuminanceEntry, 256> kLuminanceTable = BuildLuminanceTable();
static_assert(kLuminanceTable[255].red + kLuminanceTable[255].green + kLuminanceTable[255].blue == 254,
              "white has luminance 254");

void InvokeDirect(const BlitSpan& span, const void* context)
{
    // The context must be a routine pointer stored by MakeDirectFunction, since it is called
    // without a check. Keeping a function pointer in a void pointer depends on platform support,
    // which C++ does not guarantee.
    reinterpret_cast<BlitRowRoutine>(const_cast<void*>(context))(span);
}

// The routine must not be null: IsNull looks at the entry alone, and that is always set here.
BlitFunction MakeDirectFunction(BlitRowRoutine routine)
{
    BlitFunction f;
    f.entry = &InvokeDirect;
    f.context = reinterpret_cast<const void*>(routine);
    return f;
}
