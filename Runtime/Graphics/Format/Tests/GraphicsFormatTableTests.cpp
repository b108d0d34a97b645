// The whole format table, row by row: every GraphicsFormat's descriptor and display name, every
// legacy texture format's pair, size facts and family, every legacy render texture format's pair.
// The rows below are the published table as it stands; the few rows in which the table contradicts
// itself are corrected after it (kCorrectedRows), and each correction has a test of its own.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdint>
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
// One expected descriptor. The rows are brace-initialised, so the order of these members is the
// column order of the table; since most are uint32_t, swapping two of them would still compile and
// would silently compare the wrong columns. Cross-references to other formats are kept as plain
// numbers, independent of the enumerators the engine's own table may use.
struct FormatRow
{
    // Held next to the plain number so that the test can compare the two: renumbering an
    // enumerator makes its row fail, although the code would still build.
    GraphicsFormat format;
    // Doubles as the row's position: the row test requires it to equal the index, so rows must
    // stay sorted with no gap or duplicate.
    uint32_t value;
    // Used only to label failures; it is not compared with anything the engine returns.
    const char* identifier;
    // The bytes belong to one whole block, not one pixel. DXT1 has 8 bytes for 4 x 4 pixels, which
    // is 4 bits per pixel; PVRTC 2BPP has 32 bytes for 16 x 8 pixels, which is 256 bits over 128
    // pixels, or 2 bits each.
    uint32_t blockBytes, blockWidth, blockHeight, blockDepth;
    // In R, G, B, A order of reading. A colour channel that is absent usually reads as constant 0
    // and an absent alpha as 1, so R8 is {R, 0, 0, 1}, while BGRA8 swaps its first and third
    // entries.
    GraphicsFormatSwizzle swizzle[4];
    // Numeric values of the enumerations. A fallback of 0 ends the chain: A1RGB5 goes 72, 71, 70,
    // 8, 0. An alpha of 0 means that no relative with alpha is named. A format without a
    // counterpart repeats its own number in linear and srgb. The absent render texture format is
    // 29 and not 0, because 0 is ARGB32.
    uint32_t fallback, alpha, linear, srgb, textureFormat, renderTextureFormat;
    // Depth and stencil planes are counted as colour components: D24 UNorm S8 UInt has 2 and no
    // alpha, S8 UInt has 1. Alpha8 is the reverse, with 0 colour components and 1 alpha.
    uint32_t colorComponents, alphaComponents;
    // For compressed formats this is the scheme alone, such as "DXT5", and the display name adds
    // the channels and the number kind around it. For packed formats it is the display name
    // without that last word.
    const char* storedName;
    // The GraphicsFormatFlags bits added together. DXT5 sRGB is 0x1d: compressed 0x1, sRGB 0x4,
    // norm 0x8 and unsigned 0x10.
    uint32_t flags;
    // Can't be derived from the identifier. RGBA_DXT1 shows as "RGB Compressed DXT1" because its
    // row has no alpha component, and Video shows as "YUV".
    const char* displayName;
};

// What the conversion and size functions must answer for one legacy texture format. The legacy
// values have gaps, so unlike a FormatRow the position of a row in its array means nothing.
struct LegacyTextureRow
{
    // Compared with the number beside it, because stored assets name their format by that number
    // and it must not move.
    TextureFormat format;
    // An srgb of 0 means that the legacy format has no sRGB counterpart, not that it repeats the
    // linear one as a descriptor does. bytesPerPixel is 0 where a pixel has no whole size of its
    // own, as with the block-compressed formats, and for None.
    uint32_t value, linear, srgb, bytesPerPixel;
    // Crunching is known only from the legacy format. DXT1Crunched and DXT1 both convert to 97 and
    // 96, so code that holds just the GraphicsFormat can no longer tell them apart.
    bool compressed, crunched;
    // Not the block side of the descriptor. It is 4 for the DXT, BC, ETC2 and EAC rows, but 1 for
    // PVRTC and ASTC, whose descriptors have blocks of 4 to 16 pixels a side. Size computations
    // for those must take the block from the descriptor.
    uint32_t blockDimension;
};

// linear -1: the device's default format of the kind.
struct LegacyRenderTextureRow
{
    // Also tells the two default formats apart when linear is negative.
    RenderTextureFormat format;
    // Must run from 0 upwards without gaps for the row count to equal kRTFormatNone, which the
    // test asserts at compile time.
    uint32_t value;
    // Signed, unlike the other columns, so that -1 can stand for a result that depends on the
    // device; 0 could not, as it is kFormatNone.
    int32_t linear;
    // 0 means that asking for sRGB gives the linear format. It is also 0 in the two default rows,
    // where the test doesn't read it.
    uint32_t srgb;
};

