#pragma once
// What the graphics device can do: identification strings, limits, feature flags, the shader
// capability bits that shader variants are matched against, a usage bit set for every
// GraphicsFormat and the default formats. The device back end fills the record once while the
// device is created; everything else reads it through GetGraphicsCaps. Main thread writes it,
// any thread may read it afterwards.
//
//   if (GetGraphicsCaps().IsFormatSupported(format, kUsageRender, GraphicsCaps::kFallbackAllowed))
//       ...
#include <cstdint>
#include "Runtime/Core/CoreString.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"

// The kinds of default format a script or the engine may ask for.
enum DefaultFormat : int32_t
{
    kDefaultFormatLDR = 0,
    kDefaultFormatHDR = 1,
    kDefaultFormatDepth = 2,
    kDefaultFormatShadow = 3,
    kDefaultFormatVideo = 4,
    kDefaultFormatCount = 5,
};

// Shader capability bits that code outside shader matching reads.
enum ShaderCapsFlag : uint32_t
{
    kShaderCapsDeferred = 0x80,
    kShaderCaps2DArrays = 0x400,
    kShaderCapsConstantBuffers = 0x800,
    kShaderCapsCubeArrays = 0x2000,
    kShaderCapsCompute = 0x4000,
    kShaderCapsRandomWrite = 0x8000,
    kShaderCapsTessellationHull = 0x10000,
    kShaderCapsTessellationDomain = 0x20000,
};

// The Metal back end's block, filled when the Metal device is created.
struct GraphicsCapsMetal
{
    // A store action that stores and resolves in one step exists.
    bool hasStoreAndResolve = false;
    // Store actions may be decided when an encoder ends.
    bool hasDeferredStoreActions = false;
    // Switching render targets resolves the previous attachments first.
    bool resolveOnTargetSwitch = false;
    bool isGpuFamily3 = false;
    bool hasIndirectArguments = false;
    bool hasComputePipelineDescriptors = false;
    bool hasTessellation = false;
    // Functions take labels (setLabel: on MTLFunction).
    bool hasFunctionLabels = false;
    bool hasFences = false;
    bool hasHeaps = false;
    bool isIntel = false;
    bool isNVIDIA = false;
    // The device belongs to GPU family 2 or later (deferred shading needs it).
    bool isGpuFamily2 = false;
    // Every render-target change ends the command buffer.
    bool splitCommandBufferCommits = false;
    bool hasOptimizeForGPUAccess = false;
    bool hasDepthClipMode = false;
};

struct GraphicsCaps
{
    enum SupportMode
    {
        kFallbackNotAllowed = 0,
        // A format the device lacks still counts when a format on its fallback chain has the usage.
        kFallbackAllowed = 1,
    };
    static constexpr int kAuxiliaryCapsValueCount = 13;
    // Bit 0 of the thirteenth auxiliary value: the device's default vertex buffers are made once
    // at start-up and never grown, so a threaded client takes the real device's own.
    static constexpr int kAuxiliaryFixedDefaultBuffers = 12;
    // Auxiliary values 0 to 11, one per vertex format: bit k-1 is set when the format may carry k
    // components.
    static constexpr int kAuxiliaryVertexFormatCount = 12;

    // The next format to try after a format, for the fallback search.
    typedef GraphicsFormat (*FallbackOfFunction)(GraphicsFormat format);

    GraphicsCaps();

    // Empties the five identification strings (the device is gone).
    void ClearDeviceStrings();

    // Whether the format has the usage bit; format None never has one.
    bool IsFormatSupported(GraphicsFormat format, FormatUsage usage, int mode) const;
    // The format when it has the usage, else the first format down its fallback chain that has
    // it; None when none does, when the chain comes back to where it started or to the format
    // it just left, and when it has not ended after as many steps as there are formats.
    GraphicsFormat FindSupportedFallbackFormat(GraphicsFormat format, FormatUsage usage) const;
    // The same over another fallback relation than the format descriptors'.
    GraphicsFormat FindSupportedFallbackFormat(GraphicsFormat format, FormatUsage usage,
                                               FallbackOfFunction fallbackOf) const;
    // The support test scripts see: format None never; rendering usages also need the format
    // renderable (and a legacy render texture format unless the device admits formats without
    // one), sampling usages also need it sampleable with a legacy texture format.
    bool IsFormatSupportedForScript(GraphicsFormat format, uint32_t usage) const;
    // The format when the device supports it for the usage (as scripts ask), else a supported
    // format of the same layout (uncompressed formats only), else the supported end of its
    // fallback chain, else None.
    GraphicsFormat GetCompatibleFormat(GraphicsFormat format, FormatUsage usage) const;
    // The format a default-format kind stands for; None for a kind out of range.
    GraphicsFormat GetDefaultGraphicsFormat(int kind) const;
    // The LDR pair and the defaults from what the device renders, the active tier's HDR mode and
    // the active colour space (gamma when there are no player settings).
    void InitializeDefaultFormats();

