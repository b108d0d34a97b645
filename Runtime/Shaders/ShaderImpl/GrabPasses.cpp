/*
 * Hands out the textures that grab passes copy the screen into and tracks which of them already
 * hold a copy. Two routes meet in GetGrabTexture: ApplyGrabPass copies and binds at once, while
 * PrepareGrabPass stores surface, rectangle and sheet in a table entry and ApplyPreparedGrabPass
 * copies at the draw. Both share the file-level texture pointers, so a named texture obtained by
 * one route counts as reused for the other until ReleaseGrabTextures or ForgetGrabTextures empties
 * them. Services have to be installed first, and both routes need a current camera before they
 * obtain a texture.
 */
#include "Runtime/Shaders/ShaderImpl/GrabPasses.h"
#include <algorithm>
#include <map>
#include <vector>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
constexpr uint32_t kFlagSRGB = 0x400;
constexpr uint32_t kFlagNonDefaultFormat = 0x4;
// Bits of GrabTextureEntry::flags, separate from the descriptor bits above.
constexpr uint8_t kEntryDefaultName = 1;
constexpr uint8_t kEntryGrabbed = 2;
const char* const kGrabTextureName = "GrabPass Temp";

// The name is an interned index, so it has meaning only within this process. The texture is null
// when the pool had none to give; a later request fills the same slot.
struct NamedGrabTexture
{
    int32_t name;
    RenderTexture* texture;
};

GrabPassServices* s_Services = nullptr;
// On loan from the pool until the next default request replaces it, so at most one default texture
// is out at a time.
RenderTexture* s_DefaultGrabTexture = nullptr;
// In order of creation; plain memory, as it outlives the engine's allocators at exit.
std::vector<NamedGrabTexture> s_NamedGrabTextures;

// Interned on the first call, so the lookup does not depend on the order in which static objects
// are initialised.
int32_t DefaultGrabName()
{
    static const int32_t name = FastPropertyName::FromName("_GrabTexture").index;
    return name;
}

// Preparing and applying both take their key from here, so they agree on it: a pass without a name
// of its own shares the default index.
int32_t GrabNameOf(const ShaderPass& pass)
{
    return pass.m_GrabTextureName.index != FastPropertyName::kNotInitialized ? pass.m_GrabTextureName.index
                                                                            : DefaultGrabName();
}

struct GrabRect
{
    int x, y, width, height;
};

// The casts cut fractions toward zero, so 1919.9 would become 1919; the rectangle is expected in
// whole pixels already.
GrabRect RectOfPixels(const Rectf& rect)
{
    return GrabRect{int(rect.x), int(rect.y), int(rect.width), int(rect.height)};
}

// A negative corner shortens the rectangle; the size is limited to the texture's.
GrabRect ClipToTexture(GrabRect rect, int width, int height)
{
    // With x = -10 and width = 100, the part left of the edge is dropped: width becomes 90 and x
    // becomes 0. A texture 64 wide then limits the width to 64. A rectangle wholly left of the
    // edge, such as x = -50 with width 30, ends at width 0 instead of -20.
    if (rect.x < 0)
    {
        rect.width += rect.x;
        rect.x = 0;
    }
    if (rect.y < 0)
    {
        rect.height += rect.y;
        rect.y = 0;
    }
    rect.width = std::max(0, std::min(rect.width, width));
    rect.height = std::max(0, std::min(rect.height, height));
    return rect;
}

// The whole active render texture, else the camera's pixel rectangle.
GrabRect SourceRect(const GrabPassServices& services)
{
    if (RenderTexture* active = services.GetActiveRenderTexture())
    {
        const GrabRenderTextureInfo info = services.Describe(active);
        return GrabRect{0, 0, info.width, info.height};
    }
    return RectOfPixels(services.GetCameraPixelRect());
}

// The resolve surface is preferred because it is present only for a multisampled texture. The
// result is null while no surfaces exist.
RenderSurfaceBase* GrabSurfaceOf(const GrabRenderTextureInfo& info)
{
    return info.resolveSurface != nullptr ? info.resolveSurface : info.colorSurface;
}

