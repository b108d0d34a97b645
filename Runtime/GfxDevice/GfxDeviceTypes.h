#pragma once
// Renderer identifiers and threading modes of the graphics device.
//
//   TEVRA_LOG("Device: %s", GetGfxDeviceTypeName(device.GetRenderer()));
enum GfxDeviceRenderer : int
{
    kGfxRendererD3D11 = 2,
    kGfxRendererNull = 4, // draws nothing: headless runs and tests
    kGfxRendererOpenGLES20 = 8,
    kGfxRendererOpenGLES3x = 11,
    kGfxRendererPSVita = 12,
    kGfxRendererPS4 = 13,
    kGfxRendererXboxOne = 14,
    kGfxRendererMetal = 16,
    kGfxRendererOpenGLCore = 17,
    kGfxRendererD3D12 = 18,
    kGfxRendererVulkan = 21,
    kGfxRendererSwitch = 22,
    kGfxRendererXboxOneD3D12 = 23,
    kGfxRendererTypeCount = 24,
};

// Where the real device runs and whether a client stands in front of it.
enum GfxThreadingMode : int
{
    kGfxThreadingModeDirect = 0,             // the real device is the main-thread device
    kGfxThreadingModeNonThreadedClient = 1,  // a client calling straight through
    kGfxThreadingModeThreaded = 2,           // a client feeding a render thread
    kGfxThreadingModeThreadedLegacyJobs = 3, // as threaded, with legacy graphics jobs
    kGfxThreadingModeThreadedNativeJobs = 4, // as threaded, with native graphics jobs
    kGfxThreadingModeDirectNativeJobs = 5,   // direct, with native graphics jobs
};

// The renderer's display name: "" for identifiers without one, "Unknown device type" for
// identifiers outside the table (negative ones included).
const char* GetGfxDeviceTypeName(int renderer);
