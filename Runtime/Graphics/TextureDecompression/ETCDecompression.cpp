// ETC1 and ETC2 colour (individual, differential, T, H and planar modes, with or without
// punch-through alpha) and 8-bit EAC blocks. Blocks are 4 x 4 texels in a row-major grid; each
// 8-byte half of a block is one big-endian 64-bit word, and the per-texel indices run down the
// columns. The driver decodes a block into a scratch of 4 x 4 texels and copies out the part
// that lies inside the destination.
#include "Runtime/Graphics/TextureDecompression/ETCDecompression.h"
#include <algorithm>
#include <cstring>

namespace
{
// ETC intensity modifiers {a, b}; an index selects +a, +b, -a, -b.
const int kETCModifiers[8][2] = {{2, 8}, {5, 17}, {9, 29}, {13, 42}, {18, 60}, {24, 80}, {33, 106}, {47, 183}};
// T and H mode distances.
const int kETCDistances[8] = {3, 6, 11, 16, 23, 32, 41, 64};
// A block picks one row with four bits and each texel picks a column with three. Columns 0 to 3
// lower the base value; column i + 4 holds the negated column i minus one, so -15 in column 3
// pairs with 14 in column 7.
const int kEACModifiers[16][8] = {
    {-3, -6, -9, -15, 2, 5, 8, 14}, {-3, -7, -10, -13, 2, 6, 9, 12}, {-2, -5, -8, -13, 1, 4, 7, 12},
    {-2, -4, -6, -13, 1, 3, 5, 12}, {-3, -6, -8, -12, 2, 5, 7, 11}, {-3, -7, -9, -11, 2, 6, 8, 10},
    {-4, -7, -8, -11, 3, 6, 7, 10}, {-3, -5, -8, -11, 2, 4, 7, 10}, {-2, -6, -8, -10, 1, 5, 7, 9},
    {-2, -5, -8, -10, 1, 4, 7, 9},  {-2, -4, -8, -10, 1, 3, 7, 9},  {-2, -5, -7, -10, 1, 4, 6, 9},
    {-3, -4, -7, -10, 2, 3, 6, 9},  {-1, -2, -3, -10, 0, 1, 2, 9},  {-4, -6, -8, -9, 3, 5, 7, 8},
    {-3, -5, -7, -9, 2, 4, 6, 8}};

// Base plus modifier can leave the byte range: 250 + 183 = 433 must become 255, while a bare cast
// would wrap it to 177.
inline uint8_t Clamp255(int value)
{
    return static_cast<uint8_t>(value < 0 ? 0 : (value > 255 ? 255 : value));
}
// Bit positions count from the least significant end of the word, so bit 63 is the top bit of the
// block half's first byte. The count must stay below 64, because a 64-bit shift by 64 is
// undefined.
inline int Bits(uint64_t word, int low, int count)
{
    return static_cast<int>((word >> low) & ((uint64_t(1) << count) - 1));
}
// Repeating the high bits in the low ones maps the full range onto 0..255 exactly: 15 gives 255
// and 10 (0xA) gives 0xAA. A plain shift would leave white at 240.
inline int Extend4(int v)
{
    return (v << 4) | v;
}
// The top three bits fill the gap: 16 becomes 128 | 4 = 132 and 31 becomes 255. The input must
// already be within 0..31.
inline int Extend5(int v)
{
    return (v << 3) | (v >> 2);
}
inline int Extend6(int v)
{
    return (v << 2) | (v >> 4);
}
inline int Extend7(int v)
{
    return (v << 1) | (v >> 6);
}
// Three-bit two's complement: 0..3 stay as they are and 4..7 become -4..-1.
inline int SignExtend3(int v)
{
    return v >= 4 ? v - 8 : v;
}

// Assembling the word byte by byte gives the same value on any host byte order and needs no
// alignment of the source.
inline uint64_t ReadBigEndian64(const uint8_t* bytes)
{
    uint64_t word = 0;
    for (int i = 0; i < 8; ++i)
        word = (word << 8) | bytes[i];
    return word;
}

// Channels are ints because base colours plus or minus a distance may fall below 0 or pass 255;
// SetTexel clamps them at the end.
struct RGB
{
    int r, g, b;
};

// An ETC2 colour block (a big-endian 64-bit word) into texels row by row; with punchThrough the
// block is read as ETC2_RGBA1 colour, whose transparent texels come out as (0, 0, 0, 0).
void DecodeETC2ColorBlock(uint64_t word, bool punchThrough, uint8_t texels[16][4]);
// An 8-bit EAC block: one value per texel, row by row.
void DecodeEACBlock(uint64_t word, uint8_t values[16]);

// Colour is clamped here, but alpha is just cast, so callers must pass it in range; the decoders
// pass 0 or 255.
void SetTexel(uint8_t texel[4], int r, int g, int b, int a)
{
    texel[0] = Clamp255(r);
    texel[1] = Clamp255(g);
    texel[2] = Clamp255(b);
    texel[3] = static_cast<uint8_t>(a);
}

// The two-index selector of texel (x, y): most significant bit from the upper half-word.
inline int TexelIndex(uint32_t indices, int x, int y)
{
    // Indices run down the columns: texel (2, 1) is number 9, so its high bit is bit 25 and its
    // low bit is bit 9.
    const int i = x * 4 + y;
    return static_cast<int>(((indices >> (i + 16)) & 1) << 1 | ((indices >> i) & 1));
}

// Paints the two halves of a block, each from its own base colour and modifier table. The caller
// has already extended the base colours to 8 bits.
void DecodeSubBlocks(uint64_t word, RGB first, RGB second, bool transparentIndices, uint8_t texels[16][4])
{
    // A set flip bit splits the block into an upper and a lower 4 x 2 half, a clear one into a
    // left and a right 2 x 4 half.
    const bool flip = (word >> 32) & 1;
    const int tables[2] = {Bits(word, 37, 3), Bits(word, 34, 3)};
    const uint32_t indices = static_cast<uint32_t>(word);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            const int sub = flip ? (y >= 2) : (x >= 2);
            const RGB base = sub ? second : first;
            const int index = TexelIndex(indices, x, y);
            uint8_t* texel = texels[y * 4 + x];
            // This test comes before the modifier lookup, since index 2 would otherwise select -a
            // and yield an opaque texel.
            if (transparentIndices && index == 2)
            {
                SetTexel(texel, 0, 0, 0, 0);
                continue;
            }
            // The low index bit picks the small or large modifier and the high bit negates it:
            // table 0 with index 3 gives -8.
            int modifier = kETCModifiers[tables[sub]][index & 1];
            if (index & 2)
                modifier = -modifier;
            // In a block with transparent texels index 0 means the base colour unchanged, so its
            // +a is dropped; indices 1 and 3 still give +b and -b.
            if (transparentIndices && index == 0)
                modifier = 0;
            SetTexel(texel, base.r + modifier, base.g + modifier, base.b + modifier, 255);
        }
}

