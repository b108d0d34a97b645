/*
 * Works out a word of usage bits for each graphics format, telling what the current context can do
 * with it. The base word comes from a table by format range and context level. On ES 2.0 and 3.0,
 * driver and WebGL extensions and a few capability flags then modify it; on other levels the table
 * has the last word. BuildFormatUsageGLES runs this over all formats and adds bits that follow
 * from sampling and rendering support. The context level, clamping and vendor flags in the
 * capabilities must be settled beforehand.
 */
#include "Runtime/GfxDevice/opengles/FormatUsageGLES.h"
#include <initializer_list>
#include "Runtime/GfxDevice/opengles/ContextLevelGLES.h"
#include "Runtime/GfxDevice/opengles/GLExtensionsGLES.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
// The words (hexadecimal usage bits) of a range of formats at the six levels that have a column
// of their own: 1, 2, 3, 5, 6, 13.
struct UsageRow
{
    // Both ends belong to the range, so a row for one format has first equal to last.
    int first;
    int last;
    uint32_t words[6];
};

// The ranges run from 0 to 150 without gaps or overlaps, so a format matches one row at most. When
// a range is split, both parts have to be kept, because a format without a row gets the word 0 and
// counts as unsupported.
const UsageRow kRows[] = {
    {0, 0, {0, 0, 0, 0, 0, 0}},
    {1, 2, {0x2, 0x2, 0x2, 0x2, 0x2, 0x2}},
    {3, 3, {0x2, 0x3, 0x3, 0x3, 0x33, 0x33}},
    {4, 4, {0x2, 0x33, 0x33, 0x33, 0x33, 0x33}},
    {5, 5, {0x3, 0x33, 0x33, 0x33, 0x33, 0x433}},
    {6, 6, {0x2, 0x33, 0x33, 0x33, 0x33, 0x433}},
    {7, 7, {0x33, 0x33, 0x33, 0x33, 0x33, 0x33}},
    {8, 8, {0x33, 0x33, 0x433, 0x433, 0x33, 0x433}},
    {9, 10, {0x2, 0x3, 0x3, 0x3, 0x33, 0x433}},
    {11, 11, {0x2, 0x3, 0x3, 0x3, 0x33, 0x33}},
    {12, 12, {0x2, 0x3, 0x403, 0x403, 0x33, 0x433}},
    {13, 14, {0, 0x11, 0x11, 0x11, 0x11, 0x411}},
    {15, 15, {0, 0x1, 0x1, 0x1, 0x11, 0x11}},
    {16, 16, {0, 0x11, 0x411, 0x411, 0x11, 0x411}},
    {17, 18, {0, 0x11, 0x11, 0x11, 0x11, 0x411}},
    {19, 19, {0, 0x1, 0x1, 0x1, 0x11, 0x11}},
    {20, 20, {0, 0x11, 0x411, 0x411, 0x11, 0x411}},
    {21, 22, {0x2, 0x2, 0x2, 0x2, 0x33, 0x433}},
    {23, 23, {0x2, 0x2, 0x2, 0x2, 0x33, 0x33}},
    {24, 24, {0x2, 0x2, 0x2, 0x2, 0x33, 0x433}},
    {25, 26, {0x2, 0x2, 0x2, 0x2, 0x33, 0x433}},
    {27, 27, {0x2, 0x2, 0x2, 0x2, 0x33, 0x33}},
    {28, 28, {0x2, 0x2, 0x2, 0x2, 0x33, 0x433}},
    {29, 30, {0, 0x11, 0x11, 0x11, 0x11, 0x411}},
    {31, 31, {0, 0x1, 0x1, 0x1, 0x11, 0x11}},
    {32, 32, {0, 0x11, 0x411, 0x411, 0x11, 0x411}},
    {33, 34, {0, 0x11, 0x11, 0x11, 0x11, 0x411}},
    {35, 35, {0, 0x1, 0x1, 0x1, 0x11, 0x11}},
    {36, 37, {0, 0x11, 0x411, 0x411, 0x11, 0x411}},
    {38, 38, {0, 0x11, 0x11, 0x11, 0x11, 0x411}},
    {39, 39, {0, 0x1, 0x1, 0x1, 0x11, 0x11}},
    {40, 41, {0, 0x11, 0x411, 0x411, 0x11, 0x411}},
    {42, 42, {0, 0x11, 0x11, 0x11, 0x11, 0x411}},
    {43, 43, {0, 0x1, 0x1, 0x1, 0x11, 0x11}},
    {44, 44, {0, 0x11, 0x411, 0x411, 0x11, 0x411}},
    {45, 46, {0, 0x3, 0x3, 0x33, 0x33, 0x433}},
    {47, 47, {0, 0x3, 0x3, 0x3, 0x33, 0x33}},
    {48, 48, {0, 0x3, 0x403, 0x433, 0x33, 0x433}},
    {49, 49, {0, 0x1, 0x401, 0x411, 0x33, 0x433}},
    {50, 50, {0, 0x1, 0x1, 0x11, 0x33, 0x433}},
    {51, 51, {0, 0x1, 0x1, 0x1, 0x33, 0x33}},
    {52, 52, {0, 0x1, 0x401, 0x411, 0x33, 0x433}},
    {53, 53, {0x3, 0x2, 0x2, 0x2, 0x2, 0x2}},
    {54, 54, {0x3, 0x3, 0x3, 0x3, 0x2, 0x3}},
    {55, 55, {0x2, 0x2, 0x2, 0x2, 0x2, 0x3}},
    {56, 56, {0x2, 0x3, 0x3, 0x3, 0x2, 0x3}},
    {57, 57, {0x2, 0x3, 0x3, 0x3, 0x3, 0x3}},
    {58, 58, {0x2, 0x3, 0x3, 0x3, 0x2, 0x3}},
    {59, 61, {0x2, 0x3, 0x3, 0x3, 0x3, 0x3}},
    {62, 65, {0, 0x1, 0x1, 0x1, 0x1, 0x1}},
    {66, 66, {0x13, 0x13, 0x13, 0x13, 0x13, 0x13}},
    {67, 67, {0x12, 0x12, 0x12, 0x12, 0x12, 0x12}},
    {68, 68, {0x12, 0x12, 0x12, 0x12, 0x13, 0x13}},
    {69, 69, {0x13, 0x13, 0x13, 0x13, 0x13, 0x13}},
    {70, 70, {0x13, 0x13, 0x13, 0x13, 0x12, 0x12}},
    {71, 71, {0x13, 0x13, 0x13, 0x13, 0x13, 0x13}},
    {72, 72, {0x2, 0x2, 0x2, 0x2, 0x13, 0x13}},
    {73, 73, {0x2, 0x3, 0x3, 0x3, 0x3, 0x3}},
    {74, 74, {0x2, 0x3, 0x3, 0x33, 0x33, 0x433}},
    {75, 75, {0x2, 0x33, 0x33, 0x33, 0x33, 0x433}},
    {76, 76, {0x2, 0x2, 0x2, 0x2, 0x13, 0x413}},
    {77, 77, {0, 0, 0, 0, 0, 0}},
    {78, 79, {0x2, 0x3, 0x3, 0x3, 0x3, 0x3}},
    {80, 86, {0, 0, 0, 0, 0, 0}},
    {87, 88, {0x2, 0x32, 0x32, 0x32, 0x32, 0x32}},
    {89, 89, {0, 0, 0, 0, 0, 0}},
    {90, 90, {0x31, 0x31, 0x31, 0x31, 0x33, 0x33}},
    {91, 91, {0, 0x31, 0x31, 0x31, 0x33, 0x33}},
    {92, 92, {0x10, 0x31, 0x31, 0x31, 0x33, 0x33}},
    {93, 94, {0, 0x31, 0x31, 0x31, 0x33, 0x33}},
    {95, 95, {0x2, 0x33, 0x33, 0x33, 0x33, 0x33}},
    {96, 101, {0x2, 0x2, 0x2, 0x2, 0x3, 0x3}},
    {102, 105, {0x2, 0x2, 0x2, 0x2, 0x3, 0x3}},
    {106, 109, {0x2, 0x2, 0x2, 0x2, 0x2, 0x3}},
    {110, 117, {0x2, 0x2, 0x2, 0x2, 0x2, 0x2}},
    {118, 128, {0x2, 0x3, 0x3, 0x3, 0x2, 0x3}},
    {129, 140, {0x2, 0x2, 0x2, 0x3, 0x2, 0x2}},
    {141, 141, {0x2, 0x2, 0x2, 0x2, 0x2, 0x2}},
    {142, 142, {0, 0x10, 0x10, 0x10, 0x12, 0x12}},
    {143, 143, {0x2, 0x2, 0x2, 0x2, 0x2, 0x2}},
    {144, 144, {0, 0, 0, 0, 0, 0}},
    {145, 150, {0x2, 0x2, 0x2, 0x2, 0x2, 0x2}},
};

