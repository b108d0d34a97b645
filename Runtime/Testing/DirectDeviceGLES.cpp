/*
 * Chooses the direct threading mode before making the device, and installs the device only once
 * creation has succeeded.
 */
#include "Runtime/Testing/DirectDeviceGLES.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

GfxDevice* InstallDirectGfxDeviceGLES()
{
    SetGfxThreadingMode(kGfxThreadingModeDirect);
    GfxDevice* device = CreateGfxDeviceWithMode(kGfxRendererOpenGLES3x, 0);
    if (device == nullptr)
        return nullptr;
    InstallGfxDevice(*device);
    return device;
}