// clang-format off
const FormatRow kFormatRows[] = {
    {kFormatNone, 0, "None", 0, 0, 0, 0, {kSwizzle0, kSwizzle0, kSwizzle0, kSwizzle1}, 0, 0, 0, 0, 0, 29, 0, 0, "None", 0x0, "None"},
    {kFormatR8_SRGB, 1, "R8_SRGB", 1, 1, 1, 1, {kSwizzleR, kSwizzle0, kSwizzle0, kSwizzle1}, 4, 4, 5, 1, 63, 16, 1, 0, "", 0x1c, "R8 sRGB"},
    {kFormatRG8_SRGB, 2, "RG8_SRGB", 2, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzle0, kSwizzle1}, 4, 4, 6, 2, 62, 25, 2, 0, "", 0x1c, "RG8 sRGB"},
    {kFormatRGB8_SRGB, 3, "RGB8_SRGB", 3, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1}, 4, 4, 7, 3, 3, 29, 3, 0, "", 0x1c, "RGB8 sRGB"},
    {kFormatRGBA8_SRGB, 4, "RGBA8_SRGB", 4, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, 8, 4, 8, 4, 4, 0, 3, 1, "", 0x1c, "RGBA8 sRGB"},
    {kFormatR8_UNorm, 5, "R8_UNorm", 1, 1, 1, 1, {kSwizzleR, kSwizzle0, kSwizzle0, kSwizzle1}, 8, 8, 5, 1, 63, 16, 1, 0, "", 0x18, "R8 UNorm"},
    {kFormatRG8_UNorm, 6, "RG8_UNorm", 2, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzle0, kSwizzle1}, 8, 8, 6, 2, 62, 25, 2, 0, "", 0x18, "RG8 UNorm"},
    {kFormatRGB8_UNorm, 7, "RGB8_UNorm", 3, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1}, 8, 8, 7, 3, 3, 29, 3, 0, "", 0x18, "RGB8 UNorm"},
    {kFormatRGBA8_UNorm, 8, "RGBA8_UNorm", 4, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, 0, 8, 8, 4, 4, 0, 3, 1, "", 0x18, "RGBA8 UNorm"},
    {kFormatR8_SNorm, 9, "R8_SNorm", 1, 1, 1, 1, {kSwizzleR, kSwizzle0, kSwizzle0, kSwizzle1}, 12, 12, 9, 9, 0, 29, 1, 0, "", 0x28, "R8 SNorm"},
    {kFormatRG8_SNorm, 10, "RG8_SNorm", 2, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzle0, kSwizzle1}, 12, 12, 10, 10, 0, 29, 2, 0, "", 0x28, "RG8 SNorm"},
    {kFormatRGB8_SNorm, 11, "RGB8_SNorm", 3, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1}, 12, 12, 11, 11, 0, 29, 3, 0, "", 0x28, "RGB8 SNorm"},
    {kFormatRGBA8_SNorm, 12, "RGBA8_SNorm", 4, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, 0, 12, 12, 12, 0, 29, 3, 1, "", 0x28, "RGBA8 SNorm"},
    {kFormatR8_UInt, 13, "R8_UInt", 1, 1, 1, 1, {kSwizzleR, kSwizzle0, kSwizzle0, kSwizzle1}, 16, 16, 13, 13, 0, 29, 1, 0, "", 0x50, "R8 UInt"},
    {kFormatRG8_UInt, 14, "RG8_UInt", 2, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzle0, kSwizzle1}, 16, 16, 14, 14, 0, 29, 2, 0, "", 0x50, "RG8 UInt"},
    {kFormatRGB8_UInt, 15, "RGB8_UInt", 3, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1}, 16, 16, 15, 15, 0, 29, 3, 0, "", 0x50, "RGB8 UInt"},
    {kFormatRGBA8_UInt, 16, "RGBA8_UInt", 4, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, 0, 16, 16, 16, 0, 29, 3, 1, "", 0x50, "RGBA8 UInt"},
    {kFormatR8_SInt, 17, "R8_SInt", 1, 1, 1, 1, {kSwizzleR, kSwizzle0, kSwizzle0, kSwizzle1}, 20, 20, 17, 17, 0, 29, 1, 0, "", 0x60, "R8 SInt"},
    {kFormatRG8_SInt, 18, "RG8_SInt", 2, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzle0, kSwizzle1}, 20, 20, 18, 18, 0, 29, 2, 0, "", 0x60, "RG8 SInt"},
    {kFormatRGB8_SInt, 19, "RGB8_SInt", 3, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1}, 20, 20, 19, 19, 0, 29, 3, 0, "", 0x60, "RGB8 SInt"},
    {kFormatRGBA8_SInt, 20, "RGBA8_SInt", 4, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, 0, 20, 20, 20, 0, 29, 3, 1, "", 0x60, "RGBA8 SInt"},
    {kFormatR16_UNorm, 21, "R16_UNorm", 2, 1, 1, 1, {kSwizzleR, kSwizzle0, kSwizzle0, kSwizzle1}, 24, 24, 21, 21, 9, 28, 1, 0, "", 0x18, "R16 UNorm"},
    {kFormatRG16_UNorm, 22, "RG16_UNorm", 4, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzle0, kSwizzle1}, 24, 24, 22, 22, 0, 23, 2, 0, "", 0x18, "RG16 UNorm"},
    {kFormatRGB16_UNorm, 23, "RGB16_UNorm", 6, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1}, 24, 24, 23, 23, 0, 29, 3, 0, "", 0x18, "RGB16 UNorm"},
    {kFormatRGBA16_UNorm, 24, "RGBA16_UNorm", 8, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, 0, 24, 24, 24, 0, 10, 3, 1, "", 0x18, "RGBA16 UNorm"},
    {kFormatR16_SNorm, 25, "R16_SNorm", 2, 1, 1, 1, {kSwizzleR, kSwizzle0, kSwizzle0, kSwizzle1}, 28, 28, 25, 25, 0, 29, 1, 0, "", 0x28, "R16 SNorm"},
    {kFormatRG16_SNorm, 26, "RG16_SNorm", 4, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzle0, kSwizzle1}, 28, 28, 26, 26, 0, 29, 2, 0, "", 0x28, "RG16 SNorm"},
    {kFormatRGB16_SNorm, 27, "RGB16_SNorm", 6, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1}, 28, 28, 27, 27, 0, 29, 3, 0, "", 0x28, "RGB16 SNorm"},
    {kFormatRGBA16_SNorm, 28, "RGBA16_SNorm", 8, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, 0, 28, 28, 28, 0, 29, 3, 1, "", 0x28, "RGBA16 SNorm"},
    {kFormatR16_UInt, 29, "R16_UInt", 2, 1, 1, 1, {kSwizzleR, kSwizzle0, kSwizzle0, kSwizzle1}, 32, 32, 29, 29, 0, 29, 1, 0, "", 0x50, "R16 UInt"},
    {kFormatRG16_UInt, 30, "RG16_UInt", 4, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzle0, kSwizzle1}, 32, 32, 30, 30, 0, 29, 2, 0, "", 0x50, "RG16 UInt"},
    {kFormatRGB16_UInt, 31, "RGB16_UInt", 6, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1}, 32, 32, 31, 31, 0, 29, 3, 0, "", 0x50, "RGB16 UInt"},
    {kFormatRGBA16_UInt, 32, "RGBA16_UInt", 8, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, 0, 32, 32, 32, 0, 24, 3, 1, "", 0x50, "RGBA16 UInt"},
    {kFormatR16_SInt, 33, "R16_SInt", 2, 1, 1, 1, {kSwizzleR, kSwizzle0, kSwizzle0, kSwizzle1}, 36, 36, 33, 33, 0, 29, 1, 0, "", 0x60, "R16 SInt"},
    {kFormatRG16_SInt, 34, "RG16_SInt", 4, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzle0, kSwizzle1}, 36, 36, 34, 34, 0, 29, 2, 0, "", 0x60, "RG16 SInt"},
    {kFormatRGB16_SInt, 35, "RGB16_SInt", 6, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1}, 36, 36, 35, 35, 0, 29, 3, 0, "", 0x60, "RGB16 SInt"},
    {kFormatRGBA16_SInt, 36, "RGBA16_SInt", 8, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, 0, 36, 36, 36, 0, 29, 3, 1, "", 0x60, "RGBA16 SInt"},
    {kFormatR32_UInt, 37, "R32_UInt", 4, 1, 1, 1, {kSwizzleR, kSwizzle0, kSwizzle0, kSwizzle1}, 40, 40, 37, 37, 0, 29, 1, 0, "", 0x50, "R32 UInt"},
    {kFormatRG32_UInt, 38, "RG32_UInt", 8, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzle0, kSwizzle1}, 40, 40, 38, 38, 0, 29, 2, 0, "", 0x50, "RG32 UInt"},
    {kFormatRGB32_UInt, 39, "RGB32_UInt", 12, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1}, 40, 40, 39, 39, 0, 29, 3, 0, "", 0x50, "RGB32 UInt"},
    {kFormatRGBA32_UInt, 40, "RGBA32_UInt", 16, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, 0, 40, 40, 40, 0, 29, 3, 1, "", 0x50, "RGBA32 UInt"},
    {kFormatR32_SInt, 41, "R32_SInt", 4, 1, 1, 1, {kSwizzleR, kSwizzle0, kSwizzle0, kSwizzle1}, 44, 44, 41, 41, 0, 19, 1, 0, "", 0x60, "R32 SInt"},
    {kFormatRG32_SInt, 42, "RG32_SInt", 8, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzle0, kSwizzle1}, 44, 44, 42, 42, 0, 18, 2, 0, "", 0x60, "RG32 SInt"},
    {kFormatRGB32_SInt, 43, "RGB32_SInt", 12, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1}, 44, 44, 43, 43, 0, 29, 3, 0, "", 0x60, "RGB32 SInt"},
    {kFormatRGBA32_SInt, 44, "RGBA32_SInt", 16, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, 0, 44, 44, 44, 0, 17, 3, 1, "", 0x60, "RGBA32 SInt"},
    {kFormatR16_SFloat, 45, "R16_SFloat", 2, 1, 1, 1, {kSwizzleR, kSwizzle0, kSwizzle0, kSwizzle1}, 48, 48, 45, 45, 15, 15, 1, 0, "", 0xa0, "R16 SFloat"},
    {kFormatRG16_SFloat, 46, "RG16_SFloat", 4, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzle0, kSwizzle1}, 48, 48, 46, 46, 16, 13, 2, 0, "", 0xa0, "RG16 SFloat"},
    {kFormatRGB16_SFloat, 47, "RGB16_SFloat", 6, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1}, 48, 48, 47, 47, 0, 29, 3, 0, "", 0xa0, "RGB16 SFloat"},
    {kFormatRGBA16_SFloat, 48, "RGBA16_SFloat", 8, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, 52, 48, 48, 48, 17, 2, 3, 1, "", 0xa0, "RGBA16 SFloat"},
    {kFormatR32_SFloat, 49, "R32_SFloat", 4, 1, 1, 1, {kSwizzleR, kSwizzle0, kSwizzle0, kSwizzle1}, 52, 52, 49, 49, 18, 14, 1, 0, "", 0xa0, "R32 SFloat"},
    {kFormatRG32_SFloat, 50, "RG32_SFloat", 8, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzle0, kSwizzle1}, 52, 52, 50, 50, 19, 12, 2, 0, "", 0xa0, "RG32 SFloat"},
    {kFormatRGB32_SFloat, 51, "RGB32_SFloat", 12, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1}, 52, 52, 51, 51, 23, 29, 3, 0, "", 0xa0, "RGB32 SFloat"},
    {kFormatRGBA32_SFloat, 52, "RGBA32_SFloat", 16, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, 0, 52, 52, 52, 20, 11, 3, 1, "", 0xa0, "RGBA32 SFloat"},
    {kFormatLuminance8_UNorm, 53, "Luminance8_UNorm", 1, 1, 1, 1, {kSwizzle0, kSwizzle0, kSwizzle0, kSwizzleR}, 8, 8, 53, 53, 0, 29, 1, 0, "", 0x18, "Luminance8 UNorm"},
    {kFormatAlpha8_UNorm, 54, "Alpha8_UNorm", 1, 1, 1, 1, {kSwizzle0, kSwizzle0, kSwizzle0, kSwizzleR}, 8, 54, 54, 54, 1, 29, 0, 1, "", 0x18, "Alpha8 UNorm"},
    {kFormatAlpha16_UNorm, 55, "Alpha16_UNorm", 2, 1, 1, 1, {kSwizzle0, kSwizzle0, kSwizzle0, kSwizzleR}, 54, 55, 55, 55, 0, 29, 0, 1, "", 0x18, "Alpha16 UNorm"},
    {kFormatBGR8_SRGB, 56, "BGR8_SRGB", 3, 1, 1, 1, {kSwizzleB, kSwizzleG, kSwizzleR, kSwizzle1}, 3, 57, 58, 56, 8, 29, 3, 0, "", 0x1c, "BGR8 sRGB"},
    {kFormatBGRA8_SRGB, 57, "BGRA8_SRGB", 4, 1, 1, 1, {kSwizzleB, kSwizzleG, kSwizzleR, kSwizzleA}, 4, 57, 59, 57, 14, 20, 3, 1, "", 0x1c, "BGRA8 sRGB"},
    {kFormatBGR8_UNorm, 58, "BGR8_UNorm", 3, 1, 1, 1, {kSwizzleB, kSwizzleG, kSwizzleR, kSwizzle1}, 7, 59, 58, 56, 8, 29, 3, 0, "", 0x18, "BGR8 UNorm"},
    {kFormatBGRA8_UNorm, 59, "BGRA8_UNorm", 4, 1, 1, 1, {kSwizzleB, kSwizzleG, kSwizzleR, kSwizzleA}, 8, 59, 59, 57, 14, 20, 3, 1, "", 0x18, "BGRA8 UNorm"},
    {kFormatBGR8_SNorm, 60, "BGR8_SNorm", 3, 1, 1, 1, {kSwizzleB, kSwizzleG, kSwizzleR, kSwizzle1}, 11, 61, 60, 60, 0, 29, 3, 0, "", 0x28, "BGR8 SNorm"},
    {kFormatBGRA8_SNorm, 61, "BGRA8_SNorm", 4, 1, 1, 1, {kSwizzleB, kSwizzleG, kSwizzleR, kSwizzleA}, 12, 61, 61, 61, 0, 29, 3, 1, "", 0x28, "BGRA8 SNorm"},
    {kFormatBGR8_UInt, 62, "BGR8_UInt", 3, 1, 1, 1, {kSwizzleB, kSwizzleG, kSwizzleR, kSwizzle1}, 15, 63, 62, 62, 0, 29, 3, 0, "", 0x50, "BGR8 UInt"},
    {kFormatBGRA8_UInt, 63, "BGRA8_UInt", 4, 1, 1, 1, {kSwizzleB, kSwizzleG, kSwizzleR, kSwizzleA}, 16, 63, 63, 63, 0, 29, 3, 1, "", 0x50, "BGRA8 UInt"},
    {kFormatBGR8_SInt, 64, "BGR8_SInt", 3, 1, 1, 1, {kSwizzleB, kSwizzleG, kSwizzleR, kSwizzle1}, 19, 65, 64, 64, 0, 29, 3, 0, "", 0x60, "BGR8 SInt"},
    {kFormatBGRA8_SInt, 65, "BGRA8_SInt", 4, 1, 1, 1, {kSwizzleB, kSwizzleG, kSwizzleR, kSwizzleA}, 20, 65, 64, 64, 0, 29, 3, 1, "", 0x60, "BGRA8 SInt"},
    {kFormatRGBA4_UNorm, 66, "RGBA4_UNorm", 2, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, 8, 66, 66, 66, 13, 29, 3, 1, "RGBA4", 0x1a, "RGBA4 UNorm"},
    {kFormatBGRA4_UNorm, 67, "BGRA4_UNorm", 2, 1, 1, 1, {kSwizzleB, kSwizzleG, kSwizzleR, kSwizzleA}, 66, 67, 67, 67, 2, 5, 3, 1, "BGRA4", 0x1a, "BGRA4 UNorm"},
    {kFormatR5G6B5_UNorm, 68, "R5G6B5_UNorm", 2, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1}, 7, 66, 68, 68, 0, 29, 3, 0, "R5G6B5", 0x1a, "R5G6B5 UNorm"},
    {kFormatB5G6R5_UNorm, 69, "B5G6R5_UNorm", 2, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1}, 68, 67, 69, 69, 7, 4, 3, 0, "B5G6B5", 0x1a, "B5G6B5 UNorm"},
    {kFormatRGB5A1_UNorm, 70, "RGB5A1_UNorm", 2, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, 8, 66, 70, 70, 0, 29, 3, 1, "RGB5A1", 0x101a, "RGB5A1 UNorm"},
    {kFormatBGR5A1_UNorm, 71, "BGR5A1_UNorm", 2, 1, 1, 1, {kSwizzleB, kSwizzleG, kSwizzleR, kSwizzleA}, 70, 67, 71, 71, 0, 6, 3, 1, "BGR5A1", 0x101a, "BGR5A1 UNorm"},
    {kFormatA1RGB5_UNorm, 72, "A1RGB5_UNorm", 2, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, 71, 66, 72, 72, 0, 29, 3, 1, "A1RGB5", 0x101a, "A1RGB5 UNorm"},
    {kFormatRGB9E5_UFloat, 73, "RGB9E5_UFloat", 4, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1}, 47, 48, 73, 73, 22, 29, 3, 0, "RGB9E5", 0x92, "RGB9E5 UFloat"},
    {kFormatRG11B10_UFloat, 74, "RG11B10_UFloat", 4, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1}, 47, 48, 74, 74, 0, 22, 3, 0, "RG11B10", 0x92, "RG11B10 UFloat"},
    {kFormatRGB10A2_UNorm, 75, "RGB10A2_UNorm", 4, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, 24, 75, 75, 75, 0, 8, 3, 1, "RGB10A2", 0x101a, "RGB10A2 UNorm"},
    {kFormatRGB10A2_UInt, 76, "RGB10A2_UInt", 4, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, 32, 76, 76, 76, 0, 29, 3, 1, "RGB10A2", 0x1052, "RGB10A2 UInt"},
    {kFormatRGB10A2_SInt, 77, "RGB10A2_SInt", 4, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, 36, 77, 77, 77, 0, 29, 3, 1, "RGB10A2", 0x1062, "RGB10A2 SInt"},
    {kFormatBGR10A2_UNorm, 78, "BGR10A2_UNorm", 4, 1, 1, 1, {kSwizzleB, kSwizzleG, kSwizzleR, kSwizzleA}, 75, 78, 78, 78, 0, 8, 3, 1, "BGR10A2", 0x101a, "BGR10A2 UNorm"},
    {kFormatBGR10A2_UInt, 79, "BGR10A2_UInt", 4, 1, 1, 1, {kSwizzleB, kSwizzleG, kSwizzleR, kSwizzleA}, 76, 79, 79, 79, 0, 29, 3, 1, "BGR10A2", 0x1052, "BGR10A2 UInt"},
    {kFormatBGR10A2_SInt, 80, "BGR10A2_SInt", 4, 1, 1, 1, {kSwizzleB, kSwizzleG, kSwizzleR, kSwizzleA}, 77, 80, 80, 80, 0, 29, 3, 1, "BGR10A2", 0x1062, "BGR10A2 SInt"},
    {kFormatBGR10A2XR_SRGB, 81, "BGR10A2XR_SRGB", 4, 1, 1, 1, {kSwizzleB, kSwizzleG, kSwizzleR, kSwizzleA}, 24, 81, 81, 81, 0, 29, 3, 1, "BGR10A2XR", 0x301e, "BGR10A2XR sRGB"},
    {kFormatBGR10A2XR_UNorm, 82, "BGR10A2XR_UNorm", 4, 1, 1, 1, {kSwizzleB, kSwizzleG, kSwizzleR, kSwizzleA}, 24, 82, 82, 82, 0, 29, 3, 1, "BGR10A2XR", 0x301a, "BGR10A2XR UNorm"},
    {kFormatBGR10XR_SRGB, 83, "BGR10XR_SRGB", 4, 1, 1, 1, {kSwizzleB, kSwizzleG, kSwizzleR, kSwizzle1}, 24, 85, 83, 83, 0, 29, 3, 0, "BGR10XR", 0x201e, "BGR10XR sRGB"},
    {kFormatBGR10XR_UNorm, 84, "BGR10XR_UNorm", 4, 1, 1, 1, {kSwizzleB, kSwizzleG, kSwizzleR, kSwizzle1}, 24, 86, 84, 84, 0, 27, 3, 0, "BGR10XR", 0x201a, "BGR10XR UNorm"},
    {kFormatBGRA10XR_SRGB, 85, "BGRA10XR_SRGB", 8, 1, 1, 1, {kSwizzleB, kSwizzleG, kSwizzleR, kSwizzleA}, 24, 85, 85, 85, 0, 29, 3, 1, "BGRA10XR", 0x201e, "BGRA10XR sRGB"},
    {kFormatBGRA10XR_UNorm, 86, "BGRA10XR_UNorm", 8, 1, 1, 1, {kSwizzleB, kSwizzleG, kSwizzleR, kSwizzleA}, 24, 86, 86, 86, 0, 26, 3, 1, "BGRA10XR", 0x201a, "BGRA10XR UNorm"},
    {kFormatARGB8_SRGB, 87, "ARGB8_SRGB", 4, 1, 1, 1, {kSwizzleA, kSwizzleR, kSwizzleG, kSwizzleB}, 4, 87, 88, 87, 5, 20, 3, 1, "", 0x1c, "ARGB8 sRGB"},
    {kFormatARGB8_UNorm, 88, "ARGB8_UNorm", 4, 1, 1, 1, {kSwizzleA, kSwizzleR, kSwizzleG, kSwizzleB}, 8, 88, 88, 87, 5, 20, 3, 1, "", 0x18, "ARGB8 UNorm"},
    {kFormatARGB32_SFloat, 89, "ARGB32_SFloat", 16, 1, 1, 1, {kSwizzleA, kSwizzleR, kSwizzleG, kSwizzleB}, 52, 89, 89, 89, 6, 29, 3, 1, "", 0xa0, "ARGB32 SFloat"},
    {kFormatD16_UNorm, 90, "D16_UNorm", 2, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, 0, 0, 90, 90, 0, 29, 1, 0, "D16 UNorm", 0x10a, "D16 UNorm"},
    {kFormatD24_UNorm, 91, "D24_UNorm", 3, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, 0, 0, 91, 91, 0, 29, 1, 0, "D24 UNorm", 0x10a, "D24 UNorm"},
    {kFormatD24_UNorm_S8_UInt, 92, "D24_UNorm_S8_UInt", 4, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, 0, 0, 92, 92, 0, 29, 2, 0, "D24 UNorm S8 UInt", 0x30a, "D24 UNorm S8 UInt"},
    {kFormatD32_SFloat, 93, "D32_SFloat", 4, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, 0, 0, 93, 93, 0, 29, 1, 0, "D32 SFloat", 0x182, "D32 SFloat"},
    {kFormatD32_SFloat_S8_UInt, 94, "D32_SFloat_S8_UInt", 8, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, 0, 0, 94, 94, 0, 29, 2, 0, "D32 SFloat S8 UInt", 0x382, "D32 SFloat S8 UInt"},
    {kFormatS8_UInt, 95, "S8_UInt", 1, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, 0, 0, 95, 95, 0, 29, 1, 0, "S8 UInt", 0x242, "S8 UInt"},
    {kFormatRGBA_DXT1_SRGB, 96, "RGBA_DXT1_SRGB", 8, 4, 4, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1}, 4, 100, 97, 96, 10, 29, 3, 0, "DXT1", 0x101d, "RGB Compressed DXT1 sRGB"},
    {kFormatRGBA_DXT1_UNorm, 97, "RGBA_DXT1_UNorm", 8, 4, 4, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1}, 8, 101, 97, 96, 10, 29, 3, 0, "DXT1", 0x1019, "RGB Compressed DXT1 UNorm"},
    {kFormatRGBA_DXT3_SRGB, 98, "RGBA_DXT3_SRGB", 16, 4, 4, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, 4, 98, 99, 98, 11, 29, 3, 1, "DXT3", 0x1d, "RGBA Compressed DXT3 sRGB"},
    {kFormatRGBA_DXT3_UNorm, 99, "RGBA_DXT3_UNorm", 16, 4, 4, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, 8, 99, 99, 98, 11, 29, 3, 1, "DXT3", 0x19, "RGBA Compressed DXT3 UNorm"},
    {kFormatRGBA_DXT5_SRGB, 100, "RGBA_DXT5_SRGB", 16, 4, 4, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, 4, 100, 101, 100, 12, 29, 3, 1, "DXT5", 0x1d, "RGBA Compressed DXT5 sRGB"},
    {kFormatRGBA_DXT5_UNorm, 101, "RGBA_DXT5_UNorm", 16, 4, 4, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, 8, 101, 101, 100, 12, 29, 3, 1, "DXT5", 0x19, "RGBA Compressed DXT5 UNorm"},
    {kFormatR_BC4_UNorm, 102, "R_BC4_UNorm", 8, 4, 4, 1, {kSwizzleR, kSwizzle0, kSwizzle0, kSwizzle1}, 8, 0, 102, 102, 26, 29, 1, 0, "BC4", 0x19, "R Compressed BC4 UNorm"},
    {kFormatR_BC4_SNorm, 103, "R_BC4_SNorm", 8, 4, 4, 1, {kSwizzleR, kSwizzle0, kSwizzle0, kSwizzle1}, 12, 0, 103, 103, 0, 29, 1, 0, "BC4", 0x29, "R Compressed BC4 SNorm"},
    {kFormatRG_BC5_UNorm, 104, "RG_BC5_UNorm", 16, 4, 4, 1, {kSwizzleR, kSwizzleG, kSwizzle0, kSwizzle1}, 8, 0, 104, 104, 27, 29, 2, 0, "BC5", 0x19, "RG Compressed BC5 UNorm"},
    {kFormatRG_BC5_SNorm, 105, "RG_BC5_SNorm", 16, 4, 4, 1, {kSwizzleR, kSwizzleG, kSwizzle0, kSwizzle1}, 12, 0, 105, 105, 0, 29, 2, 0, "BC5", 0x29, "RG Compressed BC5 SNorm"},
    {kFormatRGB_BC6H_UFloat, 106, "RGB_BC6H_UFloat", 16, 4, 4, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1}, 48, 0, 106, 106, 24, 29, 3, 0, "BC6H", 0x91, "RGB Compressed BC6H UFloat"},
    {kFormatRGB_BC6H_SFloat, 107, "RGB_BC6H_SFloat", 16, 4, 4, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1}, 48, 0, 107, 107, 0, 29, 3, 0, "BC6H", 0xa1, "RGB Compressed BC6H SFloat"},
    {kFormatRGBA_BC7_SRGB, 108, "RGBA_BC7_SRGB", 16, 4, 4, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, 4, 108, 109, 108, 25, 29, 3, 1, "BC7", 0x1d, "RGBA Compressed BC7 sRGB"},
    {kFormatRGBA_BC7_UNorm, 109, "RGBA_BC7_UNorm", 16, 4, 4, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, 8, 109, 109, 108, 25, 29, 3, 1, "BC7", 0x19, "RGBA Compressed BC7 UNorm"},
    {kFormatRGB_PVRTC_2BPP_SRGB, 110, "RGB_PVRTC_2BPP_SRGB", 32, 16, 8, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1}, 4, 114, 111, 110, 30, 29, 3, 0, "PVRTC 2BPP", 0x41d, "RGB Compressed PVRTC 2BPP sRGB"},
    {kFormatRGB_PVRTC_2BPP_UNorm, 111, "RGB_PVRTC_2BPP_UNorm", 32, 16, 8, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1}, 8, 115, 111, 110, 30, 29, 3, 0, "PVRTC 2BPP", 0x419, "RGB Compressed PVRTC 2BPP UNorm"},
    {kFormatRGB_PVRTC_4BPP_SRGB, 112, "RGB_PVRTC_4BPP_SRGB", 32, 8, 8, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1}, 4, 116, 113, 112, 32, 29, 3, 0, "PVRTC 4BPP", 0x41d, "RGB Compressed PVRTC 4BPP sRGB"},
    {kFormatRGB_PVRTC_4BPP_UNorm, 113, "RGB_PVRTC_4BPP_UNorm", 32, 8, 8, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1}, 8, 117, 113, 112, 32, 29, 3, 0, "PVRTC 4BPP", 0x419, "RGB Compressed PVRTC 4BPP UNorm"},
    {kFormatRGBA_PVRTC_2BPP_SRGB, 114, "RGBA_PVRTC_2BPP_SRGB", 32, 16, 8, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, 4, 114, 115, 114, 31, 29, 3, 1, "PVRTC 2BPP", 0x41d, "RGBA Compressed PVRTC 2BPP sRGB"},
    {kFormatRGBA_PVRTC_2BPP_UNorm, 115, "RGBA_PVRTC_2BPP_UNorm", 32, 16, 8, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, 8, 115, 115, 114, 31, 29, 3, 1, "PVRTC 2BPP", 0x419, "RGBA Compressed PVRTC 2BPP UNorm"},
    {kFormatRGBA_PVRTC_4BPP_SRGB, 116, "RGBA_PVRTC_4BPP_SRGB", 32, 8, 8, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, 4, 116, 117, 116, 33, 29, 3, 1, "PVRTC 4BPP", 0x41d, "RGBA Compressed PVRTC 4BPP sRGB"},
    {kFormatRGBA_PVRTC_4BPP_UNorm, 117, "RGBA_PVRTC_4BPP_UNorm", 32, 8, 8, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, 8, 117, 117, 116, 33, 29, 3, 1, "PVRTC 4BPP", 0x419, "RGBA Compressed PVRTC 4BPP UNorm"},
    {kFormatRGB_ETC_UNorm, 118, "RGB_ETC_UNorm", 8, 4, 4, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1}, 8, 124, 118, 118, 34, 29, 3, 0, "ETC", 0x419, "RGB Compressed ETC UNorm"},
    {kFormatRGB_ETC2_SRGB, 119, "RGB_ETC2_SRGB", 8, 4, 4, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1}, 4, 123, 120, 119, 45, 29, 3, 0, "ETC2", 0x41d, "RGB Compressed ETC2 sRGB"},
    {kFormatRGB_ETC2_UNorm, 120, "RGB_ETC2_UNorm", 8, 4, 4, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1}, 8, 124, 120, 119, 45, 29, 3, 0, "ETC2", 0x419, "RGB Compressed ETC2 UNorm"},
    {kFormatRGBA_ETC2_punchthrough_SRGB, 121, "RGBA_ETC2_punchthrough_SRGB", 8, 4, 4, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, 4, 123, 122, 121, 46, 29, 3, 1, "ETC2 punchthrough", 0x141d, "RGBA Compressed ETC2 punchthrough sRGB"},
    {kFormatRGBA_ETC2_punchthrough_UNorm, 122, "RGBA_ETC2_punchthrough_UNorm", 8, 4, 4, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, 8, 124, 122, 121, 46, 29, 3, 1, "ETC2 punchthrough", 0x1419, "RGBA Compressed ETC2 punchthrough UNorm"},
    {kFormatRGBA_ETC2_SRGB, 123, "RGBA_ETC2_SRGB", 16, 4, 4, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, 4, 123, 124, 123, 47, 29, 3, 1, "ETC2", 0x41d, "RGBA Compressed ETC2 sRGB"},
    {kFormatRGBA_ETC2_UNorm, 124, "RGBA_ETC2_UNorm", 16, 4, 4, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, 8, 124, 124, 123, 47, 29, 3, 1, "ETC2", 0x419, "RGBA Compressed ETC2 UNorm"},
    {kFormatR_EAC_UNorm, 125, "R_EAC_UNorm", 8, 4, 4, 1, {kSwizzleR, kSwizzle0, kSwizzle0, kSwizzle1}, 5, 0, 125, 125, 41, 29, 1, 0, "EAC", 0x419, "R Compressed EAC UNorm"},
    {kFormatR_EAC_SNorm, 126, "R_EAC_SNorm", 8, 4, 4, 1, {kSwizzleR, kSwizzle0, kSwizzle0, kSwizzle1}, 10, 0, 126, 126, 42, 29, 1, 0, "EAC", 0x429, "R Compressed EAC SNorm"},
    {kFormatRG_EAC_UNorm, 127, "RG_EAC_UNorm", 16, 4, 4, 1, {kSwizzleR, kSwizzleG, kSwizzle0, kSwizzle1}, 6, 0, 127, 127, 43, 29, 2, 0, "EAC", 0x419, "RG Compressed EAC UNorm"},
    {kFormatRG_EAC_SNorm, 128, "RG_EAC_SNorm", 16, 4, 4, 1, {kSwizzleR, kSwizzleG, kSwizzle0, kSwizzle1}, 10, 0, 128, 128, 44, 29, 2, 0, "EAC", 0x429, "RG Compressed EAC SNorm"},
    {kFormatRGBA_ASTC4X4_SRGB, 129, "RGBA_ASTC4X4_SRGB", 16, 4, 4, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, 4, 129, 130, 129, 48, 29, 3, 1, "ASTC4X4", 0x1d, "RGBA Compressed ASTC4X4 sRGB"},
    {kFormatRGBA_ASTC4X4_UNorm, 130, "RGBA_ASTC4X4_UNorm", 16, 4, 4, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, 8, 130, 130, 129, 48, 29, 3, 1, "ASTC4X4", 0x19, "RGBA Compressed ASTC4X4 UNorm"},
    {kFormatRGBA_ASTC5X5_SRGB, 131, "RGBA_ASTC5X5_SRGB", 16, 5, 5, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, 4, 131, 132, 131, 49, 29, 3, 1, "ASTC5X5", 0x1d, "RGBA Compressed ASTC5X5 sRGB"},
    {kFormatRGBA_ASTC5X5_UNorm, 132, "RGBA_ASTC5X5_UNorm", 16, 5, 5, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, 8, 132, 132, 131, 49, 29, 3, 1, "ASTC5X5", 0x19, "RGBA Compressed ASTC5X5 UNorm"},
    {kFormatRGBA_ASTC6X6_SRGB, 133, "RGBA_ASTC6X6_SRGB", 16, 6, 6, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, 4, 133, 134, 133, 50, 29, 3, 1, "ASTC6X6", 0x1d, "RGBA Compressed ASTC6X6 sRGB"},
    {kFormatRGBA_ASTC6X6_UNorm, 134, "RGBA_ASTC6X6_UNorm", 16, 6, 6, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, 8, 134, 134, 133, 50, 29, 3, 1, "ASTC6X6", 0x19, "RGBA Compressed ASTC6X6 UNorm"},
    {kFormatRGBA_ASTC8X8_SRGB, 135, "RGBA_ASTC8X8_SRGB", 16, 8, 8, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, 4, 135, 136, 135, 51, 29, 3, 1, "ASTC8X8", 0x1d, "RGBA Compressed ASTC8X8 sRGB"},
    {kFormatRGBA_ASTC8X8_UNorm, 136, "RGBA_ASTC8X8_UNorm", 16, 8, 8, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, 8, 136, 136, 135, 51, 29, 3, 1, "ASTC8X8", 0x19, "RGBA Compressed ASTC8X8 UNorm"},
    {kFormatRGBA_ASTC10X10_SRGB, 137, "RGBA_ASTC10X10_SRGB", 16, 10, 10, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, 4, 137, 138, 137, 52, 29, 3, 1, "ASTC10X10", 0x1d, "RGBA Compressed ASTC10X10 sRGB"},
    {kFormatRGBA_ASTC10X10_UNorm, 138, "RGBA_ASTC10X10_UNorm", 16, 10, 10, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, 8, 138, 138, 137, 52, 29, 3, 1, "ASTC10X10", 0x19, "RGBA Compressed ASTC10X10 UNorm"},
    {kFormatRGBA_ASTC12X12_SRGB, 139, "RGBA_ASTC12X12_SRGB", 16, 12, 12, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, 4, 139, 140, 139, 53, 29, 3, 1, "ASTC12X12", 0x1d, "RGBA Compressed ASTC12X12 sRGB"},
    {kFormatRGBA_ASTC12X12_UNorm, 140, "RGBA_ASTC12X12_UNorm", 16, 12, 12, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, 8, 140, 140, 139, 53, 29, 3, 1, "ASTC12X12", 0x19, "RGBA Compressed ASTC12X12 UNorm"},
    {kFormatYUV, 141, "YUV", 2, 2, 2, 2, {kSwizzle0, kSwizzle0, kSwizzle0, kSwizzle1}, 0, 0, 141, 141, 21, 29, 3, 0, "YUV", 0x0, "YUV"},
    {kFormatDepthAuto, 142, "DepthAuto", 2, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, 66, 0, 142, 142, 13, 1, 3, 1, "RGBA4", 0x11a, "RGBA4"},
    {kFormatShadowAuto, 143, "ShadowAuto", 2, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, 66, 0, 143, 143, 13, 3, 3, 1, "RGBA4", 0x11a, "RGBA4"},
    {kFormatVideo, 144, "Video", 2, 2, 2, 2, {kSwizzle0, kSwizzle0, kSwizzle0, kSwizzle1}, 0, 0, 144, 144, 0, 21, 3, 0, "Video", 0x0, "YUV"},
    {kFormatRGBA_ASTC4X4_UFloat, 145, "RGBA_ASTC4X4_UFloat", 16, 4, 4, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, 73, 145, 145, 145, 66, 29, 3, 1, "ASTC4X4", 0x91, "RGBA Compressed ASTC4X4 UFloat"},
    {kFormatRGBA_ASTC5X5_UFloat, 146, "RGBA_ASTC5X5_UFloat", 16, 5, 5, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, 73, 146, 146, 146, 67, 29, 3, 1, "ASTC5X5", 0x91, "RGBA Compressed ASTC5X5 UFloat"},
    {kFormatRGBA_ASTC6X6_UFloat, 147, "RGBA_ASTC6X6_UFloat", 16, 6, 6, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, 73, 147, 147, 147, 68, 29, 3, 1, "ASTC6X6", 0x91, "RGBA Compressed ASTC6X6 UFloat"},
    {kFormatRGBA_ASTC8X8_UFloat, 148, "RGBA_ASTC8X8_UFloat", 16, 8, 8, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, 73, 148, 148, 148, 69, 29, 3, 1, "ASTC8X8", 0x91, "RGBA Compressed ASTC8X8 UFloat"},
    {kFormatRGBA_ASTC10X10_UFloat, 149, "RGBA_ASTC10X10_UFloat", 16, 10, 10, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, 73, 149, 149, 149, 70, 29, 3, 1, "ASTC10X10", 0x91, "RGBA Compressed ASTC10X10 UFloat"},
    {kFormatRGBA_ASTC12X12_UFloat, 150, "RGBA_ASTC12X12_UFloat", 16, 12, 12, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, 73, 150, 150, 150, 71, 29, 3, 1, "ASTC12X12", 0x91, "RGBA Compressed ASTC12X12 UFloat"},
};

