#pragma once
// One command context of the threaded client: the stream its operations are written to, and
// what a display-list recording gathers besides the commands (the patch records of the values
// to refresh at each replay, whether something could not be recorded faithfully, the programs'
// stages and the stencil reference bits). Context 0 writes the main ring; context 1 records.
#include <cstdint>
#include "Runtime/GfxDevice/GpuProgramParameters.h"

class ThreadedStreamBuffer;

struct DisplayListContext
{
    // Owned by the client.
    ThreadedStreamBuffer* commandQueue = nullptr;
    GfxPatchCollector patches;
    // An operation that cannot be replayed from a list was recorded: the recording yields none.
    bool recordFailed = false;
    // SetShadersMainThread ran while this context was current (since the recording began).
    bool hasSetShaders = false;
    // Bit s: the last bound programs use ShaderType s.
    uint32_t shaderStageActive = 0;
    // The value last given to SetStencilRefBits while this context was current.
    uint32_t stencilRefBits = 0;

    // Empties the context for the next recording: flags, stream positions and patch counts go
    // to zero, memory stays allocated.
    void Reset();
};