    // Empty when the device is good enough to run on, else why not. For the installed device,
    // or for a device of the given renderer type.
    core::string CheckMinimumRequirements() const;
    core::string CheckMinimumRequirements(int renderer) const;
    // Decides the deferred rendering paths, then tells the listeners of the global callback list
    // that the record is final. For the installed device and the machine's memory, or for the
    // given renderer type and physical memory in MB (0: unknown, taken as enough).
    void UpdateDeferredSupport();
    void UpdateDeferredSupport(int renderer, int physicalMemoryMB);

    // The format lists from which a back end completes its usage bits 6 to 9. A back end sets
    // them only on formats it samples, and the read-back bit only on formats it renders.
    static bool IsSetPixelsFormat(GraphicsFormat format);
    static bool IsUsageBit7Format(GraphicsFormat format);
    static bool IsUsageBit6Format(GraphicsFormat format);
    // B5G6R5 counts too on a mobile-class API.
    bool IsReadPixelsFormat(GraphicsFormat format) const;

    // Whether the device's two default vertex buffers are never regrown.
    bool HasFixedDefaultBuffers() const { return (auxiliaryCapsValues[kAuxiliaryFixedDefaultBuffers] & 1) != 0; }

    core::string rendererName;
    core::string vendorName;
    core::string driverVersionText;
    core::string apiVersionText;
    core::string driverLibraryText;
    int32_t vendorId = 0;
    int32_t deviceId = 0;
    // A shader variant is usable only when all its requirement bits are here (ShaderCapsFlag).
    uint32_t shaderCapsFlags = 1;
    // Graphics tier index (0 to 2) whose tier settings of the graphics settings apply.
    int32_t activeTier = 2;
    float videoMemoryMB = 16.0f;
    // Texture coordinates start at the bottom row (OpenGL convention).
    bool textureOriginBottom = false;
    // Depth is stored reversed: near at 1, far at 0.
    bool reversedDepth = false;
    int32_t maxAnisotropy = 1;
    int32_t maxTextureUnits = 8;
    int32_t maxConstantBufferSize = 0;
    int32_t maxTextureSize = 256;
    int32_t maxCubemapSize = 64;
    int32_t maxRenderTextureSize = 128;
    int32_t maxTextureArraySlices = 1;
    int32_t maxRenderTargets = 1;
    int32_t maxRandomWriteTargets = 0;
    bool hasAnisoFilter = false;
    bool hasMipLodBias = true;
    bool hasMipMaxLevel = true;
    bool hasMultiSample = false;
    bool hasMultisampleAutoResolve = false;
    bool hasMultiSampledArrayTargets = false;
    bool hasMultiviewMultisample = false;
    bool hasMemorylessTargets = false;
    bool hasMemorylessMultisampleTargets = false;
    bool hasSeparateMRTBlend = false;
    bool hasBlendMinMax = true;
    bool hasBlendLogicOps = false;
    bool hasBlendAdvanced = false;
    bool hasBlendAdvancedCoherent = false;
    bool has32BitIndexBuffer = true;
    // The API is OpenGL ES or Metal; format B5G6R5 then counts for read-back.
    bool isMobileClassApi = false;
    bool hasGpuTimerQueries = false;
    // Bit u of entry f: GraphicsFormat f supports usage u.
    uint32_t formatUsage[kGraphicsFormatCount];
    // Formats without a legacy render texture format may count as renderable for scripts.
    bool allowsRenderFormatClass29 = false;
    int32_t defaultFormats[kDefaultFormatCount] = {};
    // LDR colour format for gamma (0) and linear (1) colour space.
    int32_t defaultLdrFormatByColorSpace[2] = {};
    bool hasMirrorOnceWrap = true;
    bool isOpenGLES = false;
    // 0 lets the attenuation texture's generator pick.
    int32_t attenuationTextureFormat = 0;
    bool hasNativeQuads = false;
    // OpenGL ES and OpenGL Core devices keep appending dynamic-buffer chunks instead of starting
    // each at the front of the buffer.
    bool keepsDynamicBufferAppend = false;
    // Draws that take their counts from an arguments buffer.
    bool hasIndirectDraw = false;
    bool has3DTextures = false;
    bool hasCubemapShadowMaps = false;
    // Non-power-of-two textures: 0 none, 1 restricted, 2 full.
    int32_t npotSupport = 1;
    bool hasSRGBReadWrite = false;
    // Real-time GI renders albedo and emission into textures read back asynchronously (otherwise
    // it reads the pixels back at once): devices with asynchronous readback.
    bool hasGIGPUAlbedo = false;
    bool hasWideColorFormats = false;
    bool wantsWideColor = false;
    bool clearsViewportRegion = true;
    bool has3DRenderTextures = false;
    bool hasShadowSamplers = true;
    bool shadowSamplersInReport = true;
    bool hasLayerSelectFromVertexStage = false;
    bool hasNativeDepthTexture = false;
    bool hasNativeShadowMaps = false;
    bool hasShadowCompareFormat = true;
    bool isTileBasedGpu = false;
    bool hasHiddenSurfaceRemoval = false;
    bool glesShaderCompileFlag = true;
    uint32_t meshBufferFlags = 0;
    int32_t auxiliaryCapsValues[kAuxiliaryCapsValueCount] = {};
    // Graphics start-up keeps a pool of GPU fence records.
    bool usesGpuFences = false;
    bool enlightenUpdateFlag = false;
    bool supportsMipStreaming = false;
    // The device makes textures on any thread (a streamed texture is then made by the worker that
    // prepared its pixels, and the device is asked per texture).
    bool createsTexturesOffRenderThread = false;
    bool hasDynamicResolution = false;
    bool hasNativeRenderPass = false;
    bool hasDeferredLightingPath = false;
    bool hasDeferredShadingPath = false;
    // How one pass reaches several views: 0 not at all, 1 desktop layered rendering, 2 the layer
    // chosen in the vertex stage, 3 multiview.
    int32_t singlePassStereoMode = 0;
    bool hasSparseTextures = false;
    int32_t copyTextureSupport = 0;
    bool textureUploadFlag = false;
    // Scripts may bind constant buffers to property sheets; offsets into them must be multiples of
    // the alignment (0: only offset 0).
    bool hasSetConstantBuffer = false;
    int32_t minConstantBufferOffsetAlignment = 0;
    bool usesModernGLSL = false;
    bool isOpenGLES2 = false;
    // Filled and read by the OpenGL ES back end; its level and GL version decide the minimum
    // requirements.
    GraphicsCapsGLES glesCaps;
    GraphicsCapsMetal metalCaps;

