#pragma once
// The shell's Metal display records: each record's CAMetalLayer on the chosen MTLDevice with its
// two command queues, the drawable proxy textures that stand for the drawable until the engine
// needs the real one, the optional off-screen and multisampled colour targets, the depth/stencil
// texture and the engine's wrappers of them; the drawable taken on first use in a frame and
// presented in the engine's frame command buffer. Also the shell's services for the Metal device
// (the device, the Metal bundle, the main display's queues, surfaces and drawable, the frame
// steps).
//
//   SetDisplaySurfaceBuilders(&GetMetalDisplaySurfaceBuilders());  // when Metal is chosen
//   SetMetalShellServices(&GetShellMetalServices());
class MTLTexture;
struct DisplaySurfaceBuilders;
struct MetalShellServices;
struct TevraDisplaySurfaceMTL;

// Metal pixel formats of the record's colour: BGRA8 (sRGB with srgbFormat), BGR10_XR (sRGB) with
// a wide gamut.
unsigned PickColorFormatMTL(const TevraDisplaySurfaceMTL* surface);
// The texture of the record's drawable, asking the layer for the next drawable first when the
// record has none in this frame; null for no record or when the layer gives none.
MTLTexture* NextDrawableTextureMTL(TevraDisplaySurfaceMTL* surface);
// Gives the heap descriptor class empty setStorageMode: and setSize: methods when it lacks them.
void InstallHeapDescriptorFallbacks();

const DisplaySurfaceBuilders& GetMetalDisplaySurfaceBuilders();
const MetalShellServices& GetShellMetalServices();
