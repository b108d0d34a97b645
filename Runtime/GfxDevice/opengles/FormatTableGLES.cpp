/*
 * Translates engine enumeration values to GL constants, by tables whose position is the engine
 * value. The FormatTableGLES object holds the tables that differ between devices: Build fills them
 * from the capabilities and the context level, and the getters only read them, so Build has to run
 * before formats or labels are looked up. The free functions at the end use constant tables
 * through one bounds-checked lookup. Inserting or moving an entry in any table changes the meaning
 * of the engine values after it.
 */
#include "Runtime/GfxDevice/opengles/FormatTableGLES.h"
#include "Runtime/GfxDevice/opengles/ContextLevelGLES.h"
#include <initializer_list>
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
// Position is the texture dimension minus 2, so dimension 4 finds the cube map at position 2.
// GetTextureDimension searches the same table backwards and adds the 2 again.
const uint32_t kTargetsByDimension[6] = {GL_TEXTURE_2D,       GL_TEXTURE_3D,             GL_TEXTURE_CUBE_MAP,
                                         GL_TEXTURE_2D_ARRAY, GL_TEXTURE_CUBE_MAP_ARRAY, GL_TEXTURE_BUFFER};

struct SamplerDimension
{
    uint32_t samplerType;
    int dimension;
};
// Lets a sampler type reflected from a shader be resolved to the dimension of the texture it
// needs. Shadow, multisample and integer variants share the dimension of the plain sampler, and a
// type without an entry ends up as -1.
const SamplerDimension kSamplerDimensions[] = {
    {GL_SAMPLER_2D, 2},
    {GL_SAMPLER_2D_SHADOW, 2},
    {GL_SAMPLER_2D_MULTISAMPLE, 2},
    {GL_INT_SAMPLER_2D, 2},
    {GL_INT_SAMPLER_2D_MULTISAMPLE, 2},
    {GL_UNSIGNED_INT_SAMPLER_2D, 2},
    {GL_UNSIGNED_INT_SAMPLER_2D_MULTISAMPLE, 2},
    {GL_SAMPLER_3D, 3},
    {GL_INT_SAMPLER_3D, 3},
    {GL_UNSIGNED_INT_SAMPLER_3D, 3},
    {GL_SAMPLER_CUBE, 4},
    {GL_SAMPLER_CUBE_SHADOW, 4},
    {GL_INT_SAMPLER_CUBE, 4},
    {GL_UNSIGNED_INT_SAMPLER_CUBE, 4},
    {GL_SAMPLER_2D_ARRAY, 5},
    {GL_SAMPLER_CUBE_MAP_ARRAY, 6},
    {GL_SAMPLER_BUFFER, 7},
    {GL_INT_SAMPLER_BUFFER, 7},
    {GL_UNSIGNED_INT_SAMPLER_BUFFER, 7},
};

// The table size is deduced from the array, so the bounds check follows when entries are added.
// The 0 for an index out of range is also the value of GL_POINTS, GL_ZERO and GL_NONE, so in
// tables holding these a caller can't tell the two cases apart.
template <size_t N>
uint32_t Lookup(const uint32_t (&table)[N], int index)
{
    return index >= 0 && static_cast<size_t>(index) < N ? table[index] : 0u;
}
} // namespace

// The extra target lists are constructed one by one because each takes the memory label. Format
// and vertex format rows start empty through their member initializers, and the framebuffer
// targets hold a usable value even before Build.
FormatTableGLES::FormatTableGLES()
    : m_FramebufferTargets{GL_FRAMEBUFFER, GL_FRAMEBUFFER},
      m_ExtraTargets{dynamic_array<uint32_t>(kMemGfxDevice), dynamic_array<uint32_t>(kMemGfxDevice),
                     dynamic_array<uint32_t>(kMemGfxDevice), dynamic_array<uint32_t>(kMemGfxDevice),
                     dynamic_array<uint32_t>(kMemGfxDevice), dynamic_array<uint32_t>(kMemGfxDevice)},
      m_LabelIdentifiers{}
{
}