// Shared by the T and H modes, where each index names one of four ready colours for the whole
// block. With transparentIndices set, paint[2] is never used.
void DecodePaintColors(uint64_t word, const RGB paint[4], bool transparentIndices, uint8_t texels[16][4])
{
    const uint32_t indices = static_cast<uint32_t>(word);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            const int index = TexelIndex(indices, x, y);
            uint8_t* texel = texels[y * 4 + x];
            if (transparentIndices && index == 2)
                SetTexel(texel, 0, 0, 0, 0);
            else
                SetTexel(texel, paint[index].r, paint[index].g, paint[index].b, 255);
        }
}

// One colour stands alone and the other comes in three shades along the distance. The first red
// value is split around bit 58, which belongs to the bits that make the red sum overflow and so
// signal this mode.
void DecodeTMode(uint64_t word, bool transparentIndices, uint8_t texels[16][4])
{
    const RGB c1 = {Extend4(Bits(word, 59, 2) << 2 | Bits(word, 56, 2)), Extend4(Bits(word, 52, 4)),
                    Extend4(Bits(word, 48, 4))};
    const RGB c2 = {Extend4(Bits(word, 44, 4)), Extend4(Bits(word, 40, 4)), Extend4(Bits(word, 36, 4))};
    // Bit 33 is skipped because it is the differential or opaque flag. Bits 35-34 = 10 and bit 32
    // = 1 give index 5, a distance of 32.
    const int d = kETCDistances[Bits(word, 34, 2) << 1 | Bits(word, 32, 1)];
    const RGB paint[4] = {c1, {c2.r + d, c2.g + d, c2.b + d}, c2, {c2.r - d, c2.g - d, c2.b - d}};
    DecodePaintColors(word, paint, transparentIndices, texels);
}

