#pragma once
// The capability record of the Metal device: filled from the shell's MTLDevice (its name,
// feature sets, sample counts, protocols) and the running iOS version while the device is made.
// Prints "Initializing Metal device caps: <name>".
class MTLDevice;
struct GraphicsCaps;

// Nothing without a device.
void InitializeGraphicsCapsMetal(GraphicsCaps& caps, MTLDevice* device);

// The environment variable that splits command buffers at every render-target change.
constexpr const char* kMetalSplittingVariable = "TEVRA_METAL_SPLITTING_CB_COMMITS";
