/*
 * Most overrides here do nothing or give a fixed answer, so what a test observes comes from the
 * base class. A few append an entry to one ordered list of strings, and the two plug-in event
 * overrides then forward to the base, so the list also shows the calls the base makes from inside
 * them. A compute buffer upload is copied into public members that a test reads afterwards. The
 * viewport is the other value that is kept, and it also stands in for the scissor rectangle. The
 * second class inherits the constructor and all this state and fills in the remaining operations,
 * so it can be instantiated.
 */
#pragma once
// A device that implements only what the interface leaves pure, so that every other operation
// shows the base behaviour. It notes the calls the base makes back into it.
// MinimalGfxDeviceWithoutStates leaves out the render-state objects, the contents discard and the
// two readbacks (so it is abstract: the pure-operation checks build on it); MinimalGfxDevice adds
// them with nothing to do.
#include <string>
#include <vector>
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"

class MinimalGfxDeviceWithoutStates : public GfxDevice
{
public:
    // The renderer goes straight to the base, so a test can present this device as another back
    // end without changing anything else.
    explicit MinimalGfxDeviceWithoutStates(int renderer = kGfxRendererNull) : GfxDevice(renderer, kMemGfxDevice) {}

    // The entry is added before the base runs, so calls the base makes back into this device come
    // after it in the list.
    void BeginPluginEvent() override
    {
        calls.push_back("BeginPluginEvent");
        GfxDevice::BeginPluginEvent();
    }
    void EndPluginEvent() override
    {
        calls.push_back("EndPluginEvent");
        GfxDevice::EndPluginEvent();
    }
    // Keeps a copy of the bytes, so a test can compare them after the caller's memory is gone. The
    // offset is only noted and does not shift the copy: size 4 at offset 8 leaves four bytes in
    // uploaded and 8 in uploadOffset.
    void SetComputeBufferData(GfxBuffer*, const void* data, uint32_t size, uint32_t offset) override
    {
        calls.push_back("SetComputeBufferData");
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        // Assigning replaces the earlier contents, so a short upload after a long one leaves no
        // old tail, and a size of 0 leaves the list empty.
        uploaded.assign(bytes, bytes + size);
        uploadOffset = offset;
    }
    void Clear(uint32_t, const ColorRGBAf*, float, uint32_t) override {}
    void UploadTexture2D(TextureID, int, const uint8_t*, int, int, int, GraphicsFormat, int, uint32_t) override {}
    void UploadTextureSubData2D(TextureID, const uint8_t*, int, int, int, int, int, int, GraphicsFormat,
                                uint32_t) override
    {
    }
    void UploadTextureCube(TextureID, const uint8_t*, int, int, int, GraphicsFormat, int, uint32_t) override {}
    void UploadTexture3D(TextureID, const uint8_t*, int, int, int, int, GraphicsFormat, int, uint32_t) override {}
    void ResolveColorSurface(RenderSurfaceBase*, RenderSurfaceBase*) override {}
    // No surface is ever active here, which agrees with the target count of 0 below, whatever
    // SetRenderTargetsImpl was given.
    RenderSurfaceBase* GetActiveRenderColorSurface(int) const override { return nullptr; }
    RenderSurfaceBase* GetActiveRenderDepthSurface() const override { return nullptr; }
    int GetActiveRenderTargetCount() const override { return 0; }
    // This device adds no fields of its own to a surface, so the plain base record is the whole
    // size.
    uint32_t GetRenderSurfaceRecordSize(bool) const override { return sizeof(RenderSurfaceBase); }
    // Success is reported although nothing is allocated, so a caller that checks the result sees
    // no failure.
    bool CreateColorRenderSurfacePlatform(RenderSurfaceBase*, GraphicsFormat) override { return true; }
    bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase*, int) override { return true; }
    void DestroyRenderSurfacePlatform(RenderSurfaceBase*) override {}
    void SetRenderTargetsImpl(const GfxRenderTargetSetup&) override {}
    // The id is part of the entry, so deleting texture 7 reads "DeleteTexture 7" and a test can
    // tell which texture was meant.
    void DeleteTexture(TextureID id) override { calls.push_back("DeleteTexture " + std::to_string(id)); }
    void SetSRGBWrite(bool) override {}
    bool GetSRGBWrite() const override { return false; }
    void SetUserBackfaceMode(bool) override {}
    void SetForceCullMode(int) override {}
    void SetWireframe(bool) override {}
    bool GetWireframe() const override { return false; }
    void SetBackfaceMode(bool odd) override
    {
        calls.push_back(odd ? "SetBackfaceMode(true)" : "SetBackfaceMode(false)");
    }
    void SetViewport(const Rectf& rect) override { m_Viewport = rect; }
    const Rectf& GetViewport() const override { return m_Viewport; }
    void SetScissorRect(const Rectf&) override {}
    void DisableScissor() override {}
    bool IsScissorEnabled() const override { return false; }
    // A reference must point to something that outlives the call, and no scissor rectangle is
    // stored, so the viewport is returned. SetScissorRect therefore never changes this answer.
    const Rectf& GetScissorRect() const override { return m_Viewport; }
    bool PresentsAtFrameEnd() const override { return true; }
    void BeginFrame() override {}
    void EndFrame() override {}
    void PresentFrame() override { calls.push_back("PresentFrame"); }
    void FinishRendering() override {}
    void ImmediateVertex(float, float, float) override {}
    void ImmediateNormal(float, float, float) override {}
    void ImmediateColor(float, float, float, float) override {}
    void ImmediateTexCoordAll(float, float, float) override {}
    void ImmediateTexCoord(int, float, float, float) override {}
    void ImmediateBegin(GfxPrimitiveType, uint32_t) override {}
    void ImmediateEnd() override {}
    void BeforeDrawCall() override {}
    void SetTextures(ShaderType, int, const GfxTextureParam*) override {}
    void SetTextureParams(TextureID, const GfxTextureSamplerSettings&) override {}
    // Only the fact of the call is noted; the sheet is not looked at.
    void SetShaderPropertiesCopied(const ShaderPropertySheet&) override
    {
        calls.push_back("SetShaderPropertiesCopied");
    }
    void SetShadersMainThread(const ShaderSubProgram* const*, const ShaderPropertySheet*,
                              const ShaderPropertySheet*) override
    {
    }
    bool IsShaderActive(ShaderType) const override { return false; }
    void DestroySubProgram(void*) override {}
    GfxBuffer* CreateBuffer(const GfxBufferDesc&) override { return nullptr; }
    void UpdateBuffer(GfxBuffer*, const void*, uint32_t) override {}
    void UploadBuffer(GfxBuffer*, const void*, uint32_t) override {}
    // There is no memory behind a buffer here, so the result must not be written through.
    void* BeginBufferWrite(GfxBuffer*, uint32_t, uint32_t) override { return nullptr; }
    void EndBufferWrite(GfxBuffer*, uint32_t) override {}
    void DeleteBuffer(GfxBuffer*) override {}
    void* SaveStateForPlugin() override { return nullptr; }
    void RestoreStateFromPlugin(void*) override {}
    // The display is one pixel each way, the same size as the initial viewport.
    int GetDisplayWidth() const override { return 1; }
    int GetDisplayHeight() const override { return 1; }

    // Clears the state-dirty flag as a back end does once it applied the state.
    void MarkStateApplied() { m_Frame.stateDirty = false; }

    // Entries stay in call order and nothing here removes them, so a test that wants only the
    // later calls has to clear the list itself.
    std::vector<std::string> calls;
    // What SetComputeBufferData was last given.
    std::vector<uint8_t> uploaded;
    uint32_t uploadOffset = 0;

