#pragma once
// The graphics, screen and language half of the device description: what the capability record
// of the installed graphics device, the screen manager and the system language say. Without a
// graphics device or a screen manager the fields stay empty and 0.
#include <cstdint>
#include "Runtime/Core/CoreString.h"

struct GraphicsCaps;

namespace TevraEngine::Analytics
{
class DeviceInfoEvent;

// The environment of the capability bits that the record itself does not hold.
struct DeviceGraphicsContext
{
    int32_t renderer = 0;       // the device's renderer type; 0 without a device
    int32_t threadingMode = 0;  // the graphics threading mode
    bool instancing = false;    // instanced draws may be used
    bool shadowsEnabled = false; // the project builds and the device supports shadows
};

// Fills the "gfx_*" fields, the texture limits, "vram" and bits 24 and 25 of "flags".
void CollectDeviceGraphicsInfo(DeviceInfoEvent& event, const GraphicsCaps& caps, const DeviceGraphicsContext& context);
// The same from the installed device; nothing without one.
void CollectDeviceGraphicsInfo(DeviceInfoEvent& event);
// "screen", "app_resolution", "dpi" and "lang".
void CollectDeviceScreenInfo(DeviceInfoEvent& event);

// The version text without the driver's: when the driver text first occurs at a position p of 2
// or more, the driver and the character before it are taken out.
core::string RemoveDriverFromGraphicsVersion(const core::string& version, const core::string& driver);
} // namespace TevraEngine::Analytics