// The values jump from 34 to 41 and from 53 to 60. No count is asserted, so a new legacy format
// needs a row added by hand. The pairs need not mirror the descriptors: ETC_RGB4 is ETC (118) in
// linear but ETC2 (119) in sRGB, and the linear form of 119 is 120, not 118. R8 and RG16 have no
// sRGB form here, although formats 5 and 6 do.
const LegacyTextureRow kLegacyTextureRows[] = {
    {kTexFormatNone, 0, 0, 0, 0, false, false, 1},
    {kTexFormatAlpha8, 1, 54, 0, 1, false, false, 1},
    {kTexFormatARGB4444, 2, 67, 0, 2, false, false, 1},
    {kTexFormatRGB24, 3, 7, 3, 3, false, false, 1},
    {kTexFormatRGBA32, 4, 8, 4, 4, false, false, 1},
    {kTexFormatARGB32, 5, 88, 87, 4, false, false, 1},
    {kTexFormatARGBFloat, 6, 89, 0, 16, false, false, 1},
    {kTexFormatRGB565, 7, 69, 0, 2, false, false, 1},
    {kTexFormatBGR24, 8, 58, 56, 3, false, false, 1},
    {kTexFormatR16, 9, 21, 0, 2, false, false, 1},
    {kTexFormatDXT1, 10, 97, 96, 0, true, false, 4},
    {kTexFormatDXT3, 11, 99, 98, 0, true, false, 4},
    {kTexFormatDXT5, 12, 101, 100, 0, true, false, 4},
    {kTexFormatRGBA4444, 13, 66, 0, 2, false, false, 1},
    {kTexFormatBGRA32, 14, 59, 57, 4, false, false, 1},
    {kTexFormatRHalf, 15, 45, 0, 2, false, false, 1},
    {kTexFormatRGHalf, 16, 46, 0, 4, false, false, 1},
    {kTexFormatRGBAHalf, 17, 48, 0, 8, false, false, 1},
    {kTexFormatRFloat, 18, 49, 0, 4, false, false, 1},
    {kTexFormatRGFloat, 19, 50, 0, 8, false, false, 1},
    {kTexFormatRGBAFloat, 20, 52, 0, 16, false, false, 1},
    {kTexFormatYUY2, 21, 141, 0, 2, false, false, 1},
    {kTexFormatRGB9e5Float, 22, 73, 0, 4, false, false, 1},
    {kTexFormatRGBFloat, 23, 51, 0, 12, false, false, 1},
    {kTexFormatBC6H, 24, 106, 0, 0, true, false, 4},
    {kTexFormatBC7, 25, 109, 108, 0, true, false, 4},
    {kTexFormatBC4, 26, 102, 0, 0, true, false, 4},
    {kTexFormatBC5, 27, 104, 0, 0, true, false, 4},
    {kTexFormatDXT1Crunched, 28, 97, 96, 0, true, true, 4},
    {kTexFormatDXT5Crunched, 29, 101, 100, 0, true, true, 4},
    {kTexFormatPVRTC_RGB2, 30, 111, 110, 0, true, false, 1},
    {kTexFormatPVRTC_RGBA2, 31, 115, 114, 0, true, false, 1},
    {kTexFormatPVRTC_RGB4, 32, 113, 112, 0, true, false, 1},
    {kTexFormatPVRTC_RGBA4, 33, 117, 116, 0, true, false, 1},
    {kTexFormatETC_RGB4, 34, 118, 119, 0, true, false, 4},
    {kTexFormatEAC_R, 41, 125, 0, 0, true, false, 4},
    {kTexFormatEAC_R_SIGNED, 42, 126, 0, 0, true, false, 4},
    {kTexFormatEAC_RG, 43, 127, 0, 0, true, false, 4},
    {kTexFormatEAC_RG_SIGNED, 44, 128, 0, 0, true, false, 4},
    {kTexFormatETC2_RGB, 45, 120, 119, 0, true, false, 4},
    {kTexFormatETC2_RGBA1, 46, 122, 121, 0, true, false, 4},
    {kTexFormatETC2_RGBA8, 47, 124, 123, 0, true, false, 4},
    {kTexFormatASTC_4x4, 48, 130, 129, 0, true, false, 1},
    {kTexFormatASTC_5x5, 49, 132, 131, 0, true, false, 1},
    {kTexFormatASTC_6x6, 50, 134, 133, 0, true, false, 1},
    {kTexFormatASTC_8x8, 51, 136, 135, 0, true, false, 1},
    {kTexFormatASTC_10x10, 52, 138, 137, 0, true, false, 1},
    {kTexFormatASTC_12x12, 53, 140, 139, 0, true, false, 1},
    {kTexFormatETC_RGB4_Alt, 60, 118, 0, 0, false, false, 1},
    {kTexFormatETC_RGBA8_Alt, 61, 124, 0, 0, false, false, 1},
    {kTexFormatRG16, 62, 6, 0, 2, false, false, 1},
    {kTexFormatR8, 63, 5, 0, 1, false, false, 1},
    {kTexFormatETC_RGB4Crunched, 64, 118, 119, 0, true, true, 4},
    {kTexFormatETC2_RGBA8Crunched, 65, 124, 123, 0, true, true, 4},
    {kTexFormatASTC_HDR_4x4, 66, 145, 0, 0, true, false, 1},
    {kTexFormatASTC_HDR_5x5, 67, 146, 0, 0, true, false, 1},
    {kTexFormatASTC_HDR_6x6, 68, 147, 0, 0, true, false, 1},
    {kTexFormatASTC_HDR_8x8, 69, 148, 0, 0, true, false, 1},
    {kTexFormatASTC_HDR_10x10, 70, 149, 0, 0, true, false, 1},
    {kTexFormatASTC_HDR_12x12, 71, 150, 0, 0, true, false, 1},
};

