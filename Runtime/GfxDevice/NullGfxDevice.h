#pragma once
// The device of renderer 4: accepts every operation and draws nothing, so that the engine's
// graphics start-up and frames run headless. It counts frames and presents, and keeps a record of
// what was drawn since the current or last frame began (clears, immediate-mode primitives with the pass state
// they were drawn with, profile events), which is all anyone can observe of it.
//
//   if (!CreateNullGfxDevice())    // installs it as the main device
//       ...
//   const NullGfxDevice::DrawRecord& quad = device.GetDraws()[0];
//   DestroyGfxDevice();
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

class NullGfxDevice : public GfxDevice
{
public:
    struct Vertex
    {
        Vector3f position;
        Vector2f uv;
        ColorRGBAf color;
    };
    struct TextureProperty
    {
        int32_t propertyID;
        int32_t textureInstanceID;
    };
    struct ColorProperty
    {
        int32_t propertyID;
        ColorRGBAf color;
    };
    // One immediate-mode primitive list and the state it was drawn with.
    struct DrawRecord
    {
        DrawRecord() : vertices(kMemGfxDevice), textures(kMemGfxDevice), colors(kMemGfxDevice) {}

        GfxPrimitiveType type = kPrimitiveQuads;
        dynamic_array<Vertex> vertices;
        int32_t shaderInstanceID = 0;
        int pass = 0;
        dynamic_array<TextureProperty> textures;
        dynamic_array<ColorProperty> colors;
        Rectf viewport;
        Matrix4x4f projection;
        bool sRGBWrite = false;

        // The property's value when drawn: 0 and (0, 0, 0, 0) when it was not set.
        int32_t GetTexture(int32_t propertyID) const;
        ColorRGBAf GetColor(int32_t propertyID) const;
    };
    struct ClearRecord
    {
        uint32_t flags;
        ColorRGBAf color;
        float depth;
        uint32_t stencil;
    };

    NullGfxDevice();

    int GetRenderer() const override { return kGfxRendererNull; }
    const char* CheckMinimumAPI() const override { return m_UnsupportedReason; }
    bool IsValidState() const override { return true; }
    bool HandleInvalidState() override { return true; }

    void BeginFrame() override;
    void EndFrame() override;
    bool IsInsideFrame() const override { return m_InsideFrame; }
    void SetInsideFrame(bool inside) override { m_InsideFrame = inside; }
    // Counts the present and hands the frame's statistics to the shell's present callback.
    void PresentFrame(int parameter) override;
    int GetPresentMode() const override { return m_PresentMode; }
    void ResetFrameStats() override { ++m_FrameStatsResets; }

    void SetSRGBWrite(bool enabled) override { m_SRGBWrite = enabled; }
    bool GetSRGBWrite() const override { return m_SRGBWrite; }

    void FinishRendering() override {}
    // The immediate-mode current attributes go back to their defaults (white, texture coordinate
    // (0, 0)); the state set for the next primitives (shader pass, properties) stays.
    void InvalidateState() override;

    // The state a plug-in is handed is the device's own pluginState record; a plug-in that hands
    // back something else is recorded as such.
    void* SaveStateForPlugin() override
    {
        ++m_PluginState.saves;
        return &m_PluginState;
    }
    void RestoreStateFromPlugin(void* state) override { m_RestoredPluginStates.push_back(state); }
    struct PluginState
    {
        uint64_t saves = 0;
    };
    const PluginState* GetPluginState() const { return &m_PluginState; }
    const dynamic_array<void*>& GetRestoredPluginStates() const { return m_RestoredPluginStates; }

