// The threaded client's display-list recording: operations are written into the recording
// context's stream instead of the ring, and the recorded bytes and patch records become a
// ThreadedDisplayList that each call replays with fresh property values.
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

void GfxDeviceClient::SelectContext(uint32_t index)
{
    m_CurrentContext = &m_Contexts[index];
    m_CommandQueue = m_CurrentContext->commandQueue;
    m_Writer = GfxCommandWriter(m_CommandQueue);
}

bool GfxDeviceClient::BeginRecording()
{
    // The client has one recording context: a second recording would overwrite the first.
    FAIL_IF_V(m_RecordingDepth > 0, false, "A display list is already being recorded; only one recording at a time");
    const DisplayListContext& previous = *m_CurrentContext;
    ++m_RecordingDepth;
    DisplayListContext& next = m_Contexts[m_RecordingDepth];
    // IsShaderActive keeps answering for the programs bound before the recording.
    next.shaderStageActive = previous.shaderStageActive;
    next.hasSetShaders = false;
    next.stencilRefBits = 0;
    SelectContext(m_RecordingDepth);
    m_Serialize = true;
    return true;
}

bool GfxDeviceClient::EndRecording(ThreadedDisplayList** outList, const ShaderPropertySheet& properties)
{
    if (outList != nullptr)
        *outList = nullptr;
    FAIL_IF_V(m_RecordingDepth == 0, false, "EndRecording without an open display-list recording");
    // The recording stream has no reader: the end of the list is written, never published.
    Send(kGfxCmdEndOfDisplayList);
    DisplayListContext& context = *m_CurrentContext;
    const bool failed = context.recordFailed;
    ThreadedDisplayList* list = TEVRA_NEW_ALIGNED(ThreadedDisplayList, kMemGfxDevice, 8)(
        kMemGfxDevice, context.commandQueue->GetReadDataPointer(), context.commandQueue->GetCurrentSize(), context,
        *this);
    context.Reset();
    --m_RecordingDepth;
    // Back to how operations went before the recording; a thread that still holds the real
    // device keeps forwarding (writing to the ring then would have the render thread use the
    // device at the same time).
    m_Serialize = m_RecordingDepth > 0 || SerializesOutsideRecording();
    SelectContext(m_RecordingDepth);
    // What was recorded is carried out once now, also when no list can be handed out.
    list->Call(properties);
    if (failed)
    {
        list->Release();
        return false;
    }
    if (outList != nullptr)
        *outList = list;
    else
        list->Release();
    return true;
}

void GfxDeviceClient::SetShaderStageActiveFlags(uint32_t flags)
{
    m_CurrentContext->shaderStageActive = flags;
}

void GfxDeviceClient::CallDisplayList(ThreadedDisplayList& list, const ShaderPropertySheet& properties)
{
    if (m_RecordingDepth == 0)
    {
        ReplayDisplayList(list, properties, m_Serialize);
        return;
    }
    // A recorded call would be replayed, and its reference released, at every call of the list
    // being recorded: the called list cannot be part of it. It is carried out now instead.
    MarkRecordFailed();
    {
        MainRingScope ring(*this);
        ReplayDisplayList(list, properties, SerializesOutsideRecording());
    }
    if (list.HasSetShaders())
        SetShaderStageActiveFlags(list.GetShaderStageActive());
    SetStencilRefBits(int(list.GetStencilRefBits()));
}

void GfxDeviceClient::ReplayDisplayList(ThreadedDisplayList& list, const ShaderPropertySheet& properties,
                                        bool serialize)
{
    if (serialize)
    {
        for (int kind = 0; kind < kGfxPatchKindCount; ++kind)
            FAIL_IF(list.GetPatchBlockSize(GfxPatchKind(kind)) > m_CommandQueue->GetMaxSingleWrite(),
                    "The patch values of a display list (%llu bytes of kind %d) do not fit the command ring; the "
                    "list is not called",
                    (unsigned long long)list.GetPatchBlockSize(GfxPatchKind(kind)), kind);
        // The render thread releases this reference once it has replayed the list.
        list.AddRef();
        Send(kGfxCmdCallDisplayList, &list);
        list.WritePatchValues(Out(), properties, m_Builtins);
        Submit();
    }
    else
    {
        list.PatchInPlace(properties, m_Builtins);
        m_DeviceWorker->RunDisplayList(list);
    }
    if (list.HasSetShaders())
        SetShaderStageActiveFlags(list.GetShaderStageActive());
    SetStencilRefBits(int(list.GetStencilRefBits()));
}