void Grab(RenderSurfaceBase* surface, bool memoryless, const GrabRect& rect)
{
    FAIL_IF(memoryless, "Cannot grab pixels into RenderTexture from memoryless texture. Remove memoryless flag from "
                        "Texture.");
    // Nothing is reported back to the caller, which binds the texture whether or not a copy took
    // place.
    if (surface == nullptr || !IsGfxDevice())
        return;
    GetGfxDevice().GrabIntoRenderTexture(surface, nullptr, rect.x, rect.y, rect.width, rect.height);
}

void GrabInto(const GrabPassServices& services, RenderTexture* texture)
{
    const GrabRenderTextureInfo info = services.Describe(texture);
    Grab(GrabSurfaceOf(info), info.memoryless, ClipToTexture(SourceRect(services), info.width, info.height));
}

void BindInSheet(ShaderPropertySheet& sheet, int32_t name, const GrabRenderTextureInfo& info)
{
    // A size of zero would divide by zero, so the texel size falls back to 1; a width of 1920
    // gives 1/1920, about 0.00052.
    const float texelX = info.width != 0 ? 1.0f / float(info.width) : 1.0f;
    const float texelY = info.height != 0 ? 1.0f / float(info.height) : 1.0f;
    sheet.SetTextureWithSize(TexturePropertyKey(name), info.textureID, info.width, info.height, texelX, texelY);
    const float scale[2] = {1.0f, 1.0f};
    const float offset[2] = {0.0f, 0.0f};
    sheet.SetTextureScaleOffset(TexturePropertyKey(name), scale, offset);
}
} // namespace

// Holds what the copy needs at draw time, so that the draw does not ask the services again. The
// surface is borrowed from the pooled texture and is not released with the entry.
struct GrabTextureEntry
{
    explicit GrabTextureEntry(MemLabelId label) : sheet(label) {}
    ShaderPropertySheet sheet;
    RenderSurfaceBase* surface = nullptr;
    bool memoryless = false;
    GrabTextureDescriptor descriptor;
    GrabRect rect{0, 0, 0, 0};
    uint8_t flags = 0;
};

// Owns its entries, one for each grab name. They are allocated with the label kept here and have
// to be deleted with the same one.
struct GrabTextureTable
{
    explicit GrabTextureTable(MemLabelId memoryLabel) : label(memoryLabel) {}
    MemLabelId label;
    std::map<int32_t, GrabTextureEntry*> entries;
};

void SetGrabPassServices(GrabPassServices* services)
{
    s_Services = services;
}

GrabPassServices* GetGrabPassServices()
{
    return s_Services;
}

GrabTextureDescriptor ComputeGrabTextureDescriptor(const GrabPassServices& services)
{
    // Starts from the struct's defaults, so in the camera branch the fourth word stays 1 and the
    // dimension stays 2.
    GrabTextureDescriptor descriptor;
    uint32_t flags = uint32_t(descriptor.words[GrabTextureDescriptor::kFlags]);
    bool sRGB = false;
    if (RenderTexture* active = services.GetActiveRenderTexture())
    {
        const GrabRenderTextureInfo info = services.Describe(active);
        descriptor.words[GrabTextureDescriptor::kWidth] = info.width;
        descriptor.words[GrabTextureDescriptor::kHeight] = info.height;
        descriptor.words[GrabTextureDescriptor::kFourth] = info.descriptorFourth;
        descriptor.words[GrabTextureDescriptor::kDimension] = info.dimension;
        descriptor.words[GrabTextureDescriptor::kColorFormat] = info.colorFormat;
        sRGB = info.sRGB;
    }
    else
    {
        const Rectf pixels = services.GetCameraPixelRect();
        descriptor.words[GrabTextureDescriptor::kWidth] = int32_t(pixels.width);
        descriptor.words[GrabTextureDescriptor::kHeight] = int32_t(pixels.height);
        descriptor.words[GrabTextureDescriptor::kColorFormat] = services.GetCameraDefaultColorFormat();
        // The camera's setting counts only if the device can also read and write sRGB; an active
        // texture's own state is taken as it is.
        sRGB = services.IsCameraSRGB() && GetGraphicsCaps().hasSRGBReadWrite;
    }
    if (sRGB)
        flags |= kFlagSRGB;
    // From the default flag word 0x82, an sRGB source in the default format gives 0x482, and an
    // sRGB source in another format gives 0x486.
    if (descriptor.words[GrabTextureDescriptor::kColorFormat] != services.GetDefaultLDRColorFormat())
        flags |= kFlagNonDefaultFormat;
    descriptor.words[GrabTextureDescriptor::kFlags] = int32_t(flags);
    return descriptor;
}

