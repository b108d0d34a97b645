#pragma once
// Image filters: behaviours on a camera's game object that take the rendered image as a source
// texture and write a destination ("OnRenderImage"), run as a chain after the camera (or after
// its opaque geometry), and the full-screen copy with a material that they and others use.
//
//   camera.GetImageFilters().AddImageFilter(filter);          // the scripting host, on enable
//   ImageFilters::Blit(context, source, destination);          // a plain copy
//   ImageFilters::BlitMaterial(context, source, destination, 0, material, -1, 0);   // every pass
//
// Main thread only; filter callbacks run script code inside the chain.
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Vector2.h"

class Behaviour;
class Material;
class RenderTexture;
class Texture;
struct ShaderPassContext;

typedef void (*ImageFilterCallback)(Behaviour* behaviour, RenderTexture* source, RenderTexture* destination);

enum ImageFilterKind : int32_t
{
    kImageFilterOpaque = 0,
    kImageFilterDefault = 1,
    kImageFilterAfterScale = 2,
};

struct ImageFilter
{
    Behaviour* behaviour = nullptr;
    ImageFilterCallback callback = nullptr;
    bool transformsToLDR = false;
    bool usesCommandBuffer = false;
    int32_t kind = kImageFilterDefault;
};

// Blit flags.
enum ImageFilterBlitFlags : uint32_t
{
    kBlitSetRenderTarget = 1u << 0,
    kBlitSetMainTexture = 1u << 1,
    kBlitKeepViewport = 1u << 2,
};

// The built-in blit materials by index.
enum BlitMaterialIndex
{
    kBlitMaterialCopy = 0,
    kBlitMaterialTexArraySlice = 1,
    kBlitMaterialCopyDepth = 2,
    kBlitMaterialConvertTexture = 3,
    kBlitMaterialToDepth = 4,
    kBlitMaterialToDepthMSAA = 5,
    kBlitMaterialTexArraySliceToDepth = 6,
    kBlitMaterialTexArraySliceToDepthMSAA = 7,
    kBlitMaterialFromTex2DToTexArraySlice = 8,
    kBlitMaterialCount = 9,
};

class ImageFilters
{
public:
    ImageFilters();
    ~ImageFilters();

    // Re-adding moves a filter to its sorted place; same behaviour and callback is one filter.
    void AddImageFilter(const ImageFilter& filter);
    void RemoveImageFilter(const ImageFilter& filter);
    bool HasImageFilters() const { return !m_OpaqueFilters.empty() || !m_AfterFilters.empty(); }
    bool UsesCommandBuffers() const { return m_CommandBufferFilterCount > 0; }
    const dynamic_array<ImageFilter>& GetOpaqueFilters() const { return m_OpaqueFilters; }
    const dynamic_array<ImageFilter>& GetAfterFilters() const { return m_AfterFilters; }

    // The chains of the camera being rendered, between the targets its stack chose; each
    // returns the target the camera goes on rendering into.
    static RenderTexture* RenderOpaqueImageFilters(const dynamic_array<ImageFilter>& filters);
    static RenderTexture* RenderImageFilters(const dynamic_array<ImageFilter>& filters);
    static void DoRender(ShaderPassContext& passContext, RenderTexture* source, RenderTexture* destination,
                         const dynamic_array<ImageFilter>& filters);

    // A copy with the built-in material the source asks for (null source: the frame buffer).
    static void Blit(ShaderPassContext& passContext, Texture* source, RenderTexture* destination, int sourceSlice = -1,
                     int destinationSlice = 0, const Vector2f& scale = Vector2f(1.0f, 1.0f),
                     const Vector2f& offset = Vector2f(0.0f, 0.0f), uint32_t flags = kBlitSetRenderTarget);
    // A copy drawing the material's pass (-1: every pass of its first sub-shader).
    static void BlitMaterial(ShaderPassContext& passContext, Texture* source, RenderTexture* destination,
                             int destinationSlice, Material* material, int pass, uint32_t flags, int eye = -1,
                             const Vector2f& scale = Vector2f(1.0f, 1.0f), const Vector2f& offset = Vector2f(0.0f, 0.0f));

private:
    dynamic_array<ImageFilter> m_OpaqueFilters;
    dynamic_array<ImageFilter> m_AfterFilters;
    int32_t m_CommandBufferFilterCount = 0;
};

// The built-in blit material of the index, made on first use; null when its shader is missing.
Material* GetBlitMaterial(int index);
// The chain's temporaries from the pool ("ImageEffects Temp").
RenderTexture* GetImageEffectTemp(bool withDepth, bool hdr, int samples, bool halfWidth, bool halfHeight,
                                  bool textureArray, bool dynamicScale);
RenderTexture* GetImageEffectTempLike(const RenderTexture& like, bool hdr, bool clearDynamicScale);
