// Texture conversion draws through the image filters' blit: the source is copied with the
// converting blit material into a temporary of the pool in the destination's format, whose
// texture the conversion then copies into the destination.
#include "Runtime/Camera/ImageFilterTextureConversion.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Graphics/Textures/TextureCopy.h"
#include "Runtime/Graphics/Textures/TextureSettings.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/ShaderPassContext.h"

namespace
{
// The temporaries handed out and not given back yet, by texture ID.
dynamic_array<RenderTexture*>& TextureConversionTemporaries()
{
    // A function-local static is built on first use, so it does not depend on the order in which
    // globals are initialised.
    static dynamic_array<RenderTexture*> s_Temporaries(kMemCamera);
    return s_Temporaries;
}

// Returns the texture ID of the filled temporary, or 0 on failure. The mip count is written only
// on success, and a temporary handed out stays in the list until TextureConversionReleaseTemporary
// gets its ID.
uint32_t TextureConversionRenderIntoTemporary(Texture& source, int sourceElement, Texture& destination,
                                              GraphicsFormat format, int* temporaryMipCount)
{
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    if (pool == nullptr)
        return 0;
    // Cube faces would need a face-sampling pass of their own: only 2D sources are drawn.
    FAIL_IF_OBJECT_V(source.GetDimension() != kTexDim2D, source.GetInstanceID(), 0,
                     "Graphics.ConvertTexture can draw 2D sources only (source dimension %i)", source.GetDimension());
    Material* material = GetBlitMaterial(kBlitMaterialConvertTexture);
    if (material == nullptr)
        return 0;
    RenderTextureDesc desc;
    // The temporary takes the destination's size, so any scaling happens in the blit and not in
    // the later copy.
    desc.width = destination.GetDataWidth();
    desc.height = destination.GetDataHeight();
    desc.colorFormat = format;
    desc.depthFormat = kDepthFormatNone;
    desc.dimension = kTexDim2D;
    const bool mips = destination.HasMipMap();
    // A destination without mipmaps gets one level; otherwise the level counts match, so that each
    // level has its counterpart.
    desc.mipCount = mips ? destination.GetMipmapCount() : 1;
    desc.flags = mips ? (kRTFlagMipMap | kRTFlagAutoGenerateMips) : 0u;
    RenderTexture* temporary = pool->GetTempBuffer(desc);
    FAIL_IF_OBJECT_V(temporary == nullptr, destination.GetInstanceID(), 0,
                     "Graphics.ConvertTexture could not get a temporary render texture (%ix%i format %i)", desc.width,
                     desc.height, int(format));
    // An empty local context stands in when there is no global one, because the blit takes a
    // reference.
    ShaderPassContext local;
    ShaderPassContext* global = GetGlobalShaderPassContextPtr();
    // The blit binds the temporary as the active target, so the caller's target is remembered here
    // and put back afterwards.
    RenderTexture* previous = RenderTexture::GetActive(0);
    ImageFilters::BlitMaterial(global != nullptr ? *global : local, &source, temporary, 0, material, -1,
                               kBlitSetRenderTarget | kBlitSetMainTexture);
    (void)sourceElement;
    // Has to follow the blit, since the smaller levels are made from the level it has just drawn.
    if (mips)
        temporary->GenerateMips();
    RenderTexture::SetActive(previous);
    *temporaryMipCount = desc.mipCount;
    TextureConversionTemporaries().push_back(temporary);
    return uint32_t(temporary->GetTextureID());
}

// An ID that is not in the list is ignored.
void TextureConversionReleaseTemporary(uint32_t temporaryID)
{
    dynamic_array<RenderTexture*>& temporaries = TextureConversionTemporaries();
    for (size_t i = 0; i < temporaries.size(); ++i)
    {
        if (uint32_t(temporaries[i]->GetTextureID()) != temporaryID)
            continue;
        // The list entry is dropped even when the pool is already gone, so no stale pointer stays
        // behind.
        if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
            pool->ReleaseTempBuffer(temporaries[i]);
        temporaries.erase(temporaries.begin() + ptrdiff_t(i));
        return;
    }
}

} // namespace

// Removal clears the hook only while it still points to the renderer in this code, so one that
// someone else has set since then stays in place.
void InstallImageFilterTextureConversion(bool install)
{
    if (install)
    {
        ConvertTextureBlit blit;
        blit.renderIntoTemporary = &TextureConversionRenderIntoTemporary;
        blit.releaseTemporary = &TextureConversionReleaseTemporary;
        SetConvertTextureBlit(blit);
    }
    else if (GetConvertTextureBlit().renderIntoTemporary == &TextureConversionRenderIntoTemporary)
        SetConvertTextureBlit(ConvertTextureBlit());
}
