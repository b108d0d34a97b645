/*
 * Returns a context to its empty state between recordings; a context without a stream still gets
 * its flags and patches cleared.
 */
#include "Runtime/GfxDevice/threaded/DisplayListContext.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

void DisplayListContext::Reset()
{
    stencilRefBits = 0;
    recordFailed = false;
    hasSetShaders = false;
    shaderStageActive = 0;
    if (commandQueue != nullptr)
        commandQueue->ResetWriter();
    for (int kind = 0; kind < kGfxPatchKindCount; ++kind)
    {
        patches.patches[kind].clear();
        patches.totals[kind] = 0;
    }
}
