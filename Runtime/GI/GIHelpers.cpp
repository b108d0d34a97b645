/*
 * Turns a texture kind into a ready, hidden texture in one pass. A switch maps the kind to a small
 * description (name suffix, format, usage mode, colour space, creation flags, filter), and the
 * builder applies it step by step to a new texture object. The storage has to exist before the
 * pixels can be cleared, and the clearing comes before the upload so that the device receives
 * zeros. Irradiance is the one kind whose description depends on the graphics device.
 */
#include "Runtime/GI/GIHelpers.h"
#include <cstdio>
#include <cstring>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Textures/SharedTextureData.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
struct GIHelpersTextureKind
{
    const char* suffix;
    TextureFormat format;
    int32_t usageMode;
    int32_t colourSpace;
    uint8_t flags;
    bool pointFilter;
};

constexpr int32_t kGIHelpersGraphicsFormatRGB9E5 = 73;
constexpr uint32_t kGIHelpersHideFlags = 61;

bool GIHelpersSamplesRGB9E5()
{
    // With fallback not allowed, the answer is about this very format and not about a substitute
    // for it.
    return GetGraphicsCaps().IsFormatSupported(GraphicsFormat(kGIHelpersGraphicsFormatRGB9E5), kUsageSample,
                                               GraphicsCaps::kFallbackNotAllowed);
}

bool GIHelpersKindOf(int32_t kind, GIHelpersTextureKind& out)
{
    switch (kind)
    {
        case kGISystemTextureCharting: out = {" Charting", kTexFormatRGBA32, 0, 1, 0, true}; return true;
        case kGISystemTextureAlbedo: out = {" Albedo", kTexFormatRGBA32, 0, 1, 0, true}; return true;
        case kGISystemTextureEmissive: out = {" Emissive fp16", kTexFormatRGBAHalf, 0, 0, 0, true}; return true;
        case kGISystemTextureIrradiance:
            // Suffix, format and usage mode switch together: shared-exponent texels go with mode
            // 0, and the RGBA32 alternative with mode 9. Changing one without the others would
            // label the texels with the wrong encoding.
            out = GIHelpersSamplesRGB9E5() ? GIHelpersTextureKind{" Irradiance RGB9e5", kTexFormatRGB9e5Float, 0, 0, 0, false}
                                           : GIHelpersTextureKind{" Irradiance RGBM", kTexFormatRGBA32, 9, 0, 0, false};
            return true;
        case kGISystemTextureDirectionality:
            out = {" Realtime Directionality", kTexFormatRGBA32, 0, 0, 0, false};
            return true;
        case kGISystemTextureBaked: out = {" Baked", kTexFormatRGBA32, 2, 1, 0x20, false}; return true;
        case kGISystemTextureBakedDirectionality: out = {" Baked Dir", kTexFormatRGBA32, 0, 1, 0x20, false}; return true;
        case kGISystemTextureInputWorkspace: out = {" Input Workspace", kTexFormatRGBA32, 0, 1, 0, true}; return true;
        case kGISystemTextureBakedAlbedo: out = {" Baked Albedo", kTexFormatARGB32, 0, 1, 0, true}; return true;
        case kGISystemTextureBakedEmissive: out = {" Baked Emissive fp16", kTexFormatRGBAHalf, 0, 0, 0, true}; return true;
        case kGISystemTextureBakedCharting: out = {" Baked Charting", kTexFormatRGBA32, 0, 1, 0, true}; return true;
        case kGISystemTextureBakedTexelValidity:
            out = {" Baked Texel Validity", kTexFormatRGBA32, 0, 1, 0, true};
            return true;
        case kGISystemTextureBakedUVOverlap: out = {" Baked UV Overlap", kTexFormatRGBA32, 0, 1, 0, true}; return true;
        case kGISystemTextureBakedLightmapCulling:
            out = {" Baked Lightmap Culling", kTexFormatRGBA32, 0, 1, 0, true};
            return true;
        // The output is filled here too, so a caller may go on after false. Kind 8, which the enum
        // skips, lands here.
        default: out = {"", kTexFormatRGBA32, 0, 1, 0, true}; return false;
    }
}
} // namespace

Texture2D* BuildSystemTexture(int32_t width, int32_t height, int32_t kind, const MemLabelId* label)
{
    GIHelpersTextureKind description;
    if (!GIHelpersKindOf(kind, description))
        TEVRA_LOG_MODE(kLogModeAssert, "Explicitly handle all the GI texture types in BuildSystemTexture.");
    Texture2D* texture = CreateObjectFromCode<Texture2D>(label != nullptr ? *label : kMemBaseObject);
    if (texture == nullptr)
        return nullptr;
    texture->SetHideFlags(kGIHelpersHideFlags);
    if (!texture->InitTexture(width, height, description.format, description.flags, 1, 1))
    {
        // The object already exists at this point, so it is destroyed before null is returned; the
        // caller has nothing to clean up.
        DestroySingleObject(texture);
        return nullptr;
    }
    // The longest name fits: 10 characters up to the bracket, two numbers of at most 11, "x", ")"
    // and the 24 of " Realtime Directionality" make 58 plus the terminator.
    char name[96];
    snprintf(name, sizeof(name), "Tevra GI (%dx%d)%s", width, height, description.suffix);
    texture->SetName(name);
    texture->SetLightmapFormat(description.usageMode);
    texture->SetStoredColorSpace(description.colourSpace);
    texture->SetWrapModeU(1);
    texture->SetWrapModeV(1);
    texture->SetWrapModeW(1);
    // The other kinds keep the filter mode the new texture came with.
    if (description.pointFilter)
        texture->SetFilterMode(0);
    SharedTextureData* pixels = texture->GetWritableTextureData();
    // Without CPU-side data there is nothing to clear, and the upload call below still runs.
    if (pixels != nullptr && pixels->HasData())
        memset(pixels->GetData(), 0, size_t(pixels->GetDataSize()));
    texture->UpdateImageData();
    return texture;
}