RenderTexture* GetGrabTexture(int32_t name, bool defaultName, bool grabNow, bool& reused)
{
    reused = false;
    GrabPassServices* services = s_Services;
    if (services == nullptr)
        return nullptr;
    const GrabTextureDescriptor descriptor = ComputeGrabTextureDescriptor(*services);
    RenderTexture* texture = nullptr;
    // The name argument is not consulted for the default texture, and reused stays false, so each
    // call sets a texture up anew.
    if (defaultName)
    {
        if (s_DefaultGrabTexture != nullptr)
            services->ReleaseTempBuffer(s_DefaultGrabTexture);
        texture = services->GetTempBuffer(descriptor);
        if (texture != nullptr)
            services->SetName(texture, kGrabTextureName);
        s_DefaultGrabTexture = texture;
    }
    else
    {
        auto found = std::find_if(s_NamedGrabTextures.begin(), s_NamedGrabTextures.end(),
                                  [name](const NamedGrabTexture& entry) { return entry.name == name; });
        // A slot whose earlier request failed holds null. It is filled in place below, so a name
        // does not get a second slot.
        if (found != s_NamedGrabTextures.end() && found->texture != nullptr)
        {
            reused = true;
            texture = found->texture;
        }
        else
        {
            texture = services->GetTempBuffer(descriptor);
            if (texture != nullptr)
                services->SetName(texture, kGrabTextureName);
            if (found != s_NamedGrabTextures.end())
                found->texture = texture;
            else
                s_NamedGrabTextures.push_back(NamedGrabTexture{name, texture});
        }
    }
    // A reused texture keeps its surfaces, flip marker and pixels; copying again would replace the
    // image that passes sharing the name have already sampled.
    if (texture != nullptr && !reused)
    {
        // Surfaces have to exist before GrabInto, which asks Describe for the one to copy into.
        services->Create(texture);
        if (!GetGraphicsCaps().textureOriginBottom)
            services->FlipTexelHeight(texture);
        if (grabNow)
            GrabInto(*services, texture);
        services->SetFilterMode(texture, 1);
    }
    return texture;
}

void ApplyGrabPass(const ShaderPass& pass, ShaderPassContext& context)
{
    GrabPassServices* services = s_Services;
    if (services == nullptr || !services->HasCurrentCamera())
        return;
    const int32_t name = GrabNameOf(pass);
    bool reused = false;
    RenderTexture* texture = GetGrabTexture(name, name == DefaultGrabName(), true, reused);
    if (texture == nullptr)
        return;
    // Done for a reused texture as well, since this context's sheet needs the property even when
    // no new copy was made.
    BindInSheet(context.properties, name, services->Describe(texture));
}

GrabTextureTable* CreateGrabTextureTable(MemLabelId label)
{
    return TEVRA_NEW(GrabTextureTable, label)(label);
}

void DestroyGrabTextureTable(GrabTextureTable* table)
{
    if (table == nullptr)
        return;
    // Copied out first, because the table that holds the label is itself deleted with it at the
    // end.
    const MemLabelId label = table->label;
    for (auto& entry : table->entries)
        TEVRA_DELETE(entry.second, label);
    TEVRA_DELETE(table, label);
}

