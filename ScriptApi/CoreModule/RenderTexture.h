#pragma once
// TevraEngine.RenderTexture and TevraEngine.RenderTextureDescriptor: render targets made by
// script code, by size and format, by copying another render texture's settings or from a
// descriptor. The script side chooses the graphics format (falling back to a compatible one with
// a warning) and validates descriptors, raising ArgumentException for bad ones before anything
// native is made; the native render texture keeps the descriptor whole.
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/CoreModule/Texture.h"

namespace TevraEngine
{
struct RenderTextureDescriptor
{
    OSK_STRUCT;
    int32_t width;
    int32_t height;
    int32_t sampleCount;
    int32_t volumeDepth;
    int32_t mipCount;
    int32_t graphicsFormat;
    int32_t depthIndex;
    int32_t dimension;
    int32_t shadowSamplingMode;
    int32_t usageCode;
    int32_t flags;
    int32_t memoryMode;

    // Depth bits of each depth index: none, 16, 24.
    static constexpr int32_t kDepthBitsByIndex[3] = {0, 16, 24};
    // Flags of every new descriptor (automatic mips, flipped on top-origin devices) and the sRGB bit.
    static constexpr int32_t kDefaultFlags = 130;
    static constexpr int32_t kSRGBFlag = 4;

    void Ctor(int32_t width, int32_t height, int32_t graphicsFormat, int32_t depthBufferBits, int32_t mipCount);
    // Entry depthIndex of the table; an index outside it raises IndexOutOfRangeException.
    int32_t get_depthBufferBits() const;
    static int32_t DepthIndexFromBits(int32_t bits);
};
static_assert(sizeof(RenderTextureDescriptor) == 48, "the descriptor travels whole to the engine");

struct RenderTexture : Texture
{
    OSK_CLASS(Texture);

    static void Ctor(RenderTexture* self);
    static void CtorWithDescriptor(RenderTexture* self, RenderTextureDescriptor desc);
    // A null (or destroyed) texture raises ArgumentNullException.
    static void CtorWithTexture(RenderTexture* self, RenderTexture* textureToCopy);
    static void CtorWithDefaultFormat(RenderTexture* self, int32_t width, int32_t height, int32_t depth,
                                      int32_t defaultFormat);
    // A format the device cannot render to logs and leaves the object unbound.
    static void CtorWithGraphicsFormat(RenderTexture* self, int32_t width, int32_t height, int32_t depth,
                                       int32_t format);
    static void CtorWithGraphicsFormatAndMips(RenderTexture* self, int32_t width, int32_t height, int32_t depth,
                                              int32_t format, int32_t mipCount);
    static void CtorWithLegacyFormatAndReadWrite(RenderTexture* self, int32_t width, int32_t height, int32_t depth,
                                                 int32_t format, int32_t readWrite);
    static void CtorWithLegacyFormat(RenderTexture* self, int32_t width, int32_t height, int32_t depth,
                                     int32_t format);
    static void CtorWithDepth(RenderTexture* self, int32_t width, int32_t height, int32_t depth);
    static void CtorWithLegacyFormatAndMips(RenderTexture* self, int32_t width, int32_t height, int32_t depth,
                                            int32_t format, int32_t mipCount);

    static int32_t get_width(RenderTexture* self);
    static void set_width(RenderTexture* self, int32_t value);
    static int32_t get_height(RenderTexture* self);
    static void set_height(RenderTexture* self, int32_t value);
    static void set_depth(RenderTexture* self, int32_t bits);
    static void set_graphicsFormat(RenderTexture* self, int32_t format);
    static void SetSRGBReadWrite(RenderTexture* self, bool srgb);
    static RenderTextureDescriptor get_descriptor(RenderTexture* self);
    static void set_descriptor(RenderTexture* self, RenderTextureDescriptor desc);

    static void Internal_Create(RenderTexture* self);
    static void SetRenderTextureDescriptor(RenderTexture* self, RenderTextureDescriptor desc);
    static RenderTextureDescriptor GetDescriptor(RenderTexture* self);
    static void ValidateDescriptor(RenderTextureDescriptor desc);
    // The render-target format of the legacy format and read/write mode, or the device's
    // compatible one with a warning.
    static int32_t ChooseCompatibleFormat(int32_t format, int32_t readWrite);
};
} // namespace TevraEngine