// Converting to a GraphicsFormat and back need not return to the start. Both RGB10A2 UNorm (75)
// and BGR10A2 UNorm (78) name ARGB2101010 as their render texture format, but that row gives 75.
// The sRGB forms 85 and 83 of the two XR rows have no render texture format of their own, so only
// their linear forms lead back.
const LegacyRenderTextureRow kLegacyRenderTextureRows[] = {
    {kRTFormatARGB32, 0, 8, 4},
    {kRTFormatDepth, 1, 142, 0},
    {kRTFormatARGBHalf, 2, 48, 0},
    {kRTFormatShadowmap, 3, 143, 0},
    {kRTFormatRGB565, 4, 69, 0},
    {kRTFormatARGB4444, 5, 67, 0},
    {kRTFormatARGB1555, 6, 71, 0},
    {kRTFormatDefault, 7, -1, 0},
    {kRTFormatARGB2101010, 8, 75, 0},
    {kRTFormatDefaultHDR, 9, -1, 0},
    {kRTFormatARGB64, 10, 24, 0},
    {kRTFormatARGBFloat, 11, 52, 0},
    {kRTFormatRGFloat, 12, 50, 0},
    {kRTFormatRGHalf, 13, 46, 0},
    {kRTFormatRFloat, 14, 49, 0},
    {kRTFormatRHalf, 15, 45, 0},
    {kRTFormatR8, 16, 5, 0},
    {kRTFormatARGBInt, 17, 44, 0},
    {kRTFormatRGInt, 18, 42, 0},
    {kRTFormatRInt, 19, 41, 0},
    {kRTFormatBGRA32, 20, 59, 57},
    {kRTFormatVideo, 21, 144, 0},
    {kRTFormatRGB111110Float, 22, 74, 0},
    {kRTFormatRG32, 23, 22, 0},
    {kRTFormatRGBAUShort, 24, 32, 0},
    {kRTFormatRG16, 25, 6, 0},
    {kRTFormatBGRA10101010_XR, 26, 86, 85},
    {kRTFormatBGR101010_XR, 27, 84, 83},
    {kRTFormatR16, 28, 21, 0},
};
// clang-format on