// The column whose words a level takes for a format.
int ColumnOf(int level, int format)
{
    // ES 3.1 with the extension pack differs from plain 3.1 just for these formats, where it takes
    // the ES 3.2 column: format 74 gets 0x33 instead of 0x3, and format 129 gets 0x3 instead of
    // 0x2.
    const bool astcOr74 = (format >= 129 && format <= 140) || format == 74;
    // BPTC compression became core in GL 4.2, so there formats 106 to 109 already use the GL 4.3
    // column and get 0x3, while the others keep the column of the earlier desktop levels.
    const bool bptc = format >= 106 && format <= 109;
    switch (level)
    {
        case kGLES20: return 0;
        case kGLES30: return 1;
        case kGLES31: return 2;
        case kGLES31AEP: return astcOr74 ? 3 : 2;
        case kGLES32: return 3;
        case kGL32:
        case kGL33:
        case kGL40:
        case kGL41: return 4;
        case kGL42: return bptc ? 5 : 4;
        case kGL43:
        case kGL44:
        case kGL45: return 5;
        default: return -1;
    }
}

uint32_t BaseWord(int level, int format)
{
    const int column = ColumnOf(level, format);
    if (column < 0)
        return 0;
    for (const UsageRow& row : kRows)
    {
        if (format >= row.first && format <= row.last)
            return row.words[column];
    }
    return 0;
}

