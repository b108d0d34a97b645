// The threaded client's reads of rendered pixels: synchronous reads that wait for the render
// thread, grabs into render textures, and asynchronous readback through the client's own records,
// polled without a command once their answer has arrived.
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxAsyncReadbackData.h"
#include "Runtime/GfxDevice/threaded/GfxCommandRecords.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/ThreadedAsyncReadbackData.h"
#include "Runtime/Logging/LogAssert.h"

// Reads rendered pixels back to the CPU, either by blocking until the render thread has answered
// or through a request that is polled later. Blocking reads pass addresses of the caller's memory
// and of a local result, which stay valid because the caller waits in SubmitAndWait. An
// asynchronous readback is created, requested, updated until its status leaves in flight, and then
// deleted. Its client record is the handle for all of these steps and holds both the device's own
// record and the status the caller sees.
bool GfxDeviceClient::ReadPixels(void* destination, int left, int bottom, int width, int height, int destX, int destY)
{
    if (ForwardsSynchronous())
        return m_RealDevice->ReadPixels(destination, left, bottom, width, height, destX, destY);
    // The render thread writes the destination and the result before it acknowledges.
    MainRingScope ring(*this);
    // Starts as failure, so the read reports true only if the render thread stores a nonzero
    // value.
    uint8_t result = 0;
    Send(kGfxCmdReadPixels, destination, int32_t(left), int32_t(bottom), int32_t(width), int32_t(height),
         int32_t(destX), int32_t(destY), &result);
    SubmitAndWait();
    return result != 0;
}

// Takes the edges of the rectangle, unlike ReadPixels, which takes a width and a height.
bool GfxDeviceClient::ReadbackImage(int left, int bottom, int right, int top, ImageReference& image)
{
    if (ForwardsSynchronous())
        return m_RealDevice->ReadbackImage(left, bottom, right, top, image);
    // The image's pixels and the result are written by the render thread before it acknowledges.
    MainRingScope ring(*this);
    uint8_t result = 0;
    GfxReadbackImageCommand command;
    command.left = left;
    command.bottom = bottom;
    command.right = right;
    command.top = top;
    // The caller's image object itself is addressed, not a copy, so that the pixels land where the
    // caller looks for them.
    command.image = reinterpret_cast<uintptr_t>(&image);
    command.result = reinterpret_cast<uintptr_t>(&result);
    Send(kGfxCmdReadbackImage, command);
    SubmitAndWait();
    return result != 0;
}

bool GfxDeviceClient::CaptureScreenImage(int x, int y, int width, int height, uint8_t* destination)
{
    // Refused with false before the destination is touched.
    FAIL_IF_V(!ForwardsSynchronous(), false,
              "CaptureScreenImage is not supported while the render thread runs the graphics commands");
    return m_RealDevice->CaptureScreenImage(x, y, width, height, destination);
}

// The direct path translates both surfaces to the real device's own, while the command carries the
// client's surfaces unchanged. The load action is updated on either path, and only for the color
// surface.
void GfxDeviceClient::GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth, int x, int y, int width,
                                            int height)
{
    if (!m_Serialize)
        m_RealDevice->GrabIntoRenderTexture(RealSurfaceOf(color), RealSurfaceOf(depth), x, y, width, height);
    else
    {
        Send(kGfxCmdGrabIntoRenderTexture, color, depth, int32_t(x), int32_t(y), int32_t(width), int32_t(height));
        Submit();
    }
    // The surface now holds contents that a later pass must keep.
    if (color != nullptr)
        color->loadAction = kLoadActionLoad;
}

// The record is returned at once, even if the device's part does not exist yet. That is enough for
// the caller, as later commands name the client record and follow the create command in the
// stream.
GfxAsyncReadbackData* GfxDeviceClient::CreateAsyncReadbackData()
{
    ThreadedAsyncReadbackData* record = TEVRA_NEW(ThreadedAsyncReadbackData, kMemGfxThread)();
    if (!m_Serialize)
        record->deviceRecord = m_RealDevice->CreateAsyncReadbackData();
    else
    {
        Send(kGfxCmdCreateAsyncReadbackData, record);
        Submit();
    }
    return record;
}