// The table names BGR8_SInt as both counterparts of BGRA8_SInt, and gives each extended-range
// sRGB format itself as its linear counterpart (and each extended-range UNorm format itself as
// its sRGB one). A format's linear counterpart must not be sRGB, and the pairs must point at each
// other, so these rows are corrected.
struct CorrectedRow
{
    // value is the key. The other two replace both counterparts of the row, even where just one of
    // them differs from the table.
    uint32_t value, linear, srgb;
};
// Overrides only the linear and sRGB columns; all other columns of these formats are still checked
// against kFormatRows. For BGR10XR sRGB (83) the linear format becomes 84 instead of 83, while the
// sRGB one stays 83. BGRA8 SInt changes in both columns, from 64 to 65.
const CorrectedRow kCorrectedRows[] = {
    {kFormatBGRA8_SInt, kFormatBGRA8_SInt, kFormatBGRA8_SInt},
    {kFormatBGR10A2XR_SRGB, kFormatBGR10A2XR_UNorm, kFormatBGR10A2XR_SRGB},
    {kFormatBGR10A2XR_UNorm, kFormatBGR10A2XR_UNorm, kFormatBGR10A2XR_SRGB},
    {kFormatBGR10XR_SRGB, kFormatBGR10XR_UNorm, kFormatBGR10XR_SRGB},
    {kFormatBGR10XR_UNorm, kFormatBGR10XR_UNorm, kFormatBGR10XR_SRGB},
    {kFormatBGRA10XR_SRGB, kFormatBGRA10XR_UNorm, kFormatBGRA10XR_SRGB},
    {kFormatBGRA10XR_UNorm, kFormatBGRA10XR_UNorm, kFormatBGRA10XR_SRGB},
};

