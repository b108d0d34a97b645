/*
 * Answers the grab passes' questions from live engine state: the current camera, colour target 0,
 * the graphics device and the temporary buffer pool. The class has no fields, so each call looks
 * the camera or pool up again, and two calls can differ if the camera changes in between. Without
 * a camera or pool the answers are empty, false or null. GetEngineGrabPassServices hands out the
 * one shared instance.
 */
#include "Runtime/Shaders/ShaderImpl/GrabPassesEngineServices.h"
#include <cstring>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Graphics/Textures/TextureSettings.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderImpl/GrabPasses.h"

namespace
{
// The descriptor's flag word marks sRGB with this bit; the pool's description has its own.
constexpr uint32_t kGrabDescriptorSRGB = 0x400;

// The render manager itself can be absent, which is treated like having no camera.
Camera* CurrentCamera()
{
    RenderManager* manager = GetRenderManagerPtr();
    return manager != nullptr ? manager->GetCurrentCamera() : nullptr;
}

class EngineGrabPassServices : public GrabPassServices
{
public:
    bool HasCurrentCamera() const override { return CurrentCamera() != nullptr; }

    Rectf GetCameraPixelRect() const override
    {
        const Camera* camera = CurrentCamera();
        // With no render texture active, this empty rectangle leads to a descriptor of 0 by 0,
        // which GetTempBuffer refuses, so no grab texture is made.
        if (camera == nullptr)
            return Rectf(0, 0, 0, 0);
        const RectInt pixels = RoundRectToPixels(camera->GetScreenViewportRect());
        return Rectf(float(pixels.x), float(pixels.y), float(pixels.width), float(pixels.height));
    }

    bool GetCameraTargetTextureSize(int& width, int& height) const override
    {
        const Camera* camera = CurrentCamera();
        const Texture* target = camera != nullptr ? camera->GetTargetTexture() : nullptr;
        // The sizes are written only when the answer is true; otherwise the caller's values stay
        // as they were.
        if (target == nullptr)
            return false;
        width = target->GetDataWidth();
        height = target->GetDataHeight();
        return true;
    }

    int32_t GetCameraDefaultColorFormat() const override
    {
        const Camera* camera = CurrentCamera();
        // An HDR camera has a target format of its own. Other cameras get exactly the value of
        // GetDefaultLDRColorFormat, so the comparison in ComputeGrabTextureDescriptor leaves the
        // non-default-format bit clear for them.
        if (camera != nullptr && camera->IsHDRInUse())
            return int32_t(GetCameraTargetColorFormat(true, false, true));
        return GetDefaultLDRColorFormat();
    }

    int32_t GetDefaultLDRColorFormat() const override
    {
        return int32_t(GetGraphicsCaps().GetDefaultGraphicsFormat(kDefaultFormatLDR));
    }

    // The camera draws in linear colour when the device writes sRGB.
    bool IsCameraSRGB() const override { return IsGfxDevice() && GetGfxDevice().GetSRGBWrite(); }

    RenderTexture* GetActiveRenderTexture() const override { return RenderTexture::GetActive(0); }

    GrabRenderTextureInfo Describe(RenderTexture* texture) const override
    {
        GrabRenderTextureInfo info;
        // A null texture yields the struct's defaults, with zero size and no surfaces, so there is
        // nothing to copy into.
        if (texture == nullptr)
            return info;
        const RenderTextureDesc& desc = texture->GetRenderTextureDesc();
        info.textureID = texture->GetTextureID();
        info.width = desc.width;
        info.height = desc.height;
        info.descriptorFourth = desc.volumeDepth;
        info.dimension = int32_t(desc.dimension);
        info.colorFormat = int32_t(desc.colorFormat);
        info.sRGB = (desc.flags & kRTFlagSRGB) != 0;
        info.memoryless = texture->IsMemoryless();
        info.colorSurface = texture->GetColorSurface();
        // With one sample there is nothing to resolve, and null makes the grab use the colour
        // surface; with antiAliasing at 4 the resolved surface is offered instead.
        info.resolveSurface = desc.antiAliasing > 1 ? texture->GetResolvedColorSurface() : nullptr;
        return info;
    }

    RenderTexture* GetTempBuffer(const GrabTextureDescriptor& descriptor) override
    {
        RenderBufferManager* pool = GetRenderBufferManagerPtr();
        if (pool == nullptr)
            return nullptr;
        RenderTextureDesc desc;
        // The twelve words mirror the pool's description field by field, so they are copied as
        // bytes; the assertion stops the build if the two sizes part.
        static_assert(sizeof(desc) == sizeof(descriptor.words), "both are the 48-byte description");
        std::memcpy(&desc, descriptor.words, sizeof(desc));
        // A colour texture without mips or depth, sRGB when the grab's flag word says so.
        const uint32_t grabFlags = uint32_t(descriptor.words[GrabTextureDescriptor::kFlags]);
        // The copied flag word is replaced, not merged. From 0x486 only the 0x400 bit has an
        // effect, translated to kRTFlagSRGB; the other bits do not reach the pool.
        desc.flags = kRTFlagAutoGenerateMips | kRTFlagFlipOnTopOrigin |
                     ((grabFlags & kGrabDescriptorSRGB) != 0 ? uint32_t(kRTFlagSRGB) : 0u);
        if (desc.width <= 0 || desc.height <= 0)
            return nullptr;
        return pool->GetTempBuffer(desc);
    }

    void ReleaseTempBuffer(RenderTexture* texture) override
    {
        // Without a pool there is nothing to return the texture to, and the call does nothing.
        if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
            pool->ReleaseTempBuffer(texture);
    }

    void SetName(RenderTexture* texture, const char* name) override { texture->SetName(name); }
    void Create(RenderTexture* texture) override { texture->Create(); }
    void FlipTexelHeight(RenderTexture* texture) override { texture->CorrectVerticalTexelSize(true); }
    void SetFilterMode(RenderTexture* texture, int mode) override { texture->SetFilterMode(mode); }
};
} // namespace

GrabPassServices& GetEngineGrabPassServices()
{
    // Built on the first call and kept until the program exits, so a pointer to it can be
    // installed without anyone owning it.
    static EngineGrabPassServices services;
    return services;
}
