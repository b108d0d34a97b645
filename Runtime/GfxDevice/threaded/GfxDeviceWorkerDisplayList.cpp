// The render thread's side of display lists: a call's fresh patch values are copied into the
// list's bytes, which are then read as a command stream of their own.
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

void GfxDeviceWorker::CallDisplayList(GfxCommandReader& in)
{
    ThreadedDisplayList* list = in.ReadAddress<ThreadedDisplayList>();
    FAIL_IF(list == nullptr, "Display list call without a list");
    list->ReadPatchValues(in);
    RunDisplayList(*list);
    // The reference the call took; the last one destroys the list.
    list->Release();
}

void GfxDeviceWorker::RunDisplayList(ThreadedDisplayList& list)
{
    // Every list ends with the end-of-list command, which ends the loop.
    ThreadedStreamBuffer stream(list.GetData(), list.GetSize());
    GfxCommandReader in(stream);
    while (!RunCommand(in))
    {
    }
}