bool In(int format, std::initializer_list<int> formats)
{
    for (int f : formats)
    {
        if (f == format)
            return true;
    }
    return false;
}
} // namespace

uint32_t GetFormatUsageWordGLES(const GraphicsCaps& caps, int f)
{
    const int level = caps.glesCaps.contextLevel;
    // For format 8 on ES 3.0 this is column 1 of its row, 0x33. An unknown level gives 0 and
    // returns just below.
    uint32_t w = BaseWord(level, f);
    if (level != kGLES20 && level != kGLES30)
        return w;
    const bool l1 = level == kGLES20;
    const bool l2 = level == kGLES30;
    // Extension tests count only when the driver is not clamped to the core features.
    const bool unclamped = !caps.glesCaps.forceClamped;
    // The bare numbers passed in from here on are GLExtensionGLES values, so renumbering that
    // enumeration would silently change these tests. With forceClamped set, both helpers answer
    // false and the base word gains nothing from extensions.
    auto ext = [unclamped](int e) { return unclamped && HasExtensionGLES(static_cast<GLExtensionGLES>(e)); };
    auto web = [unclamped](int e) { return unclamped && HasWebExtensionGLES(static_cast<GLWebExtensionGLES>(e)); };
    const bool sparse = ext(kGL_ARB_sparse_texture);

    // The tests from here on only add bits, so their order doesn't matter. The exception is the
    // AMD case for formats 118 to 128, which replaces the word.
    if ((f == 1 && ext(90)) || (f == 2 && ext(91)))
        w |= 0x3;
    if ((f == 5 || f == 6) && l1 && ext(88))
        w |= 0x33;
    // The sparse texture extension contributes bit 0x4: format 8 on ES 3.0 goes from 0x33 to 0x37.
    if ((f == 5 || f == 6 || f == 8) && sparse)
        w |= 0x4;
    if (In(f, {9, 10, 12}))
    {
        // On ES 2.0 the same extension gives one bit less: the base word 0x2 becomes 0x32, without
        // 0x1, while ES 3.0 reaches 0x33.
        if (ext(71))
            w |= l1 ? 0x32 : 0x33;
        if (l2 && sparse)
            w |= 0x7;
    }
    // These formats already have 0x11 on ES 3.0, so 0x4 is the new bit. Formats 39 and 43, tested
    // next, have only 0x1 and become 0x5, which keeps 0x10 out.
    if (l2 && sparse && In(f, {13, 14, 17, 18, 29, 30, 33, 34, 38, 42, 16, 20, 32, 36, 37, 40, 41, 44}))
        w |= 0x15;
    if (l2 && sparse && (f == 39 || f == 43))
        w |= 0x5;
    if (In(f, {21, 22, 24}) && ext(87))
        w |= l1 ? 0x32 : 0x33;
    if ((f == 23 || f == 27) && l2 && ext(87))
        w |= 0x3;
    if (In(f, {25, 26, 28}))
    {
        if (ext(71))
            w |= 0x32;
        if (l2 && ext(87))
            w |= 0x3;
    }
    if (f == 45 || f == 46 || f == 48)
    {
        // The base word of these formats is 0 on ES 2.0, so whatever they can do there comes from
        // the extensions in this branch. For format 48, 139 and 140 together give 0x1 | 0x2 = 0x3.
        if (l1)
        {
            if (ext(53) || (f == 48 && ext(54)))
                w |= 0x30;
            if (f == 48 && ext(139))
                w |= 0x1;
            if (ext(140))
                w |= 0x2;
            // All three extensions have to be present for this combination; one or two of them add
            // no more than the separate tests above.
            if (ext(54) && ext(88) && ext(139))
                w |= 0x31;
        }
        else
        {
            if (ext(53) || ext(54))
                w |= 0x33;
            if (sparse)
                w |= 0x7;
        }
    }
    if (f == 47 && l1)
    {
        if (ext(139))
            w |= 0x1;
        if (ext(140))
            w |= 0x2;
    }
    // The bits of several extensions add up. On ES 3.0 the base is 0x1; with 53, 138 and sparse
    // textures the word becomes 0x1 | 0x11 | 0x3 | 0x5 = 0x17.
    if (f == 49 || f == 50)
    {
        if (ext(53))
            w |= l1 ? 0x10 : 0x11;
        if (ext(138))
            w |= l1 ? 0x2 : 0x3;
        if (l2 && sparse)
            w |= 0x5;
    }
    if (f == 51)
    {
        if (l1 && ext(137))
            w |= 0x1;
        if (ext(138))
            w |= l1 ? 0x2 : 0x3;
    }
    if (f == 52)
    {
        // A WebGL context may report float color buffers under its own extension name, which
        // counts the same as 53.
        if (ext(53) || web(kWEBGL_color_buffer_float))
            w |= l1 ? 0x10 : 0x11;
        if (l1 && ext(137))
            w |= 0x1;
        if (ext(138))
            w |= l1 ? 0x2 : 0x3;
        if (l2 && sparse)
            w |= 0x5;
    }
    if (f == 55 && l2 && ext(87))
        w |= 0x3;
    if ((f == 56 || f == 58) && l1 && ext(42))
        w |= 0x3;
    if ((f == 57 || f == 59) && l1 && (ext(4) || ext(84) || ext(99) || ext(42)))
        w |= 0x3;
    if (f == 68 && sparse)
        w |= 0x4;
    if (f == 73)
    {
        if (l1 && (ext(6) || ext(115)))
            w |= 0x3;
        // Extension 2 helps on ES 2.0 only together with 6, whereas on ES 3.0, where the base is
        // already 0x3, it is enough by itself.
        if ((l1 && ext(6) && ext(2)) || (l2 && ext(2)))
            w |= 0x33;
        if (l2 && sparse)
            w |= 0x7;
    }
    if (f == 74)
    {
        if (l1 && ext(6))
            w |= 0x3;
        // Either 115 alone or the pair of 6 and 2 lifts the word to 0x33; with 6 alone it stays at
        // 0x3.
        if (l1 && (ext(115) || (ext(6) && ext(2))))
            w |= 0x33;
        if (l2 && (ext(2) || ext(53)))
            w |= 0x33;
        if (l2 && sparse)
            w |= 0x7;
    }
    if (f == 75)
    {
        if (l1 && ext(94))
            w |= 0x33;
        if (l2 && sparse)
            w |= 0x37;
    }
    if (f == 88 && l1 && (ext(4) || ext(84) || ext(99) || ext(42)))
        w |= 0x32;
    if (f == 91 && l1 && ext(123))
        w |= 0x31;
    if (f == 92 && l1 && ext(133))
        w |= 0x31;
    // The Intel flag is a capability rather than an extension test, so on ES 3.0 it grants these
    // sRGB formats even when the driver is clamped to core features.
    if (In(f, {96, 98, 100}) && (ext(76) || ext(117) || web(kWEBGL_compressed_texture_s3tc_srgb) || (l2 && caps.glesCaps.isIntel)))
        w |= 0x3;
    if (In(f, {97, 99, 101}) &&
        (ext(81) || web(kWEBGL_compressed_texture_s3tc) || web(kWEBKIT_WEBGL_compressed_texture_s3tc)))
        w |= 0x3;
    if (f >= 102 && f <= 105 && (ext(38) || ext(80)))
        w |= 0x3;
    if (f >= 106 && f <= 109 && ext(37))
        w |= 0x3;
    if (In(f, {110, 112, 114, 116}) && ext(70))
        w |= 0x3;
    if (In(f, {111, 113, 115, 117}) && (ext(98) || web(kWEBGL_compressed_texture_pvrtc)))
        w |= 0x3;
    if (f >= 118 && f <= 128)
    {
        // Format 118 is also satisfied by the ETC1 extensions, as its ES 2.0 row in the format
        // table uses the ETC1 constant. The formats after it need ETC2 support.
        const bool etc = ext(19) || web(kWEBGL_compressed_texture_es3) ||
                         (f == 118 && (ext(121) || web(kWEBGL_compressed_texture_etc1)));
        if (l1 && etc)
            w |= 0x3;
        // Level 2 on AMD: decoding only, no filtering claim.
        if (l2 && caps.glesCaps.isAmd)
            w = 0x2;
    }
    if (f >= 129 && f <= 140 && (ext(103) || web(kWEBGL_compressed_texture_astc_ldr)))
        w |= 0x3;
    if (f == 142 && l1 && caps.hasNativeDepthTexture)
        w |= 0x10;
    // Applies to both levels that get this far: the base word 0x2 becomes 0x12.
    if (f == 143 && caps.hasShadowSamplers)
        w |= 0x10;
    if (f >= 145 && f <= 150 && ext(104))
        w |= 0x3;
    return w;
}

