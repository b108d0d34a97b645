#pragma once
// The OpenGL ES device's shadow of the GL render state: the render-state objects in GL-ready
// form (one per distinct description, kept for the device's life, compared by pointer), the
// binding of every texture unit with its sampler, and the program in use. Every set compares
// with what is current and issues only the GL calls for what differs; the call layer then skips
// whatever its own shadow shows as already set.
//
//   DeviceStateGLES state(api);
//   state.Invalidate();
//   const DeviceBlendStateGLES* blend = state.CreateBlendState(description);
//   state.SetBlendState(blend);
#include <cstdint>
#include <map>
#include "Runtime/GfxDevice/GfxRenderStateDescriptions.h"

class ApiGLES;

struct DeviceDepthStateGLES : DeviceDepthState
{
    uint16_t glFunc = 0;
};

struct DeviceStencilStateGLES : DeviceStencilState
{
    uint32_t glFunc[2] = {};
    uint32_t glFail[2] = {};
    uint32_t glDepthFail[2] = {};
    uint32_t glPass[2] = {};
};

// One colour target's blending in GL terms.
struct BlendTargetGLES
{
    uint32_t glSrc = 0;
    uint32_t glDst = 0;
    uint32_t glSrcAlpha = 0;
    uint32_t glDstAlpha = 0;
    uint32_t glOp = 0;
    uint32_t glOpAlpha = 0;
    // Bit 0: minimum or maximum used; bit 1: advanced equations used.
    uint8_t opKind = 0;
    bool blendEnabled = false;
};

struct DeviceBlendStateGLES : DeviceBlendState
{
    // Every target's record (all copies of target 0's without separate blending).
    BlendTargetGLES targets[GfxBlendState::kTargetCount];
    // Any target blends.
    bool blendEnabled = false;
    // Target 0's record, for the calls that set every draw buffer at once.
    const BlendTargetGLES& First() const { return targets[0]; }
};

struct DeviceRasterStateGLES : DeviceRasterState
{
};

struct TextureUnitStateGLES
{
    uint32_t name = 0xFFFFFFFFu;
    int32_t sampler = -1;
    uint32_t target = 0;
};

constexpr int kDeviceTextureUnitsGLES = 64;
constexpr int kSamplerCacheSizeGLES = 512;

class DeviceStateGLES
{
public:
    explicit DeviceStateGLES(ApiGLES& api);
    ~DeviceStateGLES();
    DeviceStateGLES(const DeviceStateGLES&) = delete;
    DeviceStateGLES& operator=(const DeviceStateGLES&) = delete;

    // Find-or-insert; never touches GL.
    const DeviceBlendStateGLES* CreateBlendState(const GfxBlendState& description);
    const DeviceDepthStateGLES* CreateDepthState(const GfxDepthState& description);
    const DeviceStencilStateGLES* CreateStencilState(const GfxStencilState& description);
    const DeviceRasterStateGLES* CreateRasterState(const GfxRasterState& description);

    void SetBlendState(const DeviceBlendStateGLES* state);
    void SetDepthState(const DeviceDepthStateGLES* state);
    void SetStencilState(const DeviceStencilStateGLES* state, int reference);
    void SetRasterState(const DeviceRasterStateGLES* state);
    const DeviceBlendStateGLES* GetBlendState() const { return m_Blend; }
    const DeviceDepthStateGLES* GetDepthState() const { return m_Depth; }
    const DeviceStencilStateGLES* GetStencilState() const { return m_Stencil; }
    const DeviceRasterStateGLES* GetRasterState() const { return m_Raster; }

    // The variants the clears and proxy surfaces need.
    const DeviceBlendStateGLES* GetBlendStateWithWriteMask(const DeviceBlendStateGLES* state, uint8_t mask);
    const DeviceDepthStateGLES* GetDepthStateWithWrite(const DeviceDepthStateGLES* state);
    const DeviceStencilStateGLES* GetStencilStateWithWriteMask(const DeviceStencilStateGLES* state, uint8_t mask);
    const DeviceRasterStateGLES* GetRasterStateWithBias(const DeviceRasterStateGLES* state, float bias, float slopeBias);

