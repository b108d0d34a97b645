#pragma once
// The OpenGL ES back end's block of the capability record: what the driver probe found that only
// this back end reads, besides the level and GL version that the minimum-requirement check reads.
// Zero until the probe (InitGraphicsCapsGLES) fills it.
#include <cstdint>

struct GraphicsCapsGLES
{
    // ContextLevelGLES: 1 OpenGL ES 2.0, 2 ES 3.0, 3 and 4 ES 3.1, 5 ES 3.2, 6 to 13 desktop GL.
    int contextLevel = 0;
    // The command line asked to ignore extensions wherever a level would need one.
    bool forceClamped = false;
    // The context's GL version.
    int majorVersion = 0;
    int minorVersion = 0;
    int esVersionFromString = 0;

    bool isVideoCore = false;
    bool isPowerVR = false;
    bool isMali = false;
    bool isAdreno = false;
    bool isTegra = false;
    bool isIntel = false;
    bool isNvidia = false;
    bool isAmd = false;
    bool isAmdVega = false;
    bool isVivante = false;
    bool isLegacyEs2Gpu = false;
    bool isAdrenoLegacyEs2 = false;
    bool avoidFramebufferInvalidate = false;
    bool useFramebufferInvalidate = false;

    int maxVertexAttributes = 0;
    int maxSamples = 0;
    int maxUniformBufferBindings = 0;
    int maxTransformFeedbackBuffers = 0;
    int maxShaderStorageBindings = 0;
    int maxAtomicCounterBindings = 0;
    int maxUniformBlockSize = 0;
    int maxVertexUniformComponents = 0;
    int uniformBufferOffsetAlignment = 0;
    int hasVertexTextures = 0;
    int64_t minBufferSize = 0;
    int batchArrayLimit = 0;
    int instancingArraySize = 0;

    int programKinds[10] = {};
    int programKindCount = 0;
    // The buffer target kind of buffer uploads (1 array, 2 copy write).
    int bufferUpdateKind = 0;

    bool hasRenderToMipLevels = false;
    bool hasDebugOutput = false;
    bool hasDebugOutputSecond = false;
    bool hasDebugLabels = false;
    bool hasNvDepthNonlinear = false;
    bool hasCoverageSample = false;
    bool hasIndirectDraw = false;
    bool hasBaseVertexDraw = false;
    bool hasSRGBDecode = false;
    bool hasSRGBWriteControl = false;
    bool hasTextureViews = false;
    bool hasTextureMaxLevel = false;
    bool hasTextureStorage = false;
    bool hasTextureBuffer = false;
    bool hasES2TextureStorage = false;
    bool hasTextureSwizzle = false;
    bool isESContext = false;
    bool hasRGTextures = false;
    bool hasDirectStateAccess = false;
    bool isDesktopContext = false;
    bool hasSamplerObjects = false;
    bool hasInternalFormatQuery = false;
    bool hasPackedDepthStencil = false;
    bool hasFramebufferInvalidate = false;
    bool hasBlitFramebuffer = false;
    bool hasMultisampleResolve = false;
    bool hasScaledResolve = false;
    bool desktopWithoutES2Compat = false;
    bool hasDrawBuffers = false;
    bool hasDepth24 = false;
    bool hasES2Compatibility = false;
    uint32_t renderFramebufferTarget = 0;
    bool hasClearDepthf = false;
    bool hasMapBuffer = false;
    bool hasMapBufferRange = false;
    // Immutable buffer storage that stays mapped while draws read it (persistent, coherent).
    bool hasBufferStorage = false;
    bool hasCopyBuffer = false;
    bool useVertexArrayObjects = false;
    bool hasES3Compatibility = false;
    bool hasES31Compatibility = false;
    bool hasES32Compatibility = false;
    bool hasHighPrecisionFragment = false;
    bool hasShaderTextureLod = false;
    bool hasFences = false;
    bool hasMultiview = false;
    bool isVivanteWorkaround = false;
    bool hasTextureMaxLevelES2 = false;
    bool hasProgramPointSize = false;
    bool hasUniformBuffers = false;
    bool useRealBufferTargets = false;
    bool hasPolygonMode = false;
    bool hasDisjointTimerQuery = false;
    bool hasClipDistances = false;
    bool hasDepthClamp = false;
    bool hasES31Storage = false;
    bool hasMultisampleTextures = false;
};