private:
    // This is what GetViewport returns until the first SetViewport.
    Rectf m_Viewport{0, 0, 1, 1};
};

class MinimalGfxDevice : public MinimalGfxDeviceWithoutStates
{
public:
    using MinimalGfxDeviceWithoutStates::MinimalGfxDeviceWithoutStates;

    // The four creators return null and the matching setters ignore their argument, so a null
    // state can be handed straight back to this device.
    const DeviceBlendState* CreateBlendState(const GfxBlendState&) override { return nullptr; }
    const DeviceDepthState* CreateDepthState(const GfxDepthState&) override { return nullptr; }
    const DeviceStencilState* CreateStencilState(const GfxStencilState&) override { return nullptr; }
    const DeviceRasterState* CreateRasterState(const GfxRasterState&) override { return nullptr; }
    void SetBlendState(const DeviceBlendState*) override {}
    void SetRasterState(const DeviceRasterState*) override {}
    void SetDepthState(const DeviceDepthState*) override {}
    void SetStencilState(const DeviceStencilState*, int) override {}
    // The pointer comes by reference, but it is left as it was, so the caller still holds its
    // surface.
    void DiscardContents(RenderSurfaceBase*&) override {}
    // False tells the caller that nothing was read; the destination is not written.
    bool ReadPixels(void*, int, int, int, int, int, int) override { return false; }
    bool ReadbackImage(int, int, int, int, ImageReference&) override { return false; }
    void GrabIntoRenderTexture(RenderSurfaceBase*, RenderSurfaceBase*, int, int, int, int) override {}
};
