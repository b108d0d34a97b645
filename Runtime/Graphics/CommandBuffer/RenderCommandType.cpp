/*
 * Maps the 32-bit kind word of a recorded command to its printable name, payload size, alignment
 * and async compute flag. One constant table, indexed by the kind's number, feeds four free
 * functions that differ only in the column they read. RenderingCommandBuffer::BeginRecord asks for
 * the alignment while it lays out a record, so a change to that column moves payloads in the
 * stream. Kinds outside the table get a fixed answer instead of a read past its end.
 */
#include "Runtime/Graphics/CommandBuffer/RenderCommandType.h"

namespace
{
struct RenderCommandInfo
{
    const char* name;
    int payload; // -1: sized by a count in the payload
    // Raises the payload's alignment from 4 to 8 bytes: a payload that would start at offset 12
    // starts at 16 instead.
    bool eightAligned;
    bool asyncCompute;
};

// Rows must stand in the order of RenderCommandType, since no field repeats the number: row 24 is
// Blit because kRenderCommandBlit is 24. A surplus row fails to compile, but a short table
// compiles with zeroed rows at its end, whose name is null. The sizes have to agree with those the
// recording methods pass to BeginRecord.
constexpr RenderCommandInfo kRenderCommandInfo[kRenderCommandCount] = {
    {"DrawRenderer", 12, false, false},
    {"DrawMesh", 80, false, false},
    {"DrawProcedural", 88, false, false},
    {"DrawProceduralIndexed", 96, true, false},
    {"DrawProceduralIndirect", 88, false, false},
    {"DrawProceduralIndexedIndirect", 96, true, false},
    {"DrawMeshInstanced", 16, false, false},
    {"DrawMeshInstancedIndirect", 24, false, false},
    {"DrawOcclusionMesh", 16, false, false},
    {"SetCompute(Int/Float/Vector/Matrix)Param(s)", -1, false, true},
    {"SetComputeTextureParam", 28, false, true},
    {"SetComputeBufferParam", 16, false, true},
    {"DispatchCompute", 28, false, true},
    {"CopyCounterValue", 24, true, true},
    {"SetRenderTarget", 28, false, false},
    {"SetRTBuffers", 144, false, false},
    {"SetRandomWriteTarget (RenderTexture)", 16, false, false},
    {"SetRandomWriteTarget (ComputeBuffer)", 16, true, false},
    {"ClearRandomWriteTargets", 0, false, false},
    {"SetViewport", 16, false, false},
    {"EnableScissor", 16, false, false},
    {"DisableScissor", 0, false, false},
    {"CopyTexture", 68, false, true},
    {"ConvertTexture", 16, false, false},
    {"Blit", 56, false, false},
    {"ClearRenderTarget", 28, false, false},
    {"GetTemporaryRT", 60, false, true},
    {"ReleaseTemporaryRT", 4, false, true},
    {"SetSinglePassStereo", 4, false, false},
    {"SetGlobalFloat", 8, false, true},
    {"SetGlobalVector", 20, false, true},
    {"SetGlobalMatrix", 68, false, true},
    {"SetGlobalTexture", 16, false, true},
    {"SetGlobalBuffer", 8, false, true},
    {"SetGlobalFloatArray", -1, false, true},
    {"SetGlobalVectorArray", -1, false, true},
    {"SetGlobalMatrixArray", -1, false, true},
    {"SetShaderKeyword", 8, false, true},
    {"SetViewProjectionMatrices", 132, false, false},
    {"SetGlobalDepthBias", 8, false, false},
    {"SetShadowSamplingMode", 16, false, false},
    {"IssuePluginEvent", 16, true, true},
    {"BeginSample", 8, true, true},
    {"EndSample", 8, true, true},
    {"CreateGPUFence", 16, true, true},
    {"WaitOnGPUFence", 16, true, true},
    {"GenerateMips", 4, false, false},
    {"ResolveAntiAliasedSurface", 8, false, false},
    {"IssuePluginEventAndData", 24, true, false},
    {"IssuePluginCustomBlit", 48, true, false},
    {"IssuePluginTextureUpdate", 24, true, false},
    {"SetInvertCulling", 1, false, false},
    {"RequestBufferAsyncReadback", 40, true, false},
    {"RequestTextureAsyncReadback", 64, true, false},
    {"SetGlobalConstantBuffer", 16, false, false},
    {"IncrementUpdateCount", 12, false, false},
};
} // namespace

const char* GetRenderCommandName(uint32_t kind)
{
    // The kind is unsigned, so this one comparison covers every value outside the table.
    return kind < kRenderCommandCount ? kRenderCommandInfo[kind].name : "none";
}

bool IsRenderCommandEightAligned(uint32_t kind)
{
    return kind < kRenderCommandCount && kRenderCommandInfo[kind].eightAligned;
}

int GetRenderCommandFixedPayloadSize(uint32_t kind)
{
    // Zero is a real size, as for DisableScissor, so callers must test for -1.
    return kind < kRenderCommandCount ? kRenderCommandInfo[kind].payload : -1;
}

bool IsRenderCommandAsyncComputeKind(uint32_t kind)
{
    return kind < kRenderCommandCount && kRenderCommandInfo[kind].asyncCompute;
}
