#pragma once
// The state of the OpenGL ES device that the application shell's surface code reaches through
// the engine's entries: the extension test, the framebuffer bindings, the context the shell made
// current, the texture units' bindings and the back buffers registered for the shell's
// framebuffers.
//
//   SetExtensionStringGLES("GL_OES_packed_depth_stencil GL_EXT_discard_framebuffer");
//   if (HasExtensionGLES("GL_EXT_discard_framebuffer")) ...
//   BindFramebufferGLES(kFramebufferDrawGLES, systemFramebuffer);
//
// While an OpenGL ES device runs and its context is current on the calling thread, the
// functions reach the device: the extension test asks the driver, bindings and the current
// context go to its call layer, a forgotten texture leaves every unit of the call layer and the
// state cache, and a registered back buffer is the framebuffer the device's render-target
// manager binds for that colour and depth pair. The record below is kept all the same (it is
// what the getters answer), and without such a device it is all there is: the null device of
// headless runs reads none of it. Main thread, or the thread that holds the device.
#include <cstdint>

class RenderSurfaceBase;

// The context handle that stands for "no context".
inline void* const kNoContextGLES = nullptr;

enum FramebufferSlotGLES
{
    kFramebufferDrawGLES = 0,
    kFramebufferReadGLES = 1,
    kFramebufferSlotCountGLES = 2,
};

// Texture units whose bindings the device caches.
constexpr int kTextureUnitCountGLES = 32;
// Framebuffers that can have a back buffer registered at once (one per display's system and
// target framebuffers, with room to spare).
constexpr int kBackBufferCountGLES = 16;

// The driver's extensions, as the space-separated extension string; set when the device starts
// (null: none).
void SetExtensionStringGLES(const char* extensions);
// False for every name when the engine was started with "-no-extensions"; otherwise true when
// name is one whole token of the extension string. An empty or null name is never an extension.
bool HasExtensionGLES(const char* name);

// Binds framebuffer to the draw or read slot, recording the current context with it. A slot out
// of range is refused with a log line.
void BindFramebufferGLES(int slot, uint32_t framebuffer);
struct FramebufferBindingGLES
{
    uint32_t framebuffer = 0;
    void* context = kNoContextGLES;
};
// The binding of a slot; an empty binding for a slot out of range.
FramebufferBindingGLES GetFramebufferBindingGLES(int slot);

// The shell made context current: it becomes the device's current context; kNoContextGLES is
// ignored (the previous context stays recorded). Answers whether it was recorded.
bool SetCurrentContextGLES(void* context);
void* GetCurrentContextGLES();

// The texture cached as bound to a unit (0 for none or a unit out of range), set as the device
// binds textures.
void BindTextureUnitGLES(int unit, uint32_t texture);
uint32_t GetTextureUnitGLES(int unit);
// A texture was deleted outside the device: every unit that cached it as bound forgets it, so
// that a later texture with the same name is bound again. 0 changes nothing.
void ForgetTextureGLES(uint32_t texture);

// Registers the colour and depth wrappers as the back buffer of the shell's framebuffer
// (registering a framebuffer again replaces its pair). Refused with a log line, answering false,
// when a wrapper is null or the table is full.
bool RegisterBackBufferGLES(uint32_t framebuffer, RenderSurfaceBase* color, RenderSurfaceBase* depth);
struct BackBufferGLES
{
    uint32_t framebuffer = 0;
    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
};
// The back buffer registered for a framebuffer; false when there is none.
bool FindBackBufferGLES(uint32_t framebuffer, BackBufferGLES& out);

// Everything back to the start: no extensions, no bindings, no context, no back buffers (device
// shutdown, tests).
void ResetStateGLES();
