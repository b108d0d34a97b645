#pragma once
// What the graphics device can do with each GraphicsFormat, and the device's default formats.
// The device fills the record once while it is created; everything else reads it through
// GetGraphicsCaps. Main thread writes it, any thread may read it afterwards.
//
//   if (GetGraphicsCaps().IsFormatSupported(format, kUsageRender, GraphicsCaps::kFallbackAllowed))
//       ...
#include <cstdint>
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
    // The mirror-once wrap mode (mirrored once, then clamped); without it textures mirror.
    bool hasMirrorOnce = false;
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
};

GraphicsCaps& GetGraphicsCaps();

// The format lists from which a device completes its usage bits 6 to 9.
bool IsSetPixelsFormat(GraphicsFormat format);
bool IsUsageBit7Format(GraphicsFormat format);
bool IsUsageBit6Format(GraphicsFormat format);
bool IsReadPixelsFormat(GraphicsFormat format, bool isMobileClassApi);
