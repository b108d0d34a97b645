#pragma once
// The engine's entries for the shell's OpenGL ES surface and context code. They forward to the
// OpenGL ES device's state (Runtime/GfxDevice/opengles/GLESDeviceState.h), which exists whichever
// device runs: while another device runs (the null device of headless runs) the entries still
// record, nothing reads what they record, and the extension test answers as that state does
// (false until an OpenGL ES device sets its extensions). Main thread only.
//
//   TevraGLContextMadeCurrent(context);                 // each switch of GLESContextScope
//   TevraGLBindFramebuffer(kFramebufferDrawGLES, fbo);  // never glBindFramebuffer directly
//   TevraCreateGLBackBuffer(fbo, engineColor, engineDepth);
#include <cstdint>

class RenderSurfaceBase;

// Registers the colour and depth wrappers as the back buffer of the shell's framebuffer, inside
// the device's thread-ownership bracket; false (with a log line) when a wrapper is null or no
// room is left.
bool TevraCreateGLBackBuffer(uint32_t framebuffer, RenderSurfaceBase* color, RenderSurfaceBase* depth);
// The device's extension test: false for every name under "-no-extensions".
bool TevraGLHasExtension(const char* name);
// slot: 0 draw, 1 read (others are refused with a log line).
void TevraGLBindFramebuffer(int slot, uint32_t framebuffer);
// The shell deleted a texture: the device's texture units forget it.
void TevraGLInvalidateTextureUnit(uint32_t texture);
// The shell made a context current; the no-context value is ignored.
void TevraGLContextMadeCurrent(void* context);