// usage must have room for kGraphicsFormatCount words. Each of them is overwritten, so the array
// needs no clearing before the call.
void BuildFormatUsageGLES(const GraphicsCaps& caps, uint32_t usage[kGraphicsFormatCount])
{
    for (int f = 0; f < static_cast<int>(kGraphicsFormatCount); ++f)
    {
        uint32_t w = GetFormatUsageWordGLES(caps, f);
        const GraphicsFormat format = static_cast<GraphicsFormat>(f);
        // The three bits inside describe ways of using a texture that can be sampled, so a format
        // without the sample bit gets none of them, whatever the format tests would say.
        if (w & (1u << kUsageSample))
        {
            if (GraphicsCaps::IsUsageBit6Format(format))
                w |= 1u << kUsageBit6;
            if (GraphicsCaps::IsUsageBit7Format(format))
                w |= 1u << kUsageBit7;
            if (GraphicsCaps::IsSetPixelsFormat(format))
                w |= 1u << kUsageSetPixels32;
        }
        // Reading pixels back goes through a framebuffer, so the format has to be renderable
        // first. This test is made on the caps object, unlike the static ones above, and can
        // therefore differ between devices.
        if ((w & (1u << kUsageRender)) && caps.IsReadPixelsFormat(format))
            w |= 1u << kUsageReadPixels;
        usage[f] = w;
    }
}
