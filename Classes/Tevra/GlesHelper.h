#pragma once
// The shell's OpenGL ES contexts and the GL buffers of each display record: the on-screen colour
// renderbuffer of the view (on this platform an offscreen RGBA8 renderbuffer of the view's pixel
// size in the record's EGL context), the optional off-screen target texture, the multisampled
// buffers and the depth renderbuffer; and the resolve, discard and present at the end of a frame.
// The engine wrappers of these buffers are made by the engine's render-surface glue.
//
// Framebuffers are bound through the engine's OpenGL ES entries (TevraGLBindFramebuffer), so its
// cached bindings stay true; renderbuffers, textures and storage go to GL directly. Every step
// runs inside a GLESContextScope on the record's context.
//
//   InitRenderingGLES();                        // once, after the interface was chosen
//   SetDisplaySurfaceBuilders(&GetGLESDisplaySurfaceBuilders());
//   {
//       GLESContextScope scope(surface);        // the record's context is current in here
//       ...GL calls...
//   }                                           // the previous context is current again
#include <cstdint>

class EAGLContext;
struct DisplaySurfaceBuilders;
struct GLEntryPointsGLES;
struct TevraDisplaySurfaceBase;
struct TevraDisplaySurfaceGLES;

// A new context with the given context's API in its share group; null (nothing made) for no
// context, or when the driver refuses (logged).
EAGLContext* CreateSharedGLESContext(EAGLContext* context);
// The engine's screen set-up: sets / answers the calling thread's current context.
void ShellMakeCurrentGLES(EAGLContext* context);
EAGLContext* ShellCurrentContextGLES();

// Makes a context current for the scope's life and restores the one that was current before
// (only when they differ). Each switch, and each restore of a context that is not null, is
// reported to the engine's OpenGL ES entries (TevraGLContextMadeCurrent). A restore that fails
// ends the process. A scope belongs to the thread that entered it.
class GLESContextScope
{
public:
    explicit GLESContextScope(EAGLContext* context);
    // The record's context (none for a record without one: no context is current in the scope);
    // a Metal record, or no record, enters nothing.
    explicit GLESContextScope(const TevraDisplaySurfaceBase* surface);
    ~GLESContextScope();
    GLESContextScope(const GLESContextScope&) = delete;
    GLESContextScope& operator=(const GLESContextScope&) = delete;

private:
    void Enter(EAGLContext* context);

    bool m_Entered = false;
    EAGLContext* m_Previous = nullptr;
    EAGLContext* m_Target = nullptr;
};

// Sets the process-wide flags from the selected interface (2 or 3, else a failed assertion) in a
// scope on the main display's record: on OpenGL ES 3 all three are on, on OpenGL ES 2 each
// follows its extension. Loads the shell's GL functions for that interface.
void InitRenderingGLES();
bool IsDiscardSupportedGLES();
bool IsMSAASupportedGLES();
bool IsPackedDepthStencilSupportedGLES();
// Forgets the flags and the functions (tests, and the shell's shutdown).
void ResetRenderingGLES();
// The shell's GL functions (loaded by InitRenderingGLES; every member null before).
const GLEntryPointsGLES& ShellGLES();
// The GL half of the engine's framebuffer binding (slot 0 draw, 1 read) while no OpenGL ES
// device owns the bindings: binds in the calling thread's current context once the shell's
// functions are loaded; nothing otherwise.
void BindShellFramebufferGLES(int slot, uint32_t framebuffer);

// The re-creation steps, in their order, and their releases (each inside a scope on the
// record's context; a build releases what it replaces first).
void BuildSystemBuffersGLES(TevraDisplaySurfaceGLES* surface);
void ReleaseSystemBuffersGLES(TevraDisplaySurfaceGLES* surface);
void BuildTargetBuffersGLES(TevraDisplaySurfaceGLES* surface);
void ReleaseTargetBuffersGLES(TevraDisplaySurfaceGLES* surface);
void BuildDepthBufferGLES(TevraDisplaySurfaceGLES* surface);
void ReleaseDepthBufferGLES(TevraDisplaySurfaceGLES* surface);

// The engine wrappers of the record's view renderbuffer and depth buffer, made the running
// device's back buffer (the device's context current on the calling thread, else nothing), and
// their release (the device's own back buffer again; the GL objects stay the record's).
void BuildEngineWrappersGLES(TevraDisplaySurfaceGLES* surface);
void ReleaseEngineWrappersGLES(TevraDisplaySurfaceGLES* surface);

// End of a frame: resolves the multisampled colour into the target (or on-screen) buffer, tells
// the render delegate the frame is resolved, and discards depth, stencil and multisampled
// contents no longer needed (never the on-screen colour).
void PreparePresentGLES(TevraDisplaySurfaceGLES* surface);
// Hands the on-screen renderbuffer over through the record's context.
void PresentRenderbufferGLES(TevraDisplaySurfaceGLES* surface);

// The display manager's steps for OpenGL ES records.
const DisplaySurfaceBuilders& GetGLESDisplaySurfaceBuilders();
