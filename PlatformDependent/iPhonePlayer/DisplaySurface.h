#pragma once
// The record through which the shell and the engine share one display's buffers, and the
// parameters of its re-creation. The shell's display connection makes the record (zero-filled,
// with the extension of the selected rendering interface), rebuilds its buffers in place (its
// address stays the same for the life of the connection) and frees it; the engine's render
// surface glue fills and reads the engine wrappers. Field order is part of the contract with
// render plug-ins.
#include <cstdint>

class RenderSurfaceBase;
class UIScreen;

struct TevraDisplaySurfaceBase
{
    RenderSurfaceBase* engineColorBuffer;
    RenderSurfaceBase* engineDepthBuffer;
    RenderSurfaceBase* systemColorBuffer;
    RenderSurfaceBase* systemDepthBuffer;
    void* textureCache;
    void* textureCacheTexture;
    void* pixelBuffer;
    uint32_t targetWidth;
    uint32_t targetHeight;
    uint32_t systemWidth;
    uint32_t systemHeight;
    int32_t sampleCount; // 0 or 1: none
    int32_t useTextureCache;
    int32_t srgbFormat;
    int32_t wideColorGamut;
    int32_t depthAndStencilDisabled;
    int32_t screenshotAllowed;
    int32_t depthMemoryless;
    int32_t api; // the rendering interface code of the record
};

struct TevraDisplaySurfaceGLES : TevraDisplaySurfaceBase
{
    void* layer;
    void* context;
    uint32_t systemFramebuffer;
    uint32_t systemColorRenderbuffer;
    uint32_t targetFramebuffer;
    uint32_t targetColorRT;
    uint32_t msaaFramebuffer;
    uint32_t msaaColorRenderbuffer;
    RenderSurfaceBase* resolvedColorBuffer;
    uint32_t depthRenderbuffer;
    uint32_t colorFormat; // 0x8058
    uint32_t depthFormat; // 0x88F0 or 0x81A6
};

struct TevraDisplaySurfaceMTL : TevraDisplaySurfaceBase
{
    void* layer;
    void* device;
    void* commandQueue;
    void* drawableCommandQueue;
    void* presentCommandBuffer;
    void* drawable;
    void* drawableProxyRT[2];
    int32_t proxyCounterA;
    int32_t proxyCounterB;
    void* systemColorTexture;
    void* targetColorRT;
    void* targetAAColorRT;
    void* depthTexture;
    void* stencilTexture;
    uint32_t colorFormat;
    uint32_t depthFormat;
    int32_t framebufferOnly;
};

// A renderWidth or renderHeight of 0 or less means native: the target takes the on-screen size.
struct RenderingSurfaceParams
{
    int32_t sampleCount;
    int32_t renderWidth;
    int32_t renderHeight;
    int32_t srgbFormat;
    int32_t wideColorGamut;
    int32_t metalFramebufferOnly;
    int32_t depthMemoryless;
    int32_t depthAndStencilDisabled;
    int32_t useTextureCache;
};

// The shell's display entries for the engine (main thread; the frame steps run on the thread of
// the graphics device).
unsigned ShellDisplayCount();
// Prepare the screen for rendering, then write its on-screen / target size in pixels; a null or
// unknown screen writes nothing.
void ShellScreenSystemResolution(UIScreen* screen, int* width, int* height);
void ShellScreenRenderingResolution(UIScreen* screen, int* width, int* height);
int ShellMainDisplayIndex();
// The main display's OpenGL ES context; null without one (a failed assertion on a Metal record).
void* ShellMainContextGLES();
int ShellMaxFrameRate();
void ShellBeginFrameRendering();
void ShellReleaseAllEngineWrappers();
// Clamped to 0..1.
void ShellSetBrightness(float brightness);
float ShellGetBrightness();