// May run again for another level or other capabilities: formats, vertex formats, labels and
// framebuffer targets are all rewritten. Extra texture targets are left as they are, so candidates
// added earlier survive.
void FormatTableGLES::Build(const GraphicsCaps& caps, int level)
{
    BuildFormats(caps, level);

    const bool l1 = level == kGLES20;
    m_VertexFormats[0] = {GL_FLOAT, 0};
    // The OES extension's half-float constant has a different value from the core one, so an ES
    // 2.0 context must be given its own. BuildFormats makes the same choice for texture data.
    m_VertexFormats[1] = {l1 ? static_cast<uint32_t>(GL_HALF_FLOAT_OES) : static_cast<uint32_t>(GL_HALF_FLOAT), 0};
    // Normalized integers reach the shader as fractions: an unsigned byte of 255 reads as 1.0, a
    // signed byte of 127 too.
    m_VertexFormats[2] = {GL_UNSIGNED_BYTE, VertexFormatGLES::kFlagNormalized};
    m_VertexFormats[3] = {GL_BYTE, VertexFormatGLES::kFlagNormalized};
    m_VertexFormats[4] = {GL_UNSIGNED_SHORT, VertexFormatGLES::kFlagNormalized};
    m_VertexFormats[5] = {GL_SHORT, VertexFormatGLES::kFlagNormalized};
    // Integer attributes need ES 3; below it they are plain numbers.
    const uint32_t integer = l1 ? 0u : static_cast<uint32_t>(VertexFormatGLES::kFlagInteger);
    const uint32_t integerTypes[6] = {GL_UNSIGNED_BYTE, GL_BYTE, GL_UNSIGNED_SHORT, GL_SHORT, GL_UNSIGNED_INT, GL_INT};
    // Fills positions 6 to 11, the last six of the twelve vertex formats, in the order of
    // integerTypes.
    for (int i = 0; i < 6; ++i)
        m_VertexFormats[6 + i] = {integerTypes[i], integer};

    // Position is the label object kind. The first five use the constants of the debug label
    // extension, the others the ordinary GL object constants.
    const uint32_t labels[kLabelObjectKindCountGLES] = {
        GL_BUFFER_OBJECT_EXT, GL_SHADER_OBJECT_EXT, GL_PROGRAM_OBJECT_EXT, GL_VERTEX_ARRAY_OBJECT_EXT,
        GL_QUERY_OBJECT_EXT,  GL_TRANSFORM_FEEDBACK, GL_SAMPLER,          GL_TEXTURE,
        GL_RENDERBUFFER,      GL_FRAMEBUFFER};
    for (int i = 0; i < kLabelObjectKindCountGLES; ++i)
        m_LabelIdentifiers[i] = labels[i];

    // Separate draw and read bindings are used only where a multisample resolve can copy between
    // two framebuffers. Otherwise both slots name the one binding point, and binding for reading
    // also replaces the framebuffer being drawn to.
    if (caps.glesCaps.hasMultisampleResolve)
    {
        m_FramebufferTargets[0] = GL_DRAW_FRAMEBUFFER;
        m_FramebufferTargets[1] = GL_READ_FRAMEBUFFER;
    }
    else
    {
        m_FramebufferTargets[0] = m_FramebufferTargets[1] = GL_FRAMEBUFFER;
    }
}