    // What the device layer also asks of the back end.
    // Clip-space depth runs -1..1 (OpenGL) rather than 0..1.
    bool usesOpenGLDepthRange = false;
    // Bit t: the device accepts GLSL programs of program type t.
    uint32_t acceptedGlslProgramTypes = 0;
    // GPU instancing: whether the device draws instances, and the most instances one draw may
    // take (-1: no limit).
    bool hasInstancing = false;
    int32_t maxInstanceCount = -1;
    // Written by the OpenGL ES back end's driver probe only (the other devices leave the
    // defaults); nothing outside that back end reads them yet.
    // The context is a desktop OpenGL one.
    bool isDesktopGL = false;
    // The desktop context has a stereo (left and right) default framebuffer.
    bool hasStereo = false;
    // 2D array textures exist (shaderCapsFlags' 2D-array bit may still be clear on some GPUs).
    bool has2DArrayTextures = false;
    // Depth textures with a stencil part can be sampled.
    bool hasDepthStencilTexture = false;
    // Layered rendering (one draw into several layers of a target).
    bool hasLayeredRendering = false;
    // Shader storage buffers and images (the same answer as the OpenGL ES block's hasES31Storage).
    bool hasStorageBuffers = false;
    // The device generation of the machine is a recent one.
    bool isModernDeviceGeneration = false;
    // Render textures: depth-only and shadow-map targets, depth cubemaps, volume targets that
    // need no random write, sampling a render texture's depth, sampling multisampled 2D and 2D
    // array surfaces directly. Clears: whether a scissored clear is allowed, and whether every
    // clear must be drawn with the clear shader. Instanced stereo rendering.
    bool hasRenderToDepthTexture = false;
    bool hasRenderToShadowMap = false;
    bool hasRenderToDepthCubemap = false;
    bool has3DRenderTexturesWithoutRandomWrite = false;
    bool hasSampleRenderTextureDepth = false;
    bool hasMultisampledTextureSample2D = false;
    bool hasMultisampledTextureSample2DArray = false;
    bool hasScissoredClear = false;
    bool requiresShaderClear = false;
    // A camera that draws a skybox still clears its colour first (tile-based GPUs that would
    // otherwise load the old contents).
    bool clearColorBeforeSkybox = false;
    // Infinite far planes keep this many millionths of depth range in front of the far plane.
    float projectionEpsilon = 0.0f;
    bool hasInstancedStereo = false;
    // Compiled programs may be cached as binaries, and built in the background (always false).
    bool hasProgramBinaryCache = false;
    bool hasProgramBinaryCacheInBackground = false;
    // The third tile-GPU flag: true except on OpenGL ES 2.0 Vivante and Tegra GPUs.
    bool hasTileFeature = false;
    // Set at OpenGL ES 3.1 and later and at OpenGL 4.3 and later.
    bool hasTextureBarrierFlag = false;
};

GraphicsCaps& GetGraphicsCaps();
