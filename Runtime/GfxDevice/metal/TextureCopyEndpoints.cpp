/*
 * Collects what a texture copy needs to know before it starts: both textures, the extent they
 * share, and whether the copy can go without a conversion. Both constructors end in Fill, which
 * takes the references and then derives the limits, and the destructor gives the references back.
 * When a texture is missing the derived members keep their zero defaults, so a caller has to test
 * both pointers before using them.
 */
#include "Runtime/GfxDevice/metal/TextureCopyEndpoints.h"
#include <algorithm>
#include "Platform/Metal/MTLPixelFormatLayout.h"
#include "Platform/Metal/MTLTexture.h"
#include "Runtime/GfxDevice/metal/MetalPixelFormats.h"
#include "Runtime/GfxDevice/metal/TexturesMetal.h"

namespace
{
// Array slices of the array types, 6 faces of a cube, 1 for every other type (cube arrays and
// volumes included).
uint32_t CopyEndpointsSliceCount(const MTLTexture* texture)
{
    switch (texture->textureType())
    {
    case MTLTextureType1DArray:
    case MTLTextureType2DArray: return static_cast<uint32_t>(texture->arrayLength());
    case MTLTextureTypeCube: return 6;
    default: return 1;
    }
}
} // namespace

TextureCopyEndpoints::TextureCopyEndpoints(MTLTexture* sourceTexture, MTLTexture* destinationTexture, uint32_t options)
{
    Fill(sourceTexture, destinationTexture, options);
}

TextureCopyEndpoints::TextureCopyEndpoints(TextureID sourceId, TextureID destinationId, uint32_t options)
{
    TextureEntryMetal* from = GetTextureEntryMetal(sourceId);
    TextureEntryMetal* to = GetTextureEntryMetal(destinationId);
    // Returning here leaves both pointers null and destinationID at 0.
    if (from == nullptr || to == nullptr)
        return;
    destinationID = destinationId;
    Fill(from->secondaryTexture != nullptr ? from->secondaryTexture : from->texture, to->texture, options);
}

TextureCopyEndpoints::~TextureCopyEndpoints()
{
    MTLRelease(source);
    MTLRelease(destination);
}

void TextureCopyEndpoints::Fill(MTLTexture* sourceTexture, MTLTexture* destinationTexture, uint32_t options)
{
    MTLAssign(source, sourceTexture);
    MTLAssign(destination, destinationTexture);
    if (source == nullptr || destination == nullptr)
        return;
    // The smaller count wins: a cube with 6 faces copied to a 2D array of 4 slices gives 4.
    sliceCount = std::min(CopyEndpointsSliceCount(source), CopyEndpointsSliceCount(destination));
    mipCount = static_cast<int32_t>(std::min(source->mipmapLevelCount(), destination->mipmapLevelCount()));
    // False needs all three: different formats, a destination the final blit can draw into, and
    // option bit 0 clear. With options 1 the result is true for any pair of formats.
    compatible = !(source->pixelFormat() != destination->pixelFormat() &&
                   IsFinalBlitTargetFormat(destination->pixelFormat()) && (options & 1u) == 0);
    // The format table leaves some block formats (BC) at 1; a copy never takes less than a block.
    minimumCopySize = std::max(GetMetalMinTextureSize(source->pixelFormat()),
                               MTLGetPixelFormatLayout(source->pixelFormat()).blockWidth);
}