bool PrepareGrabPass(GrabTextureTable& table, const ShaderPass& pass)
{
    GrabPassServices* services = s_Services;
    if (services == nullptr || !services->HasCurrentCamera())
        return false;
    const int32_t name = GrabNameOf(pass);
    auto found = table.entries.find(name);
    // The name is already prepared, so its surface, rectangle and sheet stand as they are. Only
    // the non-default-format bit is merged in; once one pass has set it, it stays set.
    if (found != table.entries.end())
    {
        const GrabTextureDescriptor again = ComputeGrabTextureDescriptor(*services);
        if (again.words[GrabTextureDescriptor::kFlags] & kFlagNonDefaultFormat)
            found->second->descriptor.words[GrabTextureDescriptor::kFlags] |= kFlagNonDefaultFormat;
        return true;
    }
    const bool defaultName = name == DefaultGrabName();
    bool reused = false;
    RenderTexture* texture = GetGrabTexture(name, defaultName, false, reused);
    if (texture == nullptr)
        return false;
    const GrabRenderTextureInfo info = services->Describe(texture);
    RenderSurfaceBase* surface = GrabSurfaceOf(info);
    // No entry is stored on this path, so ApplyPreparedGrabPass finds none for the name and
    // returns without binding anything.
    if (surface == nullptr)
        return false;
    GrabTextureEntry* entry = TEVRA_NEW(GrabTextureEntry, table.label)(table.label);
    entry->surface = surface;
    entry->memoryless = info.memoryless;
    int targetWidth = 0, targetHeight = 0;
    // The immediate route measures the active render texture; here the camera's own target
    // decides, whatever is bound while preparing.
    const GrabRect source = services->GetCameraTargetTextureSize(targetWidth, targetHeight)
                                ? GrabRect{0, 0, targetWidth, targetHeight}
                                : RectOfPixels(services->GetCameraPixelRect());
    entry->rect = ClipToTexture(source, info.width, info.height);
    BindInSheet(entry->sheet, name, info);
    // Since reused is set only for named textures, an entry starts at 1 for the default name, 0
    // for a new named texture and 2 for a named one obtained earlier in the loop.
    entry->flags = uint8_t((defaultName ? kEntryDefaultName : 0) | (reused ? kEntryGrabbed : 0));
    entry->descriptor = ComputeGrabTextureDescriptor(*services);
    table.entries[name] = entry;
    if (ShaderPassContext* global = GetGlobalShaderPassContextPtr())
        global->properties.CopyTexturePropertyFrom(entry->sheet, TexturePropertyKey(name));
    return true;
}

void ApplyPreparedGrabPass(const ShaderPass& pass, ShaderPassContext& context, GrabTextureTable& table)
{
    const int32_t name = GrabNameOf(pass);
    auto found = table.entries.find(name);
    if (found == table.entries.end())
        return;
    GrabTextureEntry& entry = *found->second;
    // Only the value 2 skips the copy. A new named entry goes from 0 to 2 at its first draw and is
    // then left alone. A default entry goes from 1 to 3, which is not 2, so each of its draws
    // copies again.
    const bool namedAndGrabbed = (entry.flags & (kEntryGrabbed | kEntryDefaultName)) == kEntryGrabbed;
    if (!namedAndGrabbed)
    {
        Grab(entry.surface, entry.memoryless, entry.rect);
        entry.flags |= kEntryGrabbed;
    }
    context.properties.CopyTexturePropertyFrom(entry.sheet, TexturePropertyKey(name));
}

void ReleaseGrabTextures()
{
    GrabPassServices* services = s_Services;
    if (services != nullptr)
    {
        if (s_DefaultGrabTexture != nullptr)
            services->ReleaseTempBuffer(s_DefaultGrabTexture);
        for (const NamedGrabTexture& entry : s_NamedGrabTextures)
        {
            if (entry.texture != nullptr)
                services->ReleaseTempBuffer(entry.texture);
        }
    }
    // Cleared even when no services are installed; in that case the textures are dropped without
    // going back to the pool.
    s_DefaultGrabTexture = nullptr;
    s_NamedGrabTextures.clear();
}

// Drops the pointers without touching the textures, so it can be called when those are already
// gone. Tables keep surface pointers in their own entries, which neither this nor
// ReleaseGrabTextures clears.
void ForgetGrabTextures()
{
    s_DefaultGrabTexture = nullptr;
    s_NamedGrabTextures.clear();
}
