#pragma once
// What the graphics device can do with each GraphicsFormat, and the device's default formats.
// The device fills the record once while it is created; everything else reads it through
// GetGraphicsCaps. Main thread writes it, any thread may read it afterwards.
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

struct GraphicsCaps
{
    enum SupportMode
    {
        kFallbackNotAllowed = 0,
        // A format the device lacks still counts when a format on its fallback chain has the usage.
        kFallbackAllowed = 1,
    };

    GraphicsCaps();

    // Whether the format has the usage bit; format None never has one.
    bool IsFormatSupported(GraphicsFormat format, FormatUsage usage, int mode) const;
    // The format when it has the usage, else the first format down its fallback chain that has
    // it; None when none does (or the chain comes back to where it started).
    GraphicsFormat FindSupportedFallbackFormat(GraphicsFormat format, FormatUsage usage) const;
    // The support test scripts see: format None never; rendering usages also need the format
    // renderable (and a legacy render texture format unless the device admits formats without
    // one), sampling usages also need it sampleable with a legacy texture format.
    bool IsFormatSupportedForScript(GraphicsFormat format, uint32_t usage) const;
    // The format when the device supports it for the usage (as scripts ask), else a supported
    // format of the same layout, else the supported end of its fallback chain, else None.
    GraphicsFormat GetCompatibleFormat(GraphicsFormat format, FormatUsage usage) const;
    // The format a default-format kind stands for; None for a kind out of range.
    GraphicsFormat GetDefaultGraphicsFormat(int kind) const;
    // The LDR pair and the defaults from what the device renders and the active colour space.
    void InitializeDefaultFormats();

    // Bit u of entry f: GraphicsFormat f supports usage u.
    uint32_t formatUsage[kGraphicsFormatCount];
    // Formats without a legacy render texture format may count as renderable for scripts.
    bool allowsRenderFormatClass29 = false;
    int32_t defaultFormats[kDefaultFormatCount] = {};
    // LDR colour format for gamma (0) and linear (1) colour space.
    int32_t defaultLdrFormatByColorSpace[2] = {};
    // Non-power-of-two textures: 0 none, 1 restricted, 2 full.
    int32_t npotSupport = 1;
    int32_t maxTextureSize = 256;
    int32_t maxRenderTextureSize = 128;
    bool isMobileClassApi = false;
    // Graphics tier index (0 to 2) whose tier settings of the graphics settings apply.
    int32_t activeTier = 2;
    // Clip-space depth runs -1..1 (OpenGL) rather than 0..1.
    bool usesOpenGLDepthRange = false;
    // Depth is stored reversed: near at 1, far at 0.
    bool usesReverseZ = false;
    // What the device's shaders can do, one bit per feature; gives the shader capability level.
    uint32_t shaderCapabilities = 0;
    // Bit t: the device accepts GLSL programs of program type t.
    uint32_t acceptedGlslProgramTypes = 0;
    // GPU instancing: whether the device draws instances, the largest constant buffer it binds
    // in bytes, and the most instances one draw may take (-1: no limit).
    bool hasInstancing = false;
    int32_t maxConstantBufferSize = 0;
    // Scripts may bind constant buffers to property sheets; offsets into them must be multiples of
    // the alignment (0: only offset 0).
    bool hasSetConstantBuffer = false;
    int32_t minConstantBufferOffsetAlignment = 0;
    int32_t maxInstanceCount = -1;
    // Whether shaders may write textures and buffers at random (compute and random-write targets).
    bool hasRandomWriteTargets = false;
    // The device has GPU fences: the device layer keeps a pool of fence records for it.
    bool hasGPUFences = false;
    // 32-bit index buffers (every device here has them; OpenGL ES 2 without the extension does
    // not).
    bool has32BitIndices = true;
    // The device's default vertex buffers are made once at start-up and never grown: a threaded
    // client then takes the real device's own.
    bool fixedDefaultVertexBuffers = false;

    // What the driver says of itself (the OpenGL ES back end fills them; empty elsewhere).
    core::string rendererString;
    core::string vendorString;
    core::string versionString;
    core::string fullVersionString;
    core::string driverVersionString;
    int32_t rendererID = 0;
    int32_t vendorID = 0;
    // The device runs an OpenGL family API, an OpenGL ES one, a desktop one, OpenGL ES 2.
    bool usesOpenGL = false;
    bool isOpenGLES = false;
    bool isDesktopGL = false;
    bool isOpenGLES2 = false;
    bool hasStereo = false;
    // Physical memory rounded up to a power of two, a quarter of it, in MiB.
    float graphicsMemoryMB = 0.0f;
    int32_t maxComputeImageUnits = 0;
    int32_t maxTextureUnits = 8;
    int32_t maxCubeMapSize = 256;
    int32_t maxTextureArraySlices = 1;
    int32_t maxAnisoLevel = 1;
    bool hasAnisoFilter = false;
    // Colour attachments one render target setup may have.
    int32_t maxRenderTargets = 1;
    bool hasMultiSample = false;
    bool hasMultiSampleAutoResolve = false;
    bool hasSRGBReadWrite = false;
    bool hasMipLevelControl = false;
    bool hasMirrorOnce = false;
    bool hasSparseTextures = false;
    bool has3DTextures = false;
    bool has2DArrayTextures = false;
    bool has3DRenderTextures = false;
    bool hasNativeDepthTexture = false;
    bool hasDepthStencilTexture = false;
    // Bit mask of the texture copies the device does (31: all).
    int32_t copyTextureSupport = 0;
    bool hasNativeShadowMap = false;
    bool hasShadowSamplers = false;
    bool hasSeparateMRTBlend = false;
    bool hasBlendMinMax = false;
    bool hasBlendAdvanced = false;
    bool hasBlendAdvancedCoherent = false;
    bool hasTimerQuery = false;
    bool hasRenderTargetArrayIndexFromVertex = false;
    bool hasMultiview = false;
    bool hasMultiviewMultisample = false;
    bool hasLayeredRendering = false;
    // 0 none, 1 desktop layered rendering, 2 render-target index from vertex shaders, 3 multiview.
    int32_t layeredRenderingMode = 0;
    bool hasStorageBuffers = false;
    bool hasStructuredBuffers = false;
    bool isModernDeviceGeneration = false;
    bool hasProgramBinaryCache = false;
    bool hasProgramBinaryCacheInBackground = false;
    // Bits of the device's vertex-format handling (bit 0: packed formats, bit 2: half floats).
    uint32_t vertexFormatFlags = 0;
    // Bit k-1 of entry f: vertex format f may carry k components.
    uint32_t vertexFormatDimensions[12] = {};
    // Shader-program kinds the device runs, in order of preference.
    int32_t programKinds[10] = {};
    int32_t programKindCount = 0;
    int32_t defaultSRGBFormat = 0;
    int32_t defaultColorFormat = 0;
    int32_t defaultHDRFormat = 0;
    int32_t defaultSingleChannelFormat = 0;
    bool hasTextureBarrierFlag = false;

    // The OpenGL ES back end's own block.
    GraphicsCapsGLES gles;
};

GraphicsCaps& GetGraphicsCaps();

// The format lists from which a device completes its usage bits 6 to 9.
bool IsSetPixelsFormat(GraphicsFormat format);
bool IsUsageBit7Format(GraphicsFormat format);
bool IsUsageBit6Format(GraphicsFormat format);
bool IsReadPixelsFormat(GraphicsFormat format, bool isMobileClassApi);