void GfxDeviceClient::DeleteAsyncReadbackData(GfxAsyncReadbackData* data)
{
    if (data == nullptr)
        return;
    ThreadedAsyncReadbackData* record = static_cast<ThreadedAsyncReadbackData*>(data);
    // Once the command is sent the record belongs to the render thread, and the client must not
    // touch it again.
    if (m_Serialize)
    {
        // The render thread deletes both records, after every command that still names them.
        Send(kGfxCmdDeleteAsyncReadbackData, record);
        Submit();
        return;
    }
    // The device's record goes first, because its address is stored in the client record deleted
    // next.
    m_RealDevice->DeleteAsyncReadbackData(record->deviceRecord);
    TEVRA_DELETE(record, kMemGfxThread);
}

void GfxDeviceClient::RequestAsyncReadbackData(GfxAsyncReadbackData* data, const GfxReadbackDesc& request, int sourceDepth,
                                  int sourceMipCount)
{
    if (data == nullptr)
        return;
    ThreadedAsyncReadbackData* record = static_cast<ThreadedAsyncReadbackData*>(data);
    if (!m_Serialize)
    {
        m_RealDevice->RequestAsyncReadbackData(record->deviceRecord, request, sourceDepth, sourceMipCount);
        // A request without a device record is reported as failed at once, so the caller does not
        // wait for an answer that cannot come.
        record->status = record->deviceRecord != nullptr ? record->deviceRecord->status
                                                         : int32_t(GfxAsyncReadbackData::kStatusFailed);
        return;
    }
    // Numbers the request before sending it: if the count was 4, this command and the polls that
    // follow carry 5, which ties them to this request and not to the one before.
    ++record->requestCount;
    Send(kGfxCmdRequestAsyncReadbackData, record, request, int32_t(sourceDepth), int32_t(sourceMipCount),
         record->requestCount);
    Submit();
    // Marks the request as outstanding; without this UpdateAsyncReadbackData would return before
    // sending any poll.
    record->status = GfxAsyncReadbackData::kStatusInFlight;
}

void GfxDeviceClient::UpdateAsyncReadbackData(GfxAsyncReadbackData* data, bool wait)
{
    if (data == nullptr)
        return;
    ThreadedAsyncReadbackData* record = static_cast<ThreadedAsyncReadbackData*>(data);
    // A wait needs a device that can be called synchronously, while a plain poll can follow the
    // ordinary choice between forwarding and writing commands.
    if (wait ? ForwardsSynchronous() : !m_Serialize)
    {
        m_RealDevice->UpdateAsyncReadbackData(record->deviceRecord, wait);
        // Without a device record the status keeps the failure that the request set.
        if (record->deviceRecord != nullptr)
            record->status = record->deviceRecord->status;
        return;
    }
    // Picks up an answer that arrived since the last call before deciding whether another command
    // is needed.
    record->TakePublishedStatus();
    // Nothing outstanding: polling an answered request costs no command.
    if (record->status != GfxAsyncReadbackData::kStatusInFlight)
        return;
    // A poll does not see its own answer. The first one sends the command and returns with the
    // status still in flight; a later one takes the published status above and sends nothing more.
    if (!wait)
    {
        Send(kGfxCmdUpdateAsyncReadbackData, record, wait, record->requestCount);
        Submit();
        return;
    }
    // The wait must go to the ring the render thread is reading, since a command put into a
    // recording would not be answered now.
    MainRingScope ring(*this);
    Send(kGfxCmdUpdateAsyncReadbackData, record, wait, record->requestCount);
    SubmitAndWait();
    // The acknowledgement has arrived, so the status is taken again for the caller to see the
    // outcome on return.
    record->TakePublishedStatus();
}