    // Global depth bias added to every raster state (zero: none); -1 forces no cull mode.
    void SetGlobalDepthBias(float bias, float slopeBias);
    void SetCullModeOverride(int mode);
    // The two flags that decide the front-face winding: equal gives GL_CW, different GL_CCW.
    void SetWindingFlip(bool flip);
    void SetBackfaceFlip(bool flip);
    bool IsDirty() const { return m_Dirty; }
    void ClearDirty() { m_Dirty = false; }

    // The bound target's surfaces have no storage of their own (writes to them go nowhere).
    void SetProxySurfaces(bool colorProxy, bool depthProxy);

    // Binds name at target on unit with the sampler index (-1: no sampler object). A unit at or
    // above the device's unit count is refused with an error.
    void SetTexture(uint32_t name, uint32_t target, int unit, int samplerIndex);
    // The GL texture is about to be deleted: units holding it forget it.
    void ForgetTextureName(uint32_t name);
    const TextureUnitStateGLES& GetTextureUnit(int unit) const;
    uint32_t GetUnitsInUse() const { return m_UnitsInUse; }

    void SetProgram(uint32_t program, bool usesTessellation, int patchVertices, uint32_t clipDistanceMask);
    bool TakeProgramChanged();

    // Every unit unknown, the default states current.
    void Invalidate();
    void ResetDefaultStates();
    // Forgets the sampler objects (device initialisation).
    void ClearSamplerCache();

    // Waits for advanced blending between draws where the device blends advanced equations
    // without the coherent form; nothing elsewhere.
    void BlendBarrier();
    // Clears the bound framebuffer whatever the write masks are: the asked buffers get the
    // variants of the current states that write them (which stay current).
    void ClearCurrentFramebuffer(bool clearColor, bool clearDepth, bool clearStencil, const float color[4],
                                 int stencil, int activeColorTargets, float depth);

private:
    // Issues one target's blend equation, for every draw buffer (buffer -1) or for one.
    void ApplyBlendEquation(const BlendTargetGLES& target, const GfxBlendTargetState& source, int buffer);
    // Sets each draw buffer's write mask, factors and equations from its own record.
    void ApplyBlendPerDrawBuffer(const DeviceBlendStateGLES& state);
    void ApplyRasterState(const DeviceRasterStateGLES* state);
    void ApplyFrontFace();

    ApiGLES& m_Api;
    bool m_ProgramChanged = false;
    TextureUnitStateGLES m_Units[kDeviceTextureUnitsGLES];
    uint32_t m_UnitsInUse = 0;
    uint32_t m_ActiveUnit = 0xFFFFFFFFu;
    uint32_t m_Samplers[kSamplerCacheSizeGLES] = {};
    const DeviceDepthStateGLES* m_Depth = nullptr;
    const DeviceStencilStateGLES* m_Stencil = nullptr;
    const DeviceBlendStateGLES* m_Blend = nullptr;
    const DeviceRasterStateGLES* m_Raster = nullptr;
    // The state asked for before the global bias and the cull override were applied.
    const DeviceRasterStateGLES* m_RequestedRaster = nullptr;
    std::map<GfxDepthState, DeviceDepthStateGLES, GfxStateLess<GfxDepthState>> m_DepthStates;
    std::map<GfxStencilState, DeviceStencilStateGLES, GfxStateLess<GfxStencilState>> m_StencilStates;
    std::map<GfxBlendState, DeviceBlendStateGLES, GfxStateLess<GfxBlendState>> m_BlendStates;
    std::map<GfxRasterState, DeviceRasterStateGLES, GfxStateLess<GfxRasterState>> m_RasterStates;
    DeviceDepthStateGLES m_NoDepthBuffer;
    const DeviceBlendStateGLES* m_NoColorWrite = nullptr;
    int m_StencilReference = -1;
    float m_GlobalBias = 0.0f;
    float m_GlobalSlopeBias = 0.0f;
    int m_CullOverride = -1;
    bool m_WindingFlip = false;
    bool m_BackfaceFlip = false;
    bool m_Dirty = false;
    bool m_ColorProxy = false;
    bool m_DepthProxy = false;
};
