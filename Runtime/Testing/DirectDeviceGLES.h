#pragma once
// Test support: the OpenGL ES 3 device made in the direct threading mode (the real device is the
// main thread's) and installed as the device in use. Null, and nothing installed, when it cannot
// be made. The test destroys it with DestroyGfxDevice.
//
//   GfxDevice* device = InstallDirectGfxDeviceGLES();
//   ASSERT_NE(nullptr, device) << capture.Text();
class GfxDevice;

GfxDevice* InstallDirectGfxDeviceGLES();
