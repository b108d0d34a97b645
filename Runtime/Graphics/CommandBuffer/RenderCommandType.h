#pragma once
// The kinds of recorded rendering commands: the 32-bit word that starts every record of a command
// buffer's stream, with the text messages print for it and the shape of its payload.
#include <cstdint>

enum RenderCommandType : uint32_t
{
    kRenderCommandDrawRenderer = 0,
    kRenderCommandDrawMesh = 1,
    kRenderCommandDrawProcedural = 2,
    kRenderCommandDrawProceduralIndexed = 3,
    kRenderCommandDrawProceduralIndirect = 4,
    kRenderCommandDrawProceduralIndexedIndirect = 5,
    kRenderCommandDrawMeshInstanced = 6,
    kRenderCommandDrawMeshInstancedIndirect = 7,
    kRenderCommandDrawOcclusionMesh = 8,
    kRenderCommandSetComputeParam = 9,
    kRenderCommandSetComputeTextureParam = 10,
    kRenderCommandSetComputeBufferParam = 11,
    kRenderCommandDispatchCompute = 12,
    kRenderCommandCopyCounterValue = 13,
    kRenderCommandSetRenderTarget = 14,
    kRenderCommandSetRTBuffers = 15,
    kRenderCommandSetRandomWriteTargetTexture = 16,
    kRenderCommandSetRandomWriteTargetBuffer = 17,
    kRenderCommandClearRandomWriteTargets = 18,
    kRenderCommandSetViewport = 19,
    kRenderCommandEnableScissor = 20,
    kRenderCommandDisableScissor = 21,
    kRenderCommandCopyTexture = 22,
    kRenderCommandConvertTexture = 23,
    kRenderCommandBlit = 24,
    kRenderCommandClearRenderTarget = 25,
    kRenderCommandGetTemporaryRT = 26,
    kRenderCommandReleaseTemporaryRT = 27,
    kRenderCommandSetSinglePassStereo = 28,
    kRenderCommandSetGlobalFloat = 29,
    kRenderCommandSetGlobalVector = 30,
    kRenderCommandSetGlobalMatrix = 31,
    kRenderCommandSetGlobalTexture = 32,
    kRenderCommandSetGlobalBuffer = 33,
    kRenderCommandSetGlobalFloatArray = 34,
    kRenderCommandSetGlobalVectorArray = 35,
    kRenderCommandSetGlobalMatrixArray = 36,
    kRenderCommandSetShaderKeyword = 37,
    kRenderCommandSetViewProjectionMatrices = 38,
    kRenderCommandSetGlobalDepthBias = 39,
    kRenderCommandSetShadowSamplingMode = 40,
    kRenderCommandIssuePluginEvent = 41,
    kRenderCommandBeginSample = 42,
    kRenderCommandEndSample = 43,
    kRenderCommandCreateGPUFence = 44,
    kRenderCommandWaitOnGPUFence = 45,
    kRenderCommandGenerateMips = 46,
    kRenderCommandResolveAntiAliasedSurface = 47,
    kRenderCommandIssuePluginEventAndData = 48,
    kRenderCommandIssuePluginCustomBlit = 49,
    kRenderCommandIssuePluginTextureUpdate = 50,
    kRenderCommandSetInvertCulling = 51,
    kRenderCommandRequestBufferAsyncReadback = 52,
    kRenderCommandRequestTextureAsyncReadback = 53,
    kRenderCommandSetGlobalConstantBuffer = 54,
    kRenderCommandIncrementUpdateCount = 55,
    kRenderCommandCount = 56,
};

// The text messages print for a kind; "none" for kinds outside the table.
const char* GetRenderCommandName(uint32_t kind);
// Whether the kind's payload starts at an 8-byte boundary (it holds pointers or 64-bit handles).
bool IsRenderCommandEightAligned(uint32_t kind);
// The payload size of a fixed-size kind; -1 for the kinds whose size follows from a count in the
// payload (compute parameters and the three global arrays) and for unknown kinds.
int GetRenderCommandFixedPayloadSize(uint32_t kind);
// Whether the kind may run on an async compute queue.
bool IsRenderCommandAsyncComputeKind(uint32_t kind);

// A reference to a render target in a record: a list index, a built-in target type and the
// property name of a temporary render texture (-1 when none).
struct RenderTargetRef
{
    int32_t listIndex = -1;
    int32_t builtinType = 0;
    int32_t nameID = -1;
};
static_assert(sizeof(RenderTargetRef) == 12, "three words in every record");