// Two colours, each brightened and darkened by the same distance, make the four paints. The fields
// are scattered to leave room for the bits that keep the red sum in range and push the green one
// out.
void DecodeHMode(uint64_t word, bool transparentIndices, uint8_t texels[16][4])
{
    const int r1 = Bits(word, 59, 4);
    const int g1 = Bits(word, 56, 3) << 1 | Bits(word, 52, 1);
    const int b1 = Bits(word, 51, 1) << 3 | Bits(word, 47, 3);
    const int r2 = Bits(word, 43, 4);
    const int g2 = Bits(word, 39, 4);
    const int b2 = Bits(word, 35, 4);
    // The block stores two bits of the distance index; the lowest follows from the order of the
    // two colours, compared as 12-bit numbers. With bit 34 set, bit 32 clear and 0x8C4 against
    // 0x8C3 the order is 1, giving index 5 and distance 32.
    const int order = ((r1 << 8) | (g1 << 4) | b1) >= ((r2 << 8) | (g2 << 4) | b2) ? 1 : 0;
    const int d = kETCDistances[Bits(word, 34, 1) << 2 | Bits(word, 32, 1) << 1 | order];
    const RGB c1 = {Extend4(r1), Extend4(g1), Extend4(b1)};
    const RGB c2 = {Extend4(r2), Extend4(g2), Extend4(b2)};
    const RGB paint[4] = {{c1.r + d, c1.g + d, c1.b + d},
                          {c1.r - d, c1.g - d, c1.b - d},
                          {c2.r + d, c2.g + d, c2.b + d},
                          {c2.r - d, c2.g - d, c2.b - d}};
    DecodePaintColors(word, paint, transparentIndices, texels);
}

// Fits a colour gradient through o at texel (0, 0), h at x = 4 and v at y = 4; the last two points
// lie just outside the block. The low half-word holds colour bits here, so there are no texel
// indices and each texel is opaque.
void DecodePlanarMode(uint64_t word, uint8_t texels[16][4])
{
    const RGB o = {Extend6(Bits(word, 57, 6)), Extend7(Bits(word, 56, 1) << 6 | Bits(word, 49, 6)),
                   Extend6(Bits(word, 48, 1) << 5 | Bits(word, 43, 2) << 3 | Bits(word, 39, 3))};
    const RGB h = {Extend6(Bits(word, 34, 5) << 1 | Bits(word, 32, 1)), Extend7(Bits(word, 25, 7)),
                   Extend6(Bits(word, 19, 6))};
    const RGB v = {Extend6(Bits(word, 13, 6)), Extend7(Bits(word, 6, 7)), Extend6(Bits(word, 0, 6))};
    // Adding 2 before the shift rounds to nearest. With o 0, h 255 and v 0, column 3 gets (765 +
    // 2) >> 2 = 191. With o 255 and h and v 0, texel (3, 3) comes out negative and relies on the
    // clamp in SetTexel.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            SetTexel(texels[y * 4 + x], (x * (h.r - o.r) + y * (v.r - o.r) + 4 * o.r + 2) >> 2,
                     (x * (h.g - o.g) + y * (v.g - o.g) + 4 * o.g + 2) >> 2,
                     (x * (h.b - o.b) + y * (v.b - o.b) + 4 * o.b + 2) >> 2, 255);
}

