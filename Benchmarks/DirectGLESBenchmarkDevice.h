#pragma once
// The OpenGL ES 3 device the render benchmarks draw through: made direct (no render thread, so
// the measured frame is the engine's own work), installed as the main device and given a back
// buffer of the benchmark's size. Null when no OpenGL ES context can be made; the caller
// destroys it with DestroyGfxDevice.
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

inline GfxDevice* StartDirectGLESBenchmarkDevice(int width, int height)
{
    SetRenderingInterfaceGLES(3);
    SetGfxThreadingMode(0);
    GfxDevice* device = CreateGfxDeviceWithMode(kGfxRendererOpenGLES3x, 0);
    if (device == nullptr)
        return nullptr;
    InstallGfxDevice(*device);
    static_cast<GfxDeviceGLES&>(GetRealGfxDevice()).SetBackBufferSize(width, height);
    return device;
}
