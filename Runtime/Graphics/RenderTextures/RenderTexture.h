#pragma once
// A texture whose pixels the GPU produces: cameras, blits and command buffers render into it and
// shaders sample it. It lives described (only its RenderTextureDesc) or created (its device
// surfaces exist); the description setters refuse changes once it is created. Surfaces are made
// on first use: Create, binding as a render target, grabbing pixels, or the temporary pool.
//
//   RenderTexture* rt = CreateObjectFromCode<RenderTexture>();
//   rt->SetWidth(512); rt->SetHeight(256);
//   if (rt->Create())
//       RenderTexture::SetActive(rt);      // render into it
//
// Main thread only: the global list of render textures, the texture registry and the surface map
// are main-thread state.
#include <cstdint>
#include "Runtime/Graphics/RenderTextures/RenderTextureDesc.h"
#include "Runtime/Graphics/Textures/Texture.h"

class RenderSurfaceBase;
struct GraphicsCaps;
struct GfxRenderTargetSetup;

enum RenderTextureCreateFlags : uint32_t
{
    kRTCreateSkipValidation = 0x1,
};

// Caller flags of RenderTexture::SetActive.
enum RenderTextureActivateFlags : uint32_t
{
    kRTActivateKeepViewport = 0x1,
    kRTActivateResolveBound = 0x2,
    kRTActivateDontLoadColor = 0x4,
    kRTActivateDontLoadDepth = 0x8,
    kRTActivateCallerBit4 = 0x10,
    kRTActivateSkipResolve = 0x20,
};

class RenderTexture : public Texture
{
    DECLARE_OBJECT_CLASS(RenderTexture, Texture)

public:
    RenderTexture(MemLabelId label, ObjectCreationMode mode);
    ~RenderTexture() override;

    void CleanupBeforeDestroy() override;
    // Sanitises the description, joins the global list and updates texel size and mip count.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    void ApplySettings() override;
    int GetShadowSamplingMode() const override { return static_cast<int>(m_Desc.shadowSamplingMode); }
    bool IsBoundMultisampled() const override { return (m_Desc.flags & kRTFlagBindMS) != 0; }
    int GetBindingDescriptor() const override { return static_cast<int>(m_Desc.surfaceUsage); }
    int GetDataWidth() const override { return m_Desc.width; }
    int GetDataHeight() const override { return m_Desc.height; }
    int GetDataDepth() const override;
    int GetDimension() const override { return static_cast<int>(m_Desc.dimension); }
    bool IsReadable() const override { return false; }
    // The surfaces come only from Create.
    void UnloadFromGfxDevice(bool /*forceUnloadAll*/) override {}
    void UploadToGfxDevice() override {}

    bool IsDepthTexture() const { return IsDepthFormat(m_Desc.colorFormat); }
    bool IsMemoryless() const;
    bool EnableRandomWrite() const { return (m_Desc.flags & kRTFlagEnableRandomWrite) != 0; }

    // Creates the surfaces (createFlags bit 0 skips validation); true when they exist.
    bool Create(uint32_t createFlags = 0);
    // Warns about bound targets (and binds the back buffer then), destroys the surfaces.
    void Release();
    bool IsCreated() const { return m_ColorSurface != nullptr || m_DepthSurface != nullptr; }

    // Checks (and may shrink or fix) a description before its surfaces are made; texture may be
    // null. Errors name the texture's instance ID.
    static bool ValidateDesc(RenderTextureDesc& desc, const RenderTexture* texture, const GraphicsCaps& caps);
    static GraphicsFormat GetActualColorFormat(const RenderTexture* texture, GraphicsFormat format,
                                               bool allowFallback);
    GraphicsFormat GetActualColorFormat() const;

    void GenerateMips();
    // Resolves the multisampled colour surface into the resolve surface, or into target's.
    void ResolveAntiAliasedSurface(RenderTexture* target = nullptr);
    void GrabPixels(int x, int y, int width, int height);
    static void DiscardContents(RenderTexture* texture, bool discardColor, bool discardDepth);
    void ClampRectToSize(int& x, int& y, int& width, int& height) const;
    void CorrectVerticalTexelSize(bool flipped);
    bool IsDynamicallyScalable() const;
    int GetScaledWidth() const;
    int GetScaledHeight() const;

