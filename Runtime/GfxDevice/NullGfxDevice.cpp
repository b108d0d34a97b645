#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"

void NullGfxDevice::BeginFrame()
{
    m_InsideFrame = true;
}

void NullGfxDevice::EndFrame()
{
    if (m_InsideFrame)
        ++m_FrameCount;
    m_InsideFrame = false;
}

void NullGfxDevice::PresentFrame(int)
{
    ++m_PresentCount;
}

bool CreateNullGfxDevice()
{
    FAIL_IF_V(IsGfxDevice(), false, "A graphics device is already installed (renderer %d)",
              GetGfxDevice().GetRenderer());
    SetGfxDevice(TEVRA_NEW(NullGfxDevice, kMemGfxDevice)());
    return true;
}

void DestroyGfxDevice()
{
    if (!IsGfxDevice())
        return;
    GfxDevice* device = &GetGfxDevice();
    SetGfxDevice(nullptr);
    TEVRA_DELETE(device, kMemGfxDevice);
}