// Pixel packings of the driver.
struct PackRGBA32
{
    typedef uint32_t Pixel;
    // Copying the bytes, rather than shifting them together, keeps red first in memory on any host
    // byte order.
    static Pixel Pack(const uint8_t t[4])
    {
        Pixel p;
        std::memcpy(&p, t, 4);
        return p;
    }
};
struct PackRGBA32Opaque
{
    typedef uint32_t Pixel;
    static Pixel Pack(const uint8_t t[4])
    {
        const uint8_t bytes[4] = {t[0], t[1], t[2], 255};
        Pixel p;
        std::memcpy(&p, bytes, 4);
        return p;
    }
};
// Low bits are cut off without rounding, so 7 becomes 0 and 255 becomes 31 in red. The result is a
// 16-bit number in the host's byte order.
struct PackRGB565
{
    typedef uint16_t Pixel;
    static Pixel Pack(const uint8_t t[4])
    {
        return static_cast<Pixel>((t[0] >> 3) << 11 | (t[1] >> 2) << 5 | (t[2] >> 3));
    }
};
struct PackRGBA4444
{
    typedef uint16_t Pixel;
    static Pixel Pack(const uint8_t t[4])
    {
        return static_cast<Pixel>((t[0] >> 4) << 12 | (t[1] >> 4) << 8 | (t[2] >> 4) << 4 | (t[3] >> 4));
    }
};
// EAC red (and green) over (0, 0, 0, 255); RG16 keeps the two bytes alone.
struct PackRed
{
    typedef uint32_t Pixel;
    static Pixel Pack(const uint8_t t[4])
    {
        const uint8_t bytes[4] = {t[0], 0, 0, 255};
        return PackRGBA32::Pack(bytes);
    }
};
struct PackRedGreen
{
    typedef uint32_t Pixel;
    static Pixel Pack(const uint8_t t[4])
    {
        const uint8_t bytes[4] = {t[0], t[1], 0, 255};
        return PackRGBA32::Pack(bytes);
    }
};
struct PackRG16
{
    typedef uint16_t Pixel;
    static Pixel Pack(const uint8_t t[4])
    {
        Pixel p;
        std::memcpy(&p, t, 2);
        return p;
    }
};

// Block decoders: the block's bytes into the scratch.
void DecodeColorBlock(const uint8_t* block, uint8_t texels[16][4])
{
    DecodeETC2ColorBlock(ReadBigEndian64(block), false, texels);
}
void DecodePunchThroughBlock(const uint8_t* block, uint8_t texels[16][4])
{
    DecodeETC2ColorBlock(ReadBigEndian64(block), true, texels);
}
// The alpha half comes first in the block, but alpha must be stored last: the colour decoder
// writes 255 into the alpha of each texel and would overwrite it.
void DecodeColorAlphaBlock(const uint8_t* block, uint8_t texels[16][4])
{
    uint8_t alpha[16];
    DecodeEACBlock(ReadBigEndian64(block), alpha);
    DecodeETC2ColorBlock(ReadBigEndian64(block + 8), false, texels);
    for (int i = 0; i < 16; ++i)
        texels[i][3] = alpha[i];
}
// Channels 1 to 3 of the scratch are left untouched, so a packing used with this decoder must not
// depend on them.
void DecodeRedBlock(const uint8_t* block, uint8_t texels[16][4])
{
    uint8_t red[16];
    DecodeEACBlock(ReadBigEndian64(block), red);
    for (int i = 0; i < 16; ++i)
        texels[i][0] = red[i];
}
void DecodeRedGreenBlock(const uint8_t* block, uint8_t texels[16][4])
{
    uint8_t red[16];
    uint8_t green[16];
    DecodeEACBlock(ReadBigEndian64(block), red);
    DecodeEACBlock(ReadBigEndian64(block + 8), green);
    for (int i = 0; i < 16; ++i)
    {
        texels[i][0] = red[i];
        texels[i][1] = green[i];
    }
}

typedef void (*BlockDecoder)(const uint8_t* block, uint8_t texels[16][4]);