// Looks up the override for a GraphicsFormat value. The pointer refers to an element of a constant
// array that lives as long as the program, so the caller may keep it and must not free it.
const CorrectedRow* FindCorrection(uint32_t value)
{
    // A linear scan is enough for so short a list, and the rows can stand in any order. With two
    // rows for one value the first would win.
    for (const CorrectedRow& row : kCorrectedRows)
        if (row.value == value)
            return &row;
    // Null is the normal answer for most formats and means that the table row itself holds; the
    // caller must test for it before reading the counterparts.
    return nullptr;
}

// An integer doesn't convert to an enumeration implicitly, so the numeric columns need this cast
// to be compared as the type the accessors return. The enumeration has uint32_t as its fixed
// underlying type, so the cast is defined for every value, including one without an enumerator.
GraphicsFormat AsFormat(uint32_t value)
{
    return static_cast<GraphicsFormat>(value);
}

// The colour space reported while a ScopedTableColorSpace is in force: the tests use 0 for gamma
// and 1 for linear. It lives outside the class because the installed query captures nothing and
// can only reach an object with static storage.
int s_TableColorSpace = 0;

// Makes the engine see a chosen colour space until the end of the enclosing block. All instances
// share one value and the destructor puts back just the query, so scopes with different values
// have to follow one another, as in the legacy texture test, and not nest.
class ScopedTableColorSpace
{
public:
    // The previous query is read in the initialiser list, before the body installs the new one. In
    // the other order the object would save its own query and the destructor would leave it
    // installed for the tests that follow.
    explicit ScopedTableColorSpace(int space) : m_Previous(GetActiveColorSpaceQuery())
    {
        // Set before the query is installed, so the query can't report the value left by an
        // earlier scope.
        s_TableColorSpace = space;
        // Reads the value at the time of each call instead of fixing the one passed to the
        // constructor.
        SetActiveColorSpaceQuery([] { return s_TableColorSpace; });
    }
    // Runs on every way out of the block, including the return made by a failed ASSERT, so a
    // failing test doesn't pass its colour space on to the next one.
    ~ScopedTableColorSpace() { SetActiveColorSpaceQuery(m_Previous); }

private:
    // Whatever was installed when the scope began; it is handed back unchanged and never called
    // here.
    ActiveColorSpaceQuery m_Previous;
};
} // namespace