    void Clear(uint32_t flags, const ColorRGBAf& color, float depth, uint32_t stencil) override;
    void SetViewport(const Rectf& rect) override { m_Viewport = rect; }
    const Rectf& GetViewport() const override { return m_Viewport; }
    void SetProjectionMatrix(const Matrix4x4f& matrix) override { m_Projection = matrix; }
    const Matrix4x4f& GetProjectionMatrix() const override { return m_Projection; }
    void SetViewMatrix(const Matrix4x4f& matrix) override { m_View = matrix; }
    const Matrix4x4f& GetViewMatrix() const override { return m_View; }
    void SetShaderPass(int32_t shaderInstanceID, int pass) override;
    void SetTextureProperty(int32_t propertyID, int32_t textureInstanceID) override;
    void SetColorProperty(int32_t propertyID, const ColorRGBAf& color) override;
    void ImmediateBegin(GfxPrimitiveType type) override;
    void ImmediateColor(float r, float g, float b, float a) override { m_Current.color = ColorRGBAf(r, g, b, a); }
    void ImmediateTexCoord(float u, float v) override { m_Current.uv = Vector2f(u, v); }
    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateEnd() override;
    int GetDisplayWidth() const override { return m_DisplayWidth; }
    int GetDisplayHeight() const override { return m_DisplayHeight; }

    void BeginProfileEvent(const ProfilerMarker& marker) override;
    void EndProfileEvent(const ProfilerMarker& marker) override;

    // Makes the device report itself below the engine's minimum, for why (a literal); "" again
    // makes it supported.
    void SetUnsupportedReason(const char* why) { m_UnsupportedReason = why != nullptr ? why : ""; }
    // 1 (present right after drawing) until set; 0 defers the present to the next frame.
    void SetPresentMode(int mode) { m_PresentMode = mode; }
    uint64_t GetFrameStatsResetCount() const { return m_FrameStatsResets; }

    // The colour and texture coordinate the next immediate-mode vertex takes.
    const ColorRGBAf& GetImmediateColor() const { return m_Current.color; }
    const Vector2f& GetImmediateTexCoord() const { return m_Current.uv; }

    // The headless display's size in pixels (1024 x 768 until set).
    void SetDisplaySize(int width, int height);

    uint64_t GetFrameCount() const { return m_FrameCount; }
    uint64_t GetPresentCount() const { return m_PresentCount; }
    // What was drawn since the last frame began (BeginFrame empties the records).
    const dynamic_array<DrawRecord>& GetDraws() const { return m_Draws; }
    const dynamic_array<ClearRecord>& GetClears() const { return m_Clears; }
    // Profile events since the frame began, in order.
    struct ProfileEvent
    {
        const ProfilerMarker* marker;
        bool begin;
    };
    const dynamic_array<ProfileEvent>& GetProfileEvents() const { return m_ProfileEvents; }

private:
    bool m_InsideFrame = false;
    bool m_SRGBWrite = false;
    bool m_InPrimitive = false;
    uint64_t m_FrameCount = 0;
    uint64_t m_PresentCount = 0;
    uint64_t m_FrameStatsResets = 0;
    int m_PresentMode = 1;
    const char* m_UnsupportedReason = "";
    int m_DisplayWidth = 1024;
    int m_DisplayHeight = 768;
    Rectf m_Viewport;
    Matrix4x4f m_Projection;
    Matrix4x4f m_View;
    int32_t m_Shader = 0;
    int m_Pass = 0;
    dynamic_array<TextureProperty> m_Textures;
    dynamic_array<ColorProperty> m_Colors;
    Vertex m_Current;
    DrawRecord m_Primitive;
    dynamic_array<DrawRecord> m_Draws;
    dynamic_array<ClearRecord> m_Clears;
    dynamic_array<ProfileEvent> m_ProfileEvents;
    PluginState m_PluginState;
    dynamic_array<void*> m_RestoredPluginStates{kMemGfxDevice};
};

struct GraphicsCaps;
// The null device's capabilities: those of an OpenGL ES 3.2 class device without extended-range
// colour (NullGfxDeviceCaps.cpp lists them). Creating the device fills the global record.
void FillNullGfxDeviceCaps(GraphicsCaps& caps);

// Creates the null device, fills the graphics capabilities and installs it as the main device. False (logged) when a device is
// already installed.
bool CreateNullGfxDevice();
// Removes and deletes the installed device, if any.
void DestroyGfxDevice();
