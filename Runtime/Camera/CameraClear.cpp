// A camera's clear by its clear flags, and its skybox between the skybox camera events.
#include <cmath>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/CameraProfilerMarkers.h"
#include "Runtime/Camera/Skybox/Skybox.h"
#include "Runtime/Camera/Skybox/SkyboxRendering.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Utilities/TimeSinceStartup.h"

namespace
{
constexpr uint32_t kClearBitColor = 1;
constexpr uint32_t kClearBitDepth = 2;
constexpr uint32_t kClearBitStencil = 4;

// Halves round up, also below zero: 2.5 gives 3 and -0.5 gives 0.
float RoundToPixel(float value)
{
    return std::floor(value + 0.5f);
}
} // namespace

Material* Camera::GetSkyboxMaterial() const
{
    // The camera's own skybox wins while it is active, enabled and has a material.
    if (const GameObject* go = GetGameObjectPtr(); go != nullptr && go->IsActive())
    {
        const Skybox* skybox = go->QueryComponent<Skybox>();
        if (skybox != nullptr && skybox->GetEnabled())
        {
            if (Material* own = GetSkyboxComponentMaterial(skybox))
                return own;
        }
    }
    // Fallback for a camera without a usable skybox of its own. Null from both places makes Clear
    // take the background colour and RenderSkybox draw nothing.
    const RenderSettings* settings = GetRenderSettings();
    return settings != nullptr ? settings->GetSkyboxMaterial() : nullptr;
}

ColorRGBAf Camera::GetClearColor() const
{
    ColorRGBAf color = m_BackGroundColor;
    if (!IsGfxDevice())
        return color;
    const GfxDevice& device = GetGfxDevice();
    const int renderer = device.GetRenderer();
    // On Metal and OpenGL ES 3 the active colour space decides; on other devices the current sRGB
    // write state does. Alpha is not converted in either case.
    const bool linear = renderer == kGfxRendererMetal || renderer == kGfxRendererOpenGLES3x
                            ? GetActiveColorSpace() == 1
                            : device.GetSRGBWrite();
    if (linear)
    {
        color.r = GammaToLinearSpace(color.r);
        color.g = GammaToLinearSpace(color.g);
        color.b = GammaToLinearSpace(color.b);
    }
    return color;
}

void Camera::Clear(bool colorOnly) const
{
    const bool skybox = GetSkyboxMaterial() != nullptr;
    // The sky will cover the colour, so transparent black is passed. With the skybox flag but no
    // material the other branch runs, and the background colour takes the sky's place.
    if (skybox && m_ClearFlags == kSkybox)
        ClearWithFlags(kSkybox, ColorRGBAf(0, 0, 0, 0), true, colorOnly, GetRenderRectangle());
    else
        ClearWithFlags(m_ClearFlags, GetClearColor(), skybox, colorOnly, GetRenderRectangle());
}

void Camera::ClearWithFlags(uint32_t kind, const ColorRGBAf& color, bool skyboxPresent, bool colorOnly,
                            const Rectf& rect)
{
    if (kind == kDontClear || !IsGfxDevice())
        return;
    uint32_t bits = kClearBitColor | kClearBitDepth | kClearBitStencil;
    // Depth only gives 2 | 4 = 6, which colorOnly below masks to 6 & 1 = 0. A skybox clear drops
    // the colour bit too when a material will repaint it, unless the device caps want the colour
    // cleared first.
    if (kind == kDepthOnly || (kind == kSkybox && skyboxPresent && !GetGraphicsCaps().clearColorBeforeSkybox))
        bits = kClearBitDepth | kClearBitStencil;
    if (colorOnly)
        bits &= kClearBitColor;

    GfxDevice& device = GetGfxDevice();
    CameraProfilerScope sample(g_CameraMarkerClear);
    const double start = GetTimeSinceStartup();
    const int stereo = device.GetSinglePassStereo();
    if (stereo == 0)
    {
        const float x = RoundToPixel(rect.x), y = RoundToPixel(rect.y);
        // The scissor confines the clear to the camera's rectangle, so the rest of a shared target
        // keeps its content.
        device.SetScissorRect(Rectf(x, y, RoundToPixel(rect.width), RoundToPixel(rect.height)));
    }
    else
    {
        float eyeWidth = float(int(rect.width + 0.5f));
        const float eyeHeight = float(int(rect.height + 0.5f));
        float secondX = 0.0f;
        if (stereo == 1)
        {
            // Mode 1 puts the eyes side by side: on a target 2000 wide each eye gets at most 1000,
            // and the second starts where the first ends. In the other stereo modes both eyes
            // start at x 0.
            const float half = float(device.GetActiveRenderTargetWidth() / 2);
            eyeWidth = eyeWidth < half ? eyeWidth : half;
            secondX = eyeWidth;
        }
        device.SetStereoViewport(0, Rectf(0.0f, 0.0f, eyeWidth, eyeHeight));
        device.SetStereoViewport(1, Rectf(secondX, 0.0f, eyeWidth, eyeHeight));
    }
    ShaderPassContext* context = GetGlobalShaderPassContextPtr();
    if (context != nullptr)
        GraphicsHelper::Clear(bits, color, 1.0f, 0, *context);
    else
        device.Clear(bits, &color, 1.0f, 0);
    device.GetFrameStats().draws.clearTime += GetTimeSinceStartup() - start;
    // Left on, the rectangle would go on cutting off later draws.
    device.DisableScissor();
}

// The two events are raised only around a sky that is drawn, so nothing attached to them runs for
// a camera with other clear flags or without a material.
void Camera::RenderSkybox()
{
    if (m_ClearFlags != kSkybox)
        return;
    Material* material = GetSkyboxMaterial();
    if (material == nullptr)
        return;
    ExecuteCameraEvent(kCameraEventBeforeSkybox);
    RenderSkyboxMaterial(material, *this);
    ExecuteCameraEvent(kCameraEventAfterSkybox);
}