// Walks the table once and compares each row with the descriptor, then compares the accessors and
// predicates with the same data. Nearly all checks are EXPECT, so one run reports the differences
// of all formats together instead of stopping at the first.
TEST(GraphicsFormatTable, EveryRowAsPublishedWithItsDisplayName)
{
    // Ties the array to the enumeration at compile time. Adding a format without a row here breaks
    // the build, and the index loop below can't run past the end of the array.
    static_assert(sizeof(kFormatRows) / sizeof(kFormatRows[0]) == kGraphicsFormatCount);
    for (uint32_t index = 0; index < kGraphicsFormatCount; ++index)
    {
        // A reference, as a row is a sizeable struct and is only read.
        const FormatRow& row = kFormatRows[index];
        // Adds the identifier to every failure reported until the end of this iteration; without
        // it a message would show two numbers and not the format they belong to.
        SCOPED_TRACE(row.identifier);
        // The row count alone would accept a duplicate beside a missing row. With exactly 151 rows
        // and each value equal to its index, every format is covered once. A misplaced row ends
        // the test, since the rest of the table would be out of step too.
        ASSERT_EQ(row.value, index);
        EXPECT_EQ(static_cast<uint32_t>(row.format), row.value);
        // Fetched by the enumerator and not by the index, so the lookup goes through the same path
        // as engine code.
        const GraphicsFormatDesc& desc = GetGraphicsFormatDesc(row.format);
        // The descriptor holds sizes in uint8_t fields and the row in uint32_t. An expected value
        // above 255 could therefore never match; the largest block here has 32 bytes.
        EXPECT_EQ(desc.blockSize, row.blockBytes);
        EXPECT_EQ(desc.blockWidth, row.blockWidth);
        EXPECT_EQ(desc.blockHeight, row.blockHeight);
        EXPECT_EQ(desc.blockDepth, row.blockDepth);
        // Compared one channel at a time so that a failure names the position that differs.
        for (int channel = 0; channel < 4; ++channel)
            EXPECT_EQ(desc.swizzle[channel], row.swizzle[channel]) << "channel " << channel;
        // 0 in the row becomes kFormatNone, the end of the fallback chain.
        EXPECT_EQ(desc.fallbackFormat, AsFormat(row.fallback));
        EXPECT_EQ(desc.alphaFormat, AsFormat(row.alpha));
        // Looked up once and used for both counterparts; null for a row that has no override.
        const CorrectedRow* corrected = FindCorrection(row.value);
        // BGRA8 SInt shows the choice: its row says 64, the override says 65, and 65 is what the
        // descriptor must hold. RGBA8 sRGB has no override, so the 8 from its row is expected.
        EXPECT_EQ(desc.linearFormat, AsFormat(corrected != nullptr ? corrected->linear : row.linear));
        EXPECT_EQ(desc.srgbFormat, AsFormat(corrected != nullptr ? corrected->srgb : row.srgb));
        // The legacy columns are numbers too and need a cast to their own enumeration. Several
        // formats may name the same one: RGBA8 UNorm and RGBA8 sRGB both have RGBA32 (4).
        EXPECT_EQ(desc.textureFormat, static_cast<TextureFormat>(row.textureFormat));
        EXPECT_EQ(desc.renderTextureFormat, static_cast<RenderTextureFormat>(row.renderTextureFormat));
        EXPECT_EQ(desc.colorComponents, row.colorComponents);
        EXPECT_EQ(desc.alphaComponents, row.alphaComponents);
        // Even a format with nothing to store must have a string, never a null pointer. The test
        // stops here otherwise, before it compares the text or asks for the display name.
        ASSERT_NE(desc.name, nullptr);
        // Compares the characters; EXPECT_EQ on two char pointers would compare addresses.
        EXPECT_STREQ(desc.name, row.storedName);
        // The whole bit set is compared at once, which also covers bits that none of the
        // predicates below reads, such as packed (0x2) and extended range (0x2000).
        EXPECT_EQ(desc.flags, row.flags);
        // Checks the text built from several fields of the record. For DXT1 UNorm, three colour
        // components, no alpha, the scheme name and the number flags together give "RGB Compressed
        // DXT1 UNorm".
        EXPECT_EQ(GetFormatString(row.format), row.displayName);
        // The accessors read the same record.
        EXPECT_EQ(GetBlockSize(row.format), row.blockBytes);
        EXPECT_EQ(GetColorComponentCount(row.format), row.colorComponents);
        EXPECT_EQ(GetAlphaComponentCount(row.format), row.alphaComponents);
        // Measured against the descriptor and not the row, because the descriptor's counterparts
        // were checked above with the overrides already applied.
        EXPECT_EQ(GetLinearFormat(row.format), desc.linearFormat);
        EXPECT_EQ(GetSRGBFormat(row.format), desc.srgbFormat);
        EXPECT_EQ(GetTextureFormat(row.format), desc.textureFormat);
        EXPECT_EQ(GetRenderTextureFormat(row.format), desc.renderTextureFormat);
        // The masks are written as numbers on purpose of the comparison: using the
        // GraphicsFormatFlags names on both sides would let a renumbered flag pass unnoticed.
        EXPECT_EQ(IsCompressedFormat(row.format), (row.flags & 0x1) != 0);
        EXPECT_EQ(IsSRGBFormat(row.format), (row.flags & 0x4) != 0);
        EXPECT_EQ(IsDepthFormat(row.format), (row.flags & 0x100) != 0);
        EXPECT_EQ(IsStencilFormat(row.format), (row.flags & 0x200) != 0);
        EXPECT_EQ(IsNarrowAlphaFormat(row.format), (row.flags & 0x1000) != 0);
        // Both norm (0x8) and unsigned (0x10) must be set, since either bit also occurs without
        // the other. sRGB formats count as UNorm: 0x1c & 0x18 is 0x18. D16 UNorm does not, despite
        // its name: its flags are 0x10a, which have norm but not unsigned.
        EXPECT_EQ(IsUNormFormat(row.format), (row.flags & 0x18) == 0x18);
        EXPECT_EQ(IsSNormFormat(row.format), (row.flags & 0x28) == 0x28);
        // Needs integer (0x40) together with unsigned (0x10). S8 UInt has the flags 0x242, without
        // the unsigned bit, so the expected answer for it is false.
        EXPECT_EQ(IsUIntFormat(row.format), (row.flags & 0x50) == 0x50);
        EXPECT_EQ(IsSIntFormat(row.format), (row.flags & 0x60) == 0x60);
        // The braces select the overload of std::max that takes a list, which requires all its
        // elements to have one type; the three sides are all uint32_t.
        const uint32_t largestSide = std::max({row.blockWidth, row.blockHeight, row.blockDepth});
        // Having blocks is not enough, the format must carry the 0x400 flag. PVRTC 2BPP with 16 x
        // 8 blocks gives 16 and ETC2 gives 4, while DXT5 has 4 x 4 blocks without the flag and
        // gives 1.
        EXPECT_EQ(GetMinimumDimension(row.format), (row.flags & 0x400) != 0 ? largestSide : 1u);
    }
}