// Every block of the image that reaches into the destination is decoded and its part inside
// the destination copied; whole blocks copy without the edge checks.
template <typename Packing>
void DecodeBlocks(int width, int height, const uint8_t* source, int blockBytes, BlockDecoder decode,
                  int destinationWidth, int destinationHeight, uint8_t* destination)
{
    typedef typename Packing::Pixel Pixel;
    // Rounds up, so a width of 5 takes two blocks. This count is also the source's row stride and
    // must come from the image width even when the destination is narrower.
    const int blocksX = (width + 3) / 4;
    const int blocksY = (height + 3) / 4;
    const size_t rowPitch = static_cast<size_t>(destinationWidth) * sizeof(Pixel);
    uint8_t texels[16][4] = {};
    // The loops end at the block grid or the destination edge, whichever comes first. Destination
    // pixels beyond the grid are left as they were.
    for (int by = 0; by < blocksY && by * 4 < destinationHeight; ++by)
    {
        // With a destination 6 pixels high, the second block row copies min(4, 6 - 4) = 2 lines.
        const int outHeight = std::min(4, destinationHeight - by * 4);
        for (int bx = 0; bx < blocksX && bx * 4 < destinationWidth; ++bx)
        {
            const int outWidth = std::min(4, destinationWidth - bx * 4);
            // Block (2, 1) in a grid 5 blocks wide is number 7, at byte 56 for 8-byte blocks.
            // Widening to size_t first keeps large images from overflowing int.
            decode(source + (static_cast<size_t>(by) * blocksX + bx) * blockBytes, texels);
            uint8_t* blockOrigin = destination + static_cast<size_t>(by) * 4 * rowPitch + static_cast<size_t>(bx) * 4 * sizeof(Pixel);
            if (outWidth == 4 && outHeight == 4)
            {
                for (int j = 0; j < 4; ++j)
                {
                    const Pixel row[4] = {Packing::Pack(texels[j * 4]), Packing::Pack(texels[j * 4 + 1]),
                                          Packing::Pack(texels[j * 4 + 2]), Packing::Pack(texels[j * 4 + 3])};
                    // The copy through memcpy lets the destination have any alignment.
                    std::memcpy(blockOrigin + j * rowPitch, row, sizeof(row));
                }
                continue;
            }
            for (int j = 0; j < outHeight; ++j)
                for (int i = 0; i < outWidth; ++i)
                {
                    const Pixel pixel = Packing::Pack(texels[j * 4 + i]);
                    std::memcpy(blockOrigin + j * rowPitch + i * sizeof(Pixel), &pixel, sizeof(Pixel));
                }
        }
    }
}

// EAC_R into R8: one byte per pixel.
void DecodeRedBytes(int width, int height, const uint8_t* source, int destinationWidth, int destinationHeight,
                    uint8_t* destination)
{
    // EAC values already are R8 pixels, so this path skips the texel scratch and the packing step
    // and copies runs of up to four bytes per line.
    const int blocksX = (width + 3) / 4;
    const int blocksY = (height + 3) / 4;
    uint8_t red[16];
    for (int by = 0; by < blocksY && by * 4 < destinationHeight; ++by)
    {
        const int outHeight = std::min(4, destinationHeight - by * 4);
        for (int bx = 0; bx < blocksX && bx * 4 < destinationWidth; ++bx)
        {
            const int outWidth = std::min(4, destinationWidth - bx * 4);
            DecodeEACBlock(ReadBigEndian64(source + (static_cast<size_t>(by) * blocksX + bx) * 8), red);
            for (int j = 0; j < outHeight; ++j)
                std::memcpy(destination + (static_cast<size_t>(by) * 4 + j) * destinationWidth + bx * 4, red + j * 4,
                            outWidth);
        }
    }
}

void DecodeETC2ColorBlock(uint64_t word, bool punchThrough, uint8_t texels[16][4])
{
    // Bit 33 has two meanings: differential mode for plain colour, and a fully opaque block for
    // punch-through, which has no individual mode.
    const bool differential = (word >> 33) & 1;
    if (!punchThrough && !differential)
    {
        // Individual mode stores two 4-bit colours side by side: the high nibble of each of the
        // first three bytes belongs to the first colour, the low nibble to the second.
        const RGB first = {Extend4(Bits(word, 60, 4)), Extend4(Bits(word, 52, 4)), Extend4(Bits(word, 44, 4))};
        const RGB second = {Extend4(Bits(word, 56, 4)), Extend4(Bits(word, 48, 4)), Extend4(Bits(word, 40, 4))};
        DecodeSubBlocks(word, first, second, false, texels);
        return;
    }
    // With punch-through the bit reads as "opaque"; a clear bit makes index 2 transparent.
    const bool transparentIndices = punchThrough && !differential;
    // The second colour is a 5-bit base plus a signed 3-bit delta. A sum outside 0..31 is no
    // colour but a mode signal: red 30 with delta 3 gives 33 and selects T mode.
    const int r = Bits(word, 59, 5), g = Bits(word, 51, 5), b = Bits(word, 43, 5);
    const int r2 = r + SignExtend3(Bits(word, 56, 3));
    const int g2 = g + SignExtend3(Bits(word, 48, 3));
    const int b2 = b + SignExtend3(Bits(word, 40, 3));
    // The order of the tests matters. In a T block the green and blue fields hold other data, so
    // their sums mean nothing once red has overflowed; the same goes for blue in an H block.
    if (r2 < 0 || r2 > 31)
        DecodeTMode(word, transparentIndices, texels);
    else if (g2 < 0 || g2 > 31)
        DecodeHMode(word, transparentIndices, texels);
    else if (b2 < 0 || b2 > 31)
        DecodePlanarMode(word, texels);
    else
        DecodeSubBlocks(word, {Extend5(r), Extend5(g), Extend5(b)}, {Extend5(r2), Extend5(g2), Extend5(b2)},
                        transparentIndices, texels);
}