// Writes one row per format, choosing constants by level and driver features. The order matters
// where a row is patched or copied after being set: row 91 has to be final before 92 and 142 may
// copy it. Formats not set here, such as 0, 77 and 144, keep the empty row.
void FormatTableGLES::BuildFormats(const GraphicsCaps& caps, int level)
{
    const GraphicsCapsGLES& g = caps.glesCaps;
    // Goes into each row written through the two helpers below. A row that must not use immutable
    // storage is either cleared of it afterwards or written directly.
    const uint32_t storage = g.hasTextureStorage ? static_cast<uint32_t>(FormatDescGLES::kFlagTextureStorage) : 0u;
    // Immutable storage demands sized internal formats, while ES 2.0's glTexImage2D works with
    // unsized ones. Only an ES 2.0 context without storage therefore gets the unsized sRGB
    // constants.
    const bool l1NoStorage = level == kGLES20 && !g.hasTextureStorage;
    const bool srgbRendering = caps.hasSRGBReadWrite;
    const bool swizzle = g.hasTextureSwizzle;
    const uint32_t halfType = level == kGLES20 ? static_cast<uint32_t>(GL_HALF_FLOAT_OES) : static_cast<uint32_t>(GL_HALF_FLOAT);

    // Drops rows of an earlier build, so that a format which is not set this time can't keep old
    // constants.
    for (FormatDescGLES& row : m_Formats)
        row = FormatDescGLES();
    auto set = [this, storage](int format, uint32_t internal, uint32_t external, uint32_t type) {
        m_Formats[format] = {internal, external, type, storage};
    };
    // Compressed uploads pass only an internal format to GL, hence no external format or type. A
    // row with type 0 but a nonzero internal format is thus a compressed one.
    auto compressed = [this, storage](int format, uint32_t internal) { m_Formats[format] = {internal, 0, 0, storage}; };

    set(1, GL_SR8_EXT, GL_RED, GL_UNSIGNED_BYTE);
    set(2, GL_SRG8_EXT, GL_RG, GL_UNSIGNED_BYTE);
    // Both formats receive the same row, including the ES 2.0 adjustment inside the loop.
    for (int format : {3, 56})
    {
        set(format, GL_SRGB8, GL_RGB, GL_UNSIGNED_BYTE);
        if (l1NoStorage)
        {
            m_Formats[format].internalFormat = GL_SRGB_EXT;
            if (srgbRendering)
                m_Formats[format].externalFormat = GL_SRGB_EXT;
        }
    }
    set(4, GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE);
    if (l1NoStorage)
    {
        m_Formats[4].internalFormat = GL_SRGB_ALPHA_EXT;
        if (srgbRendering)
            m_Formats[4].externalFormat = GL_SRGB_ALPHA_EXT;
    }
    // Without red and red-green textures, a single channel is kept as luminance. The shader still
    // finds the value in red, but green and blue repeat it instead of reading 0.
    if (g.hasRGTextures)
        set(5, GL_R8, GL_RED, GL_UNSIGNED_BYTE);
    else
        set(5, GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE);
    set(6, GL_RG8, GL_RG, GL_UNSIGNED_BYTE);
    set(7, GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE);
    set(8, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
    // The arrays from here to f32 are indexed by the number of channels minus one. Integer
    // textures need the separate _INTEGER external formats, because GL rejects an upload that
    // mixes integer and non-integer formats.
    const uint32_t channels[4] = {GL_RED, GL_RG, GL_RGB, GL_RGBA};
    const uint32_t integerChannels[4] = {GL_RED_INTEGER, GL_RG_INTEGER, GL_RGB_INTEGER, GL_RGBA_INTEGER};
    const uint32_t snorm8[4] = {GL_R8_SNORM, GL_RG8_SNORM, GL_RGB8_SNORM, GL_RGBA8_SNORM};
    const uint32_t ui8[4] = {GL_R8UI, GL_RG8UI, GL_RGB8UI, GL_RGBA8UI};
    const uint32_t i8[4] = {GL_R8I, GL_RG8I, GL_RGB8I, GL_RGBA8I};
    const uint32_t unorm16[4] = {GL_R16, GL_RG16, GL_RGB16, GL_RGBA16};
    const uint32_t snorm16[4] = {GL_R16_SNORM, GL_RG16_SNORM, GL_RGB16_SNORM, GL_RGBA16_SNORM};
    const uint32_t ui16[4] = {GL_R16UI, GL_RG16UI, GL_RGB16UI, GL_RGBA16UI};
    const uint32_t i16[4] = {GL_R16I, GL_RG16I, GL_RGB16I, GL_RGBA16I};
    const uint32_t ui32[4] = {GL_R32UI, GL_RG32UI, GL_RGB32UI, GL_RGBA32UI};
    const uint32_t i32[4] = {GL_R32I, GL_RG32I, GL_RGB32I, GL_RGBA32I};
    const uint32_t f16[4] = {GL_R16F, GL_RG16F, GL_RGB16F, GL_RGBA16F};
    const uint32_t f32[4] = {GL_R32F, GL_RG32F, GL_RGB32F, GL_RGBA32F};
    // Fills rows 9 to 52 as eleven groups of four, one to four channels each. The row is the
    // group's first format plus c: for c = 2, 45 + 2 = 47 gets GL_RGB16F with GL_RGB and the
    // half-float type of the level.
    for (int c = 0; c < 4; ++c)
    {
        set(9 + c, snorm8[c], channels[c], GL_BYTE);
        set(13 + c, ui8[c], integerChannels[c], GL_UNSIGNED_BYTE);
        set(17 + c, i8[c], integerChannels[c], GL_BYTE);
        set(21 + c, unorm16[c], channels[c], GL_UNSIGNED_SHORT);
        set(25 + c, snorm16[c], channels[c], GL_SHORT);
        set(29 + c, ui16[c], integerChannels[c], GL_UNSIGNED_SHORT);
        set(33 + c, i16[c], integerChannels[c], GL_SHORT);
        set(37 + c, ui32[c], integerChannels[c], GL_UNSIGNED_INT);
        set(41 + c, i32[c], integerChannels[c], GL_INT);
        set(45 + c, f16[c], channels[c], halfType);
        set(49 + c, f32[c], channels[c], GL_FLOAT);
    }
    set(55, GL_R16, GL_RED, GL_UNSIGNED_SHORT);
    set(89, GL_RGBA32F, GL_RGBA, GL_FLOAT);
    set(53, GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE);
    if (!swizzle)
        m_Formats[53].flags = 0;
    // With swizzling, the alpha values are stored in the red channel and read as alpha only once
    // the texture's swizzle routes them there. Without it the unsized GL_ALPHA is used, which
    // glTexStorage does not accept, so the row carries no storage flag.
    if (swizzle)
        set(54, GL_R8, GL_RED, GL_UNSIGNED_BYTE);
    else
        m_Formats[54] = {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 0};
    set(57, GL_SRGB8_ALPHA8, swizzle ? GL_RGBA : GL_BGRA_EXT, GL_UNSIGNED_BYTE);
    if (l1NoStorage)
        m_Formats[57].internalFormat = GL_SRGB_ALPHA_EXT;
    set(58, GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE);
    // Blue-first data has three routes. With swizzling it is uploaded as if it were RGBA, and the
    // texture's swizzle has to exchange red and blue. Desktop GL reorders during upload, from an
    // external BGRA to an internal RGBA8. ES has no such conversion and needs BGRA on both sides,
    // sized when storage is available.
    if (swizzle)
        set(59, l1NoStorage ? GL_RGBA : GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
    else if (IsDesktopLevelGLES(level))
        set(59, GL_RGBA8, GL_BGRA_EXT, GL_UNSIGNED_BYTE);
    else
        set(59, g.hasTextureStorage ? GL_BGRA8_EXT : GL_BGRA_EXT, GL_BGRA_EXT, GL_UNSIGNED_BYTE);
    set(60, GL_RGB8_SNORM, GL_RGB, GL_BYTE);
    set(61, GL_RGBA8_SNORM, GL_RGBA, GL_BYTE);
    set(62, GL_RGB8UI, GL_RGB_INTEGER, GL_UNSIGNED_BYTE);
    set(63, GL_RGBA8UI, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE);
    set(64, GL_RGB8I, GL_RGB_INTEGER, GL_BYTE);
    set(65, GL_RGBA8I, GL_RGBA_INTEGER, GL_BYTE);
    // These three formats are the same to GL; the pairs in the two loops that follow share a row
    // in the same way.
    for (int format : {66, 67, 143})
        set(format, GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4);
    for (int format : {68, 69})
        set(format, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5);
    for (int format : {70, 71})
        set(format, GL_RGB5_A1, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1);
    set(72, GL_RGB5_A1, GL_BGRA_EXT, GL_UNSIGNED_SHORT_5_5_5_1);
    set(73, GL_RGB9_E5, GL_RGB, GL_UNSIGNED_INT_5_9_9_9_REV);
    set(74, GL_R11F_G11F_B10F, GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV);
    for (int format : {75, 78})
        set(format, GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV);
    for (int format : {76, 79})
        set(format, GL_RGB10_A2UI, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV);
    set(87, GL_SRGB8, GL_RGBA, GL_UNSIGNED_BYTE);
    if (l1NoStorage)
        m_Formats[87].internalFormat = GL_SRGB_EXT;
    set(88, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
    set(90, g.hasNvDepthNonlinear ? GL_DEPTH_COMPONENT16_NONLINEAR_NV : GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT,
        GL_UNSIGNED_SHORT);
    // The fallback changes the type together with the internal format, so depth data for this row
    // is 32 bits per texel in one case and 16 in the other.
    if (g.hasDepth24)
        set(91, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT);
    else
        set(91, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT);
    // Without packed depth-stencil, these formats take whatever row 91 became, and so have depth
    // only. On a driver that lacks 24-bit depth as well, they end as 16-bit depth.
    for (int format : {92, 142})
    {
        if (g.hasPackedDepthStencil)
            set(format, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8);
        else
            m_Formats[format] = m_Formats[91];
    }
    set(93, GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT);
    set(94, GL_DEPTH32F_STENCIL8, GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV);
    set(95, GL_STENCIL_INDEX8, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE);

    // sRGB and linear variants alternate, so rows 96, 98 and 100 are sRGB and 97, 99 and 101
    // linear. FormatUsageGLES.cpp tests different extensions for the two sets and depends on this
    // order.
    const uint32_t s3tc[6] = {GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT1_EXT, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT,
                              GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT,
                              GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT};
    for (int i = 0; i < 6; ++i)
    {
        compressed(96 + i, s3tc[i]);
        // Clearing the flag keeps these textures away from immutable storage on such drivers,
        // while the internal format stays valid for ordinary allocation.
        if (g.isVivanteWorkaround)
            m_Formats[96 + i].flags = 0;
    }
    const uint32_t rgtc[4] = {GL_COMPRESSED_RED_RGTC1, GL_COMPRESSED_SIGNED_RED_RGTC1, GL_COMPRESSED_RG_RGTC2,
                              GL_COMPRESSED_SIGNED_RG_RGTC2};
    const uint32_t bptc[4] = {GL_COMPRESSED_RGB_BPTC_UNSIGNED_FLOAT, GL_COMPRESSED_RGB_BPTC_SIGNED_FLOAT,
                              GL_COMPRESSED_SRGB_ALPHA_BPTC_UNORM, GL_COMPRESSED_RGBA_BPTC_UNORM};
    // One loop fills two neighbouring blocks: RGTC in rows 102 to 105 and BPTC in 106 to 109.
    for (int i = 0; i < 4; ++i)
    {
        compressed(102 + i, rgtc[i]);
        compressed(106 + i, bptc[i]);
    }
    // Again sRGB before linear in each pair, for rows 110 to 117; the first four have no alpha,
    // the last four do.
    const uint32_t pvrtc[8] = {GL_COMPRESSED_SRGB_PVRTC_2BPPV1_EXT,       GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG,
                               GL_COMPRESSED_SRGB_PVRTC_4BPPV1_EXT,       GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG,
                               GL_COMPRESSED_SRGB_ALPHA_PVRTC_2BPPV1_EXT, GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG,
                               GL_COMPRESSED_SRGB_ALPHA_PVRTC_4BPPV1_EXT, GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG};
    for (int i = 0; i < 8; ++i)
        compressed(110 + i, pvrtc[i]);
    // ETC2 decoders also read ETC1 data, so from ES 3.0 on the ETC2 constant serves the same
    // texture data without the ETC1 extension.
    compressed(118, level == kGLES20 ? GL_ETC1_RGB8_OES : GL_COMPRESSED_RGB8_ETC2);
    const uint32_t etc2[10] = {GL_COMPRESSED_SRGB8_ETC2,
                               GL_COMPRESSED_RGB8_ETC2,
                               GL_COMPRESSED_SRGB8_PUNCHTHROUGH_ALPHA1_ETC2,
                               GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2,
                               GL_COMPRESSED_SRGB8_ALPHA8_ETC2_EAC,
                               GL_COMPRESSED_RGBA8_ETC2_EAC,
                               GL_COMPRESSED_R11_EAC,
                               GL_COMPRESSED_SIGNED_R11_EAC,
                               GL_COMPRESSED_RG11_EAC,
                               GL_COMPRESSED_SIGNED_RG11_EAC};
    for (int i = 0; i < 10; ++i)
        compressed(119 + i, etc2[i]);
    const uint32_t astcSRGB[6] = {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_4x4_KHR, GL_COMPRESSED_SRGB8_ALPHA8_ASTC_5x5_KHR,
                                  GL_COMPRESSED_SRGB8_ALPHA8_ASTC_6x6_KHR, GL_COMPRESSED_SRGB8_ALPHA8_ASTC_8x8_KHR,
                                  GL_COMPRESSED_SRGB8_ALPHA8_ASTC_10x10_KHR, GL_COMPRESSED_SRGB8_ALPHA8_ASTC_12x12_KHR};
    const uint32_t astc[6] = {GL_COMPRESSED_RGBA_ASTC_4x4_KHR, GL_COMPRESSED_RGBA_ASTC_5x5_KHR,
                              GL_COMPRESSED_RGBA_ASTC_6x6_KHR, GL_COMPRESSED_RGBA_ASTC_8x8_KHR,
                              GL_COMPRESSED_RGBA_ASTC_10x10_KHR, GL_COMPRESSED_RGBA_ASTC_12x12_KHR};
    // Each block size fills three rows: sRGB and linear next to each other, and the linear
    // constant once more in the rows from 145. For i = 2, the 6x6 block, these are 133, 134 and
    // 147.
    for (int i = 0; i < 6; ++i)
    {
        compressed(129 + 2 * i, astcSRGB[i]);
        compressed(130 + 2 * i, astc[i]);
        compressed(145 + i, astc[i]);
    }
}

const FormatDescGLES& FormatTableGLES::GetFormatDesc(int format) const
{
    // Static because the function returns a reference, which must outlive the call. A reference to
    // a real row stays valid as long as the table, but its contents change with the next Build.
    static const FormatDescGLES kNone;
    return format >= 0 && format < static_cast<int>(kGraphicsFormatCount) ? m_Formats[format] : kNone;
}

VertexFormatGLES FormatTableGLES::GetVertexFormat(int index) const
{
    return index >= 0 && index < kVertexFormatCountGLES ? m_VertexFormats[index] : VertexFormatGLES();
}

int FormatTableGLES::GetTextureDimension(uint32_t target) const
{
    // Multisample targets are not in the table of default targets, so they are mapped first, to
    // the dimensions of their single-sample counterparts.
    if (target == GL_TEXTURE_2D_MULTISAMPLE)
        return 2;
    if (target == GL_TEXTURE_2D_MULTISAMPLE_ARRAY)
        return 5;
    for (int i = 0; i < 6; ++i)
    {
        if (kTargetsByDimension[i] == target)
            return i + 2;
    }
    // Target and sampler type constants do not overlap in GL, so one argument can be either. Extra
    // targets added as candidates are not searched.
    for (const SamplerDimension& entry : kSamplerDimensions)
    {
        if (entry.samplerType == target)
            return entry.dimension;
    }
    return -1;
}

int FormatTableGLES::GetTextureTargetCount(int dimension) const
{
    // The 0 returned here also guards GetTextureTarget, which relies on this count before it
    // indexes the arrays with dimension - 2.
    if (dimension < 2 || dimension > 7)
        return 0;
    return 1 + static_cast<int>(m_ExtraTargets[dimension - 2].size());
}

uint32_t FormatTableGLES::GetTextureTarget(int dimension, int index) const
{
    if (index < 0 || index >= GetTextureTargetCount(dimension))
        return 0;
    // Index 0 is the default and the extras follow in the order they were added: after one call of
    // AddTextureTargetCandidate for dimension 2, index 1 gives that target and index 2 gives 0.
    return index == 0 ? kTargetsByDimension[dimension - 2] : m_ExtraTargets[dimension - 2][index - 1];
}

// Dimensions outside 2 to 7 are ignored without a report. Duplicates are not filtered, so adding a
// target twice makes it two candidates.
void FormatTableGLES::AddTextureTargetCandidate(int dimension, uint32_t target)
{
    if (dimension >= 2 && dimension <= 7)
        m_ExtraTargets[dimension - 2].push_back(target);
}

uint32_t FormatTableGLES::GetLabelIdentifier(int kind) const
{
    return kind >= 0 && kind < kLabelObjectKindCountGLES ? m_LabelIdentifiers[kind] : 0u;
}

uint32_t GetTopologyModeGLES(int topology)
{
    // Position 2 has no GL mode. Its 0 equals GL_POINTS, so the result alone doesn't show that the
    // topology can't be drawn.
    static const uint32_t kModes[] = {GL_TRIANGLES, GL_TRIANGLE_STRIP, 0, GL_LINES, GL_LINE_STRIP, GL_POINTS};
    return Lookup(kModes, topology);
}

uint32_t GetShaderTypeGLES(int stage)
{
    static const uint32_t kTypes[] = {GL_VERTEX_SHADER,   GL_TESS_CONTROL_SHADER, GL_TESS_EVALUATION_SHADER,
                                      GL_GEOMETRY_SHADER, GL_FRAGMENT_SHADER,     GL_COMPUTE_SHADER};
    return Lookup(kTypes, stage);
}

uint32_t GetBlitMaskGLES(int kind)
{
    // The last entry combines color and depth but leaves stencil out.
    static const uint32_t kMasks[] = {GL_COLOR_BUFFER_BIT, GL_DEPTH_BUFFER_BIT, GL_STENCIL_BUFFER_BIT,
                                      GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT};
    return Lookup(kMasks, kind);
}

// Values 3 to 10 select color attachments 0 to 7, whose constants are consecutive: 5 gives
// GL_COLOR_ATTACHMENT0 + 2. GL_NONE is 0, so the first two values return the same as an index out
// of range.
uint32_t GetReadBufferGLES(int index)
{
    if (index == 0 || index == 1)
        return GL_NONE;
    if (index == 2)
        return GL_BACK;
    if (index >= 3 && index <= 10)
        return GL_COLOR_ATTACHMENT0 + static_cast<uint32_t>(index - 3);
    return 0;
}

uint32_t GetWrapModeGLES(int mode)
{
    static const uint32_t kModes[] = {GL_REPEAT, GL_CLAMP_TO_EDGE, GL_MIRRORED_REPEAT, GL_MIRROR_CLAMP_TO_EDGE};
    return Lookup(kModes, mode);
}

uint32_t GetMagFilterGLES(int filter)
{
    // Magnification has no mipmap modes in GL, so bilinear and trilinear filtering both become
    // GL_LINEAR.
    static const uint32_t kFilters[] = {GL_NEAREST, GL_LINEAR, GL_LINEAR};
    return Lookup(kFilters, filter);
}

// Filter 1 blends texels within the nearest mip level, filter 2 also blends between two levels.
// withMips must be false for a texture with just its base level, since a mipmap filter can make it
// incomplete and it would then sample as black.
uint32_t GetMinFilterGLES(int filter, bool withMips)
{
    static const uint32_t kMips[] = {GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_LINEAR};
    static const uint32_t kNoMips[] = {GL_NEAREST, GL_LINEAR, GL_LINEAR};
    return withMips ? Lookup(kMips, filter) : Lookup(kNoMips, filter);
}

uint32_t GetBufferTargetGLES(int kind)
{
    static const uint32_t kTargets[] = {GL_ELEMENT_ARRAY_BUFFER,    GL_ARRAY_BUFFER,          GL_COPY_WRITE_BUFFER,
                                        GL_COPY_READ_BUFFER,        GL_DISPATCH_INDIRECT_BUFFER, GL_DRAW_INDIRECT_BUFFER,
                                        GL_UNIFORM_BUFFER,          GL_TRANSFORM_FEEDBACK_BUFFER, GL_SHADER_STORAGE_BUFFER,
                                        GL_ATOMIC_COUNTER_BUFFER};
    return Lookup(kTargets, kind);
}

uint32_t GetCapabilityGLES(int index)
{
    // Some of these are desktop-only or need an extension on ES. The lookup doesn't check the
    // context, so whether a capability may be enabled has to be decided before calling glEnable.
    static const uint32_t kCapabilities[] = {
        GL_BLEND,          GL_CULL_FACE,           GL_DEBUG_OUTPUT,        GL_DEBUG_OUTPUT_SYNCHRONOUS,
        GL_DEPTH_TEST,     GL_DITHER,              GL_FRAMEBUFFER_SRGB,    GL_LINE_SMOOTH,
        GL_MULTISAMPLE,    GL_POLYGON_OFFSET_FILL, GL_POLYGON_OFFSET_LINE, GL_RASTERIZER_DISCARD,
        GL_SAMPLE_ALPHA_TO_COVERAGE, GL_SCISSOR_TEST, GL_STENCIL_TEST, GL_TEXTURE_CUBE_MAP_SEAMLESS,
        GL_PROGRAM_POINT_SIZE, GL_DEPTH_CLAMP};
    return Lookup(kCapabilities, index);
}

uint32_t GetStencilOperationGLES(int op)
{
    // GL_INCR and GL_DECR stop at the ends of the stencil range, while the two _WRAP operations at
    // positions 6 and 7 continue from the other end.
    static const uint32_t kOps[] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
    return Lookup(kOps, op);
}

uint32_t GetSwizzleGLES(int channel)
{
    static const uint32_t kChannels[] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA, GL_ZERO, GL_ONE};
    return Lookup(kChannels, channel);
}

uint32_t GetSRGBDecodeGLES(int decode)
{
    static const uint32_t kDecode[] = {GL_SKIP_DECODE_EXT, GL_DECODE_EXT};
    return Lookup(kDecode, decode);
}

uint32_t GetCompareFunctionGLES(int function)
{
    // Position 0 compares as GL_ALWAYS, just like position 8, so an unset function lets everything
    // pass.
    static const uint32_t kFunctions[] = {GL_ALWAYS,  GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                          GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return Lookup(kFunctions, function);
}

uint32_t GetBlendFactorGLES(int factor)
{
    static const uint32_t kFactors[] = {GL_ZERO,
                                        GL_ONE,
                                        GL_DST_COLOR,
                                        GL_SRC_COLOR,
                                        GL_ONE_MINUS_DST_COLOR,
                                        GL_SRC_ALPHA,
                                        GL_ONE_MINUS_SRC_COLOR,
                                        GL_DST_ALPHA,
                                        GL_ONE_MINUS_DST_ALPHA,
                                        GL_SRC_ALPHA_SATURATE,
                                        GL_ONE_MINUS_SRC_ALPHA};
    return Lookup(kFactors, factor);
}

// Positions 0 to 4 are the ordinary equations and 21 to 35 the advanced ones of the KHR blend
// extension. The latter are returned without a check that the driver has the extension.
uint32_t GetBlendEquationGLES(int op)
{
    // 5 to 20: the logic operations, as GL names them (they have no effect on blending).
    static const uint32_t kEquations[] = {
        GL_FUNC_ADD,      GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN,          GL_MAX,
        0x1500,           0x150F,           0x1503,                   0x150C,          0x1505,
        0x150A,           0x1501,           0x150E,                   0x1507,          0x1508,
        0x1506,           0x1509,           0x1502,                   0x1504,          0x150B,
        0x150D,           GL_MULTIPLY_KHR,  GL_SCREEN_KHR,            GL_OVERLAY_KHR,  GL_DARKEN_KHR,
        GL_LIGHTEN_KHR,   GL_COLORDODGE_KHR, GL_COLORBURN_KHR,        GL_HARDLIGHT_KHR, GL_SOFTLIGHT_KHR,
        GL_DIFFERENCE_KHR, GL_EXCLUSION_KHR, GL_HSL_HUE_KHR,          GL_HSL_SATURATION_KHR, GL_HSL_COLOR_KHR,
        GL_HSL_LUMINOSITY_KHR};
    return Lookup(kEquations, op);
}