// Follows the counterpart links through the public accessors in both directions. The row test only
// compares numbers, so it would accept an override that is inconsistent in itself; this one would
// not.
TEST(GraphicsFormatTable, CorrectedCounterpartsPointAtEachOther)
{
    for (const CorrectedRow& row : kCorrectedRows)
    {
        const GraphicsFormat format = AsFormat(row.value);
        // The display name, since a CorrectedRow carries no identifier.
        SCOPED_TRACE(GetFormatString(format).c_str());
        // For BGR10A2XR sRGB (81) this is 82 and the sRGB side is 81; starting from 82 gives the
        // same two. For BGRA8 SInt both are 65.
        const GraphicsFormat linear = GetLinearFormat(format);
        const GraphicsFormat srgb = GetSRGBFormat(format);
        EXPECT_EQ(linear, AsFormat(row.linear));
        EXPECT_EQ(srgb, AsFormat(row.srgb));
        // Holds for the self-paired row as well, because a signed integer format has no sRGB flag.
        EXPECT_FALSE(IsSRGBFormat(linear));
        // Together with the next check this closes the loop: linear leads to sRGB and sRGB leads
        // back. A link that stops at its own format on one side of a pair fails one of the two.
        EXPECT_EQ(GetSRGBFormat(linear), srgb);
        EXPECT_EQ(GetLinearFormat(srgb), linear);
        // Both sides of a pair hold the same pixels: only the sRGB flag differs.
        EXPECT_EQ(GetBlockSize(linear), GetBlockSize(srgb));
        // Catches a link to a neighbour with different channels, such as one from BGRA (1 alpha
        // component) to BGR (0).
        EXPECT_EQ(GetAlphaComponentCount(linear), GetAlphaComponentCount(srgb));
        // Setting the sRGB bit on both sides removes it from the comparison. For the BGR10A2XR
        // pair, 0x301a and 0x301e both become 0x301e; any other differing bit would still show.
        EXPECT_EQ(GetGraphicsFormatDesc(linear).flags | 0x4, GetGraphicsFormatDesc(srgb).flags | 0x4);
    }
    // The signed-integer BGRA format has no sRGB form: it is its own pair, not the 3-channel one.
    EXPECT_EQ(GetLinearFormat(kFormatBGRA8_SInt), kFormatBGRA8_SInt);
    // States the consequence in terms of pixels: BGR8 SInt has no alpha component, so a
    // counterpart pointing there would give 0 here and lose the alpha channel.
    EXPECT_EQ(GetAlphaComponentCount(GetLinearFormat(kFormatBGRA8_SInt)), 1u);
    // A render texture of an extended-range format asked for in sRGB and back to linear.
    EXPECT_EQ(GetLinearFormat(GetRenderTextureGraphicsFormat(kRTFormatBGRA10101010_XR, true)), kFormatBGRA10XR_UNorm);
    // The sRGB wish turns the legacy format into 83, and its linear counterpart must be 84. If 83
    // were its own linear counterpart, the result would still be an sRGB format. No colour space
    // has to be set up, because this conversion takes the wish as it is.
    EXPECT_EQ(GetLinearFormat(GetRenderTextureGraphicsFormat(kRTFormatBGR101010_XR, true)), kFormatBGR10XR_UNorm);
}

// Checks each legacy texture format twice: by the functions that name its linear and sRGB formats
// directly, and by GetGraphicsFormat, which picks one of them from the wish and the active colour
// space. Then it covers the unused values and the CPU image formats.
TEST(GraphicsFormatTable, EveryLegacyTextureFormatRow)
{
    for (const LegacyTextureRow& row : kLegacyTextureRows)
    {
        // The number is the only label a row has; it is the legacy value and not the position in
        // the array.
        SCOPED_TRACE(row.value);
        EXPECT_EQ(static_cast<uint32_t>(row.format), row.value);
        EXPECT_EQ(GetLinearGraphicsFormatOfTextureFormat(row.format), AsFormat(row.linear));
        // An srgb of 0 is compared as kFormatNone: this function reports that there is no
        // counterpart and leaves falling back to the linear format to GetGraphicsFormat.
        EXPECT_EQ(GetSRGBGraphicsFormatOfTextureFormat(row.format), AsFormat(row.srgb));
        EXPECT_EQ(GetBytesPerPixelForTextureFormat(row.format), row.bytesPerPixel);
        // Taken from the row and not worked out from bytesPerPixel, as a size of 0 does not by
        // itself mean compressed: None has size 0 and is expected to be uncompressed.
        EXPECT_EQ(IsCompressedTextureFormat(row.format), row.compressed);
        EXPECT_EQ(IsCrunchedTextureFormat(row.format), row.crunched);
        // For PVRTC and ASTC this is 1, so it isn't compared with the block sides of the
        // GraphicsFormat.
        EXPECT_EQ(GetTextureFormatBlockDimension(row.format), row.blockDimension);
        // Must give 0 for a compressed format and otherwise agree with the plain size, as for
        // RGBA32 with 4 in both.
        EXPECT_EQ(GetUncompressedBytesPerPixel(row.format), row.compressed ? 0u : row.bytesPerPixel);
        {
            // The inner braces end this scope before the linear one is created, which matters
            // because both use the same shared value.
            ScopedTableColorSpace gamma(0);
            // In gamma space the wish has no effect: RGBA32 asked for in sRGB gives 8, the UNorm
            // format.
            EXPECT_EQ(GetGraphicsFormat(row.format, true), AsFormat(row.linear));
        }
        // Stays in force for the two checks that follow and ends with the iteration.
        ScopedTableColorSpace linear(1);
        // Here the wish counts. RGBA32 gives 4, its sRGB format; Alpha8 has no sRGB counterpart
        // and gives 54, its linear one, and not kFormatNone.
        EXPECT_EQ(GetGraphicsFormat(row.format, true), AsFormat(row.srgb != 0 ? row.srgb : row.linear));
        // Linear space alone doesn't select sRGB; the caller has to ask for it, as data textures
        // need their stored values unchanged.
        EXPECT_EQ(GetGraphicsFormat(row.format, false), AsFormat(row.linear));
    }
    // The values the table leaves out correspond to no format.
    for (uint32_t value : {35u, 36u, 37u, 38u, 39u, 40u, 54u, 55u, 56u, 57u, 58u, 59u, 72u})
    {
        // Well defined although these values have no enumerator, because TextureFormat has a fixed
        // underlying type. The list covers the two gaps and 72, the first value after the last
        // consecutive format.
        const TextureFormat format = static_cast<TextureFormat>(value);
        EXPECT_EQ(GetLinearGraphicsFormatOfTextureFormat(format), kFormatNone) << value;
        // Both functions must answer None, so neither may index a table with such a value as if it
        // were a neighbouring format.
        EXPECT_EQ(GetSRGBGraphicsFormatOfTextureFormat(format), kFormatNone) << value;
        // A size of 0 means that a buffer computed for an unknown format comes out empty.
        EXPECT_EQ(GetBytesPerPixelForTextureFormat(format), 0u) << value;
    }
    // The CPU image formats have sizes but no GraphicsFormat.
    const struct
    {
        // These start at 1000, far above the consecutive values, so the size lookup can't treat
        // the legacy value as a plain index for them.
        TextureFormat format;
        uint32_t bytes;
    } internal[] = {{kTexFormatABGR32, 4}, {kTexFormatLuminance8, 1}, {kTexFormatARGB1555, 2}};
    // The format number is added to the message because no trace is active in this loop.
    for (const auto& c : internal)
        EXPECT_EQ(GetBytesPerPixelForTextureFormat(c.format), c.bytes) << c.format;
}

// Checks the render texture conversion with both values of the sRGB wish. The expected default
// formats are written into the device capabilities first, so the result doesn't depend on the
// machine that runs the test.
TEST(GraphicsFormatTable, EveryLegacyRenderTextureFormatRow)
{
    // kRTFormatNone follows the last real format, so its value 29 is also the number of formats. A
    // new one added before it without a row here breaks the build.
    static_assert(sizeof(kLegacyRenderTextureRows) / sizeof(kLegacyRenderTextureRows[0]) == kRTFormatNone);
    // A reference to the shared capabilities: what is written through it is what the conversion
    // reads.
    GraphicsCaps& caps = GetGraphicsCaps();
    // A full copy taken before the first write, so that the end of the test can put back every
    // field.
    const GraphicsCaps saved = caps;
    // The two defaults are set to different formats; if the conversion mixed up the LDR and HDR
    // entries, the comparison would fail.
    caps.defaultFormats[kDefaultFormatLDR] = kFormatRGB10A2_UNorm;
    caps.defaultFormats[kDefaultFormatHDR] = kFormatRG11B10_UFloat;
    for (const LegacyRenderTextureRow& row : kLegacyRenderTextureRows)
    {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(static_cast<uint32_t>(row.format), row.value);
        // Only the Default and DefaultHDR rows have a negative value.
        if (row.linear < 0)
        {
            // Repeats the formats put into the capabilities above; the two places have to be
            // changed together.
            const GraphicsFormat expected =
                row.format == kRTFormatDefault ? kFormatRGB10A2_UNorm : kFormatRG11B10_UFloat;
            EXPECT_EQ(GetRenderTextureGraphicsFormat(row.format, false), expected);
            // The same format as without the wish: a device default is returned as it stands and
            // is not turned into its sRGB counterpart.
            EXPECT_EQ(GetRenderTextureGraphicsFormat(row.format, true), expected);
            // Needed before the casts below, where -1 would become 4294967295 and be taken for a
            // format number.
            continue;
        }
        EXPECT_EQ(GetRenderTextureGraphicsFormat(row.format, false), AsFormat(static_cast<uint32_t>(row.linear)));
        // ARGB32 gives 4 and ARGBHalf, which has no sRGB form, gives its linear 48. No
        // ScopedTableColorSpace is used, because this function doesn't look at the colour space.
        EXPECT_EQ(GetRenderTextureGraphicsFormat(row.format, true),
                  AsFormat(row.srgb != 0 ? row.srgb : static_cast<uint32_t>(row.linear)));
    }
    // Puts the shared capabilities back for the tests that run later. This line is reached because
    // the loop uses only EXPECT, which carries on after a failure; an ASSERT above it would return
    // early and leave the changed defaults in place, unless the restoring moved into a destructor.
    caps = saved;
}