void DecodeEACBlock(uint64_t word, uint8_t values[16])
{
    const int base = Bits(word, 56, 8);
    const int multiplier = Bits(word, 52, 4);
    const int* modifiers = kEACModifiers[Bits(word, 48, 4)];
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
        {
            const int i = x * 4 + y;
            // Indices are packed from the top down, column by column: texel 0 uses bits 47-45 and
            // texel 15 bits 2-0. Base 128, multiplier 4, row 0 and index 3 give 128 - 60 = 68; a
            // zero multiplier makes the block flat.
            values[y * 4 + x] = Clamp255(base + multiplier * modifiers[Bits(word, 45 - 3 * i, 3)]);
        }
}

} // namespace

// The source format fixes the block size and decoder, and the target format picks the packing.
bool DecompressETCFamily(TextureFormat sourceFormat, TextureFormat targetFormat, int width, int height,
                         const uint8_t* source, int destinationWidth, int destinationHeight, uint8_t* destination)
{
    const int w = width, h = height, dw = destinationWidth, dh = destinationHeight;
    switch (sourceFormat)
    {
        // Both formats share a decoder because valid ETC1 differential blocks keep their sums in
        // 0..31 and so never reach the T, H or planar modes.
        case kTexFormatETC_RGB4:
        case kTexFormatETC2_RGB:
            if (targetFormat == kTexFormatRGB565)
                DecodeBlocks<PackRGB565>(w, h, source, 8, DecodeColorBlock, dw, dh, destination);
            else if (targetFormat == kTexFormatRGBA32)
                DecodeBlocks<PackRGBA32Opaque>(w, h, source, 8, DecodeColorBlock, dw, dh, destination);
            return true;
        case kTexFormatETC2_RGBA1:
        case kTexFormatETC2_RGBA8:
        {
            // Block size and decoder must change together, since the colour-alpha decoder reads 16
            // bytes and the punch-through one 8.
            const int blockBytes = sourceFormat == kTexFormatETC2_RGBA1 ? 8 : 16;
            const BlockDecoder decode =
                sourceFormat == kTexFormatETC2_RGBA1 ? DecodePunchThroughBlock : DecodeColorAlphaBlock;
            if (targetFormat == kTexFormatRGBA4444)
                DecodeBlocks<PackRGBA4444>(w, h, source, blockBytes, decode, dw, dh, destination);
            else if (targetFormat == kTexFormatRGBA32)
                DecodeBlocks<PackRGBA32>(w, h, source, blockBytes, decode, dw, dh, destination);
            return true;
        }
        // Targets other than R8 are written as four bytes per pixel, so the destination must have
        // room for that.
        case kTexFormatEAC_R:
            if (targetFormat == kTexFormatR8)
                DecodeRedBytes(w, h, source, dw, dh, destination);
            else
                DecodeBlocks<PackRed>(w, h, source, 8, DecodeRedBlock, dw, dh, destination);
            return true;
        case kTexFormatEAC_RG:
            if (targetFormat == kTexFormatRG16)
                DecodeBlocks<PackRG16>(w, h, source, 16, DecodeRedGreenBlock, dw, dh, destination);
            else
                DecodeBlocks<PackRedGreen>(w, h, source, 16, DecodeRedGreenBlock, dw, dh, destination);
            return true;
        default: return false;
    }
}