    // Bytes the created surfaces hold (0 when not created).
    uint64_t GetRuntimeMemorySize() const;

    // Binds the back buffer and releases every render texture.
    static void ReleaseAll();
    // Render textures alive and awake.
    static int GetLiveCount();

    // Description setters: refused (logged) on a created texture.
    void SetWidth(int width);
    void SetHeight(int height);
    void SetColorFormat(GraphicsFormat format);
    void SetDepthFormat(uint32_t depthFormat);
    void SetMipMap(bool mipMap);
    void SetMipCount(int mipCount);
    void SetSRGBReadWrite(bool sRGB);
    void SetAutoGenerateMips(bool generate);
    void SetUseDynamicScale(bool dynamicScale);
    void SetAntiAliasing(int samples);
    void SetBindTextureMS(bool bindMS);
    void SetVolumeDepth(int depth);
    void SetDimension(int dimension);
    void SetShadowSamplingMode(int mode);
    void SetRenderTextureDesc(const RenderTextureDesc& desc);
    void SetRenderTextureDescFromScript(const RenderTextureDesc& desc);
    const RenderTextureDesc& GetRenderTextureDesc() const { return m_Desc; }
    // Flag bits without the setters' checks (the temporary pool's reuse).
    void SetDescFlag(uint32_t flag, bool set);

    RenderSurfaceBase* GetColorSurface() const { return m_ColorSurface; }
    RenderSurfaceBase* GetResolvedColorSurface() const { return m_ResolvedColorSurface; }
    RenderSurfaceBase* GetDepthSurface() const { return m_DepthSurface; }
    TextureID GetSecondaryTextureID() const { return m_SecondaryTextureID; }
    bool GetFlipState() const { return m_FlipState; }
    void SetFlipState(bool flip) { m_FlipState = flip; }
    bool IsDepthMSBindable() const { return m_DepthIsMSBindable; }
    void* GetTempEntry() const { return m_TempEntry; }
    void SetTempEntry(void* entry) { m_TempEntry = entry; }

    // Render-target activation: binds the texture (null: the back buffer) at a mip, face and
    // slice; the surface form binds explicit surfaces (null ones stand for the back buffer's).
    static bool SetActive(RenderTexture* texture, int mip = 0, int face = -1, int slice = 0, uint32_t flags = 0);
    static bool SetActive(int colorCount, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth,
                          RenderTexture* texture, int mip, int face, int slice, uint32_t flags);
    static RenderTexture* EnsureCreated(RenderTexture* texture);
    static RenderTexture* GetActive(int index = 0);
    static bool NeedsFlippedProjection(const RenderTexture* texture);

private:
    bool CreateSurfaces(uint32_t createFlags);
    void DestroySurfaces();
    void UpdateTexelSizeAndMipCount();
    // Whether the setter may change the description; logs the refusal when not.
    bool CheckNotCreated(const char* message) const;

    RenderTextureDesc m_Desc;
    TextureID m_SecondaryTextureID = 0;
    RenderSurfaceBase* m_ColorSurface = nullptr;
    RenderSurfaceBase* m_ResolvedColorSurface = nullptr;
    RenderSurfaceBase* m_DepthSurface = nullptr;
    void* m_TempEntry = nullptr;
    int m_ListIndex = -1;
    bool m_DepthIsMSBindable = false;
    bool m_SecondaryIDInUse = false;
    bool m_FlipState = false;
};

// Builds a target setup from surfaces (null ones stand for the back buffer's): load and store
// actions taken from the surfaces and consumed unless memoryless, the mip clamped to colour 0's
// chain, then the memoryless check.
void BuildRenderSurfaceSetup(GfxRenderTargetSetup& setup, int colorCount, RenderSurfaceBase* const* colors,
                             RenderSurfaceBase* depth, int mip, int face, int slice, uint32_t flags);
