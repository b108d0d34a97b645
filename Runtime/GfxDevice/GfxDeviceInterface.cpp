#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Graphics/AsyncUploadManager.h"

// The interface's own out-of-line members. They are built with the hook header's layer, below the
// devices: the upload manager there calls the interface's defaults, and an optimised build may
// call them directly wherever it guesses the device's type.

// The real device runs the uploads itself, on its own thread; without a manager (tools that run
// no start-up callbacks) nothing is ever queued, so there is nothing to run.
void GfxDevice::DefaultAsyncUploadTimeSlicedUpdate(int timeSliceMs, const AsyncUploadSettings& settings)
{
    if (AsyncUploadManager* manager = GetAsyncUploadManagerPtr())
        manager->TimeSlicedUpdate(*this, timeSliceMs, settings);
}

void GfxDevice::DefaultWaitOnAsyncUpload(const AsyncUploadHandle& handle, const AsyncUploadSettings& settings)
{
    if (AsyncUploadManager* manager = GetAsyncUploadManagerPtr())
        manager->WaitForCommand(*this, handle, settings);
}

void GfxDevice::SyncAsyncUpload(AsyncUploadCommand* request, uint32_t version, const AsyncUploadSettings& settings)
{
    AsyncUploadHandle handle;
    handle.command = request;
    handle.version = version;
    WaitOnAsyncUpload(handle, settings);
}
