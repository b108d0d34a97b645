#pragma once
// The graphics device as the launch and the frame drive it: its renderer, its frame bracket, the
// present and the few states the player sets. Each rendering interface implements it; the device
// in use is installed with SetGfxDevice (GfxDevice.h) and reached through GetGfxDevice.
#include <cstdint>
#include "Runtime/GfxDevice/GfxDevice.h"

class Matrix4x4f;
class ProfilerMarker;
struct ColorRGBAf;
struct Rectf;

// Primitive kinds of immediate-mode drawing.
enum GfxPrimitiveType : int
{
    kPrimitiveTriangles = 0,
    kPrimitiveTriangleStrip = 1,
    kPrimitiveQuads = 2,
    kPrimitiveLines = 3,
};

// Buffers a clear touches.
enum GfxClearFlags : uint32_t
{
    kGfxClearColor = 1,
    kGfxClearDepth = 2,
    kGfxClearStencil = 4,
    kGfxClearAll = 7,
};

// Renderer numbers of the devices.
enum GfxDeviceRenderer : int
{
    kGfxRendererNull = 4, // draws nothing: headless runs and tests
};

class GfxDevice
{
public:
    virtual ~GfxDevice() = default;

    virtual int GetRenderer() const = 0;
    // Why the device cannot run the engine (below the minimum the engine needs); empty when it
    // can.
    virtual const char* CheckMinimumAPI() const { return ""; }
    // False after a device loss; HandleInvalidState tries to recover and reports whether it did.
    virtual bool IsValidState() const = 0;
    virtual bool HandleInvalidState() = 0;

    virtual void BeginFrame() = 0;
    virtual void EndFrame() = 0;
    virtual bool IsInsideFrame() const = 0;
    virtual void SetInsideFrame(bool inside) = 0;
    // parameter -1: the swap chain's own interval.
    virtual void PresentFrame(int parameter) = 0;
    // 0: present at the start of the next frame; 1: right after drawing.
    virtual int GetPresentMode() const = 0;
    virtual void ResetFrameStats() = 0;

    virtual void SetSRGBWrite(bool enabled) = 0;
    virtual bool GetSRGBWrite() const = 0;

    // Submits everything recorded and waits for the device to finish it.
    virtual void FinishRendering() = 0;
    // Forgets what the device remembers of the state it last applied (the immediate-mode current
    // attributes among it), so that the next operations set everything again: after a scene
    // replacement, nothing set for the old scenes is taken for granted.
    virtual void InvalidateState() = 0;

    // Around a native plug-in's render event: the device state the plug-in is handed, and the
    // state it hands back, which the device takes up again.
    virtual void* SaveStateForPlugin() = 0;
    virtual void RestoreStateFromPlugin(void* state) = 0;

    // Drawing that the engine does itself, outside any camera (the start-up splash): clears,
    // viewport and matrices, the shader pass and its properties, and immediate-mode primitives.
    virtual void Clear(uint32_t flags, const ColorRGBAf& color, float depth, uint32_t stencil) = 0;
    // In pixels of the active render target, origin bottom left.
    virtual void SetViewport(const Rectf& rect) = 0;
    virtual const Rectf& GetViewport() const = 0;
    virtual void SetProjectionMatrix(const Matrix4x4f& matrix) = 0;
    virtual const Matrix4x4f& GetProjectionMatrix() const = 0;
    virtual void SetViewMatrix(const Matrix4x4f& matrix) = 0;
    virtual const Matrix4x4f& GetViewMatrix() const = 0;
    // The pass of a shader (instance ID, 0 for none) that the next primitives draw with, and the
    // values of its properties by property id (a texture by instance ID, 0 for none).
    virtual void SetShaderPass(int32_t shaderInstanceID, int pass) = 0;
    virtual void SetTextureProperty(int32_t propertyID, int32_t textureInstanceID) = 0;
    virtual void SetColorProperty(int32_t propertyID, const ColorRGBAf& color) = 0;
    // Immediate mode: colour and texture coordinate apply to the vertices that follow.
    virtual void ImmediateBegin(GfxPrimitiveType type) = 0;
    virtual void ImmediateColor(float r, float g, float b, float a) = 0;
    virtual void ImmediateTexCoord(float u, float v) = 0;
    virtual void ImmediateVertex(float x, float y, float z) = 0;
    virtual void ImmediateEnd() = 0;
    // The size in pixels of the display the device renders to now.
    virtual int GetDisplayWidth() const = 0;
    virtual int GetDisplayHeight() const = 0;

    // Brackets of named work for the device's own capture tools.
    virtual void BeginProfileEvent(const ProfilerMarker& marker) = 0;
    virtual void EndProfileEvent(const ProfilerMarker& marker) = 0;
};

// The installed device; only when IsGfxDevice().
inline GfxDevice& GetGfxDevice()
{
    return *gfx_device_detail::g_MainGfxDevice;
}
