/*
 * Brings the OpenGL device up and down and restores its cached state after other code has touched
 * GL. Create maps the renderer to a context level, builds the device and runs Init, which secures
 * a current context, probes the driver and then builds the objects that depend on both; the
 * destructor makes the main context current again before releasing them. InvalidateContextState
 * refreshes what is tied to one context, InvalidateState resets the wider caches, and
 * EndPluginEvent runs both in that order. The rendering interface and the context function are
 * process-wide settings read during creation, so they must be set before Create.
 */
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include <new>
#include "PlatformDependent/iPhonePlayer/GraphicsContextGLES.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/ConstantBufferSetGLES.h"
#include "Runtime/GfxDevice/opengles/ContextLevelGLES.h"
#include "Runtime/GfxDevice/opengles/ContextManagerGLES.h"
#include "Runtime/GfxDevice/opengles/DataBuffersGLES.h"
#include "Runtime/GfxDevice/opengles/FrameBufferGLES.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/Plugins.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/CommandLine.h"

namespace
{
int s_RenderingInterface = 3;
MasterContextFunctionGLES s_MasterContextFunction = &CreateMasterGraphicsContextGLES;
GfxDeviceGLES* s_RunningDevice = nullptr;

// Indexed by context level, then by 0 or 1 for "force-clamped": row 2 is OpenGL ES 3.0 and row 13
// is OpenGL 4.5. The rows must keep the order of the level constants.
const char* const kLevelNames[kContextLevelCountGLES][2] = {
    {" <OpenGL>", " <OpenGL (no extensions)>"},
    {" <OpenGL ES 2.0>", " <OpenGL ES 2.0 (no extensions)>"},
    {" <OpenGL ES 3.0>", " <OpenGL ES 3.0 (no extensions)>"},
    {" <OpenGL ES 3.1>", " <OpenGL ES 3.1 (no extensions)>"},
    {" <OpenGL ES 3.1 AEP>", " <OpenGL ES 3.1 AEP (no extensions)>"},
    {" <OpenGL ES 3.2>", " <OpenGL ES 3.2 (no extensions)>"},
    {" <OpenGL 3.2>", " <OpenGL 3.2 (no extensions)>"},
    {" <OpenGL 3.3>", " <OpenGL 3.3 (no extensions)>"},
    {" <OpenGL 4.0>", " <OpenGL 4.0 (no extensions)>"},
    {" <OpenGL 4.1>", " <OpenGL 4.1 (no extensions)>"},
    {" <OpenGL 4.2>", " <OpenGL 4.2 (no extensions)>"},
    {" <OpenGL 4.3>", " <OpenGL 4.3 (no extensions)>"},
    {" <OpenGL 4.4>", " <OpenGL 4.4 (no extensions)>"},
    {" <OpenGL 4.5>", " <OpenGL 4.5 (no extensions)>"},
};

int RendererOfLevel(int level)
{
    if (level == kGLES20)
        return kGfxRendererOpenGLES20;
    if (IsES3LevelGLES(level))
        return kGfxRendererOpenGLES3x;
    return kGfxRendererOpenGLCore;
}
} // namespace

const char* GetContextLevelNameGLES(int level)
{
    if (level < 0 || level >= kContextLevelCountGLES)
        level = 0;
    return kLevelNames[level][HasARGV("force-clamped") ? 1 : 0];
}

int GetContextLevelForRendererGLES(int renderer, int renderingInterface)
{
    switch (renderer)
    {
        case kGfxRendererOpenGLES20: return kGLES20;
        case kGfxRendererOpenGLES3x:
            // The default interface 3 gives level 2, the OpenGL ES 3.0 row of kLevelNames.
            // Interface 2 gives level 1, so this renderer can start at ES 2.0; Init later sets
            // m_Renderer from the level in use.
            return renderingInterface >= 2 && renderingInterface <= 5 ? renderingInterface - 1 : kGLES32;
        case kGfxRendererOpenGLCore: return kGL45;
        default: return kGLESNone;
    }
}

void SetMasterContextFunctionGLES(MasterContextFunctionGLES function)
{
    s_MasterContextFunction = function != nullptr ? function : &CreateMasterGraphicsContextGLES;
}

void SetRenderingInterfaceGLES(int renderingInterface)
{
    s_RenderingInterface = renderingInterface;
}

int GetRenderingInterfaceGLES()
{
    return s_RenderingInterface;
}

GfxDeviceGLES* GfxDeviceGLES::Create(int renderer)
{
    const int level = GetContextLevelForRendererGLES(renderer, s_RenderingInterface);
    FAIL_IF_V(level == kGLESNone, nullptr, "OpenGL ES: renderer %d is not an OpenGL renderer", renderer);
    GfxDeviceGLES* device = TEVRA_NEW_ALIGNED(GfxDeviceGLES, kMemGfxDevice, 64)(renderer);
    if (!device->Init(level))
    {
        // Deleting runs the destructor on a partly built device, which is why it tests
        // m_Initialized, m_Contexts and m_CreatedMainContext before undoing the steps they stand
        // for.
        TEVRA_DELETE(device, kMemGfxDevice);
        return nullptr;
    }
    return device;
}

// m_State is given m_Api, so m_Api has to stay declared before it in the class: members are built
// in declaration order, whatever the order of this list.
GfxDeviceGLES::GfxDeviceGLES(int renderer)
    : GfxThreadableDevice(renderer, kMemGfxDevice),
      m_State(m_Api),
      m_VertexDeclarations(GetGfxThreadingMode()),
      m_Viewport(0.0f, 0.0f, 0.0f, 0.0f),
      m_ScissorRect(0.0f, 0.0f, 0.0f, 0.0f),
      m_PendingMips(kMemGfxDevice)
{
}

bool GfxDeviceGLES::Init(int level)
{
    FAIL_IF_V(m_Initialized, false, "OpenGL ES: the device is initialised already");
    m_Level = level;
    // The main context: the shell's when it made one, else ours, current on this thread.
    const int api = level == kGLES20 ? 2 : IsDesktopLevelGLES(level) ? 4 : 3;
    if (GetMainGLContext() != nullptr)
    {
        FAIL_IF_V(!MakeMainContextCurrentGLES(), false, "OpenGL ES: the main context cannot be made current");
    }
    else
    {
        // The function gets a coarser number than the level: 2 for ES 2.0, 4 for desktop levels
        // and 3 for the rest, so ES 3.0 and ES 3.2 make the same request.
        FAIL_IF_V(!s_MasterContextFunction(api), false,
                  "OpenGL ES: no main context could be made for OpenGL ES %d; the device is not created", api);
        // Records ownership: the destructor destroys the main context only when this is set and
        // leaves one made by the shell alone.
        m_CreatedMainContext = true;
    }

    m_Contexts = TEVRA_NEW(ContextManagerGLES, kMemGfxDevice)(m_Api, m_State);
    GraphicsCaps& caps = GetGraphicsCaps();
    if (!m_Api.Init(m_Level, &caps))
    {
        TEVRA_LOG_ERROR("OpenGL ES: the driver's capabilities could not be read; the device is not created");
        return false;
    }
    caps.usesGpuFences = true;
    // The level the probe settled on decides the renderer.
    m_Renderer = RendererOfLevel(m_Level);
    InvalidateContextState(kCurrentContextGLES);
    // InvalidateContextState returns silently when it gets no context, so this test is what turns
    // that case into a failed Init.
    FAIL_IF_V(!m_Contexts->HasCurrent(), false, "OpenGL ES: no context is current after the context was made");

    const GraphicsCapsGLES& g = caps.glesCaps;
    ConsolePrintf("OPENGL LOG: Creating OpenGL%s%d.%d graphics device ; Context level %s ; Context handle %d\n",
                   IsDesktopLevelGLES(m_Level) ? " " : " ES ", g.majorVersion, g.minorVersion,
                   GetContextLevelNameGLES(m_Level),
                   static_cast<int>(reinterpret_cast<intptr_t>(m_Contexts->GetCurrent()->handle)));

    m_ConstantBuffers = TEVRA_NEW(ConstantBufferSetGLES, kMemGfxDevice)(m_Api, DataBuffersGLES::Get());
    CreateDrawState();
    m_State.ResetDefaultStates();
    m_State.ClearSamplerCache();
    m_PendingMips.clear();
    CreateOwnBackBuffer();
    // No single-pass stereo here: the extension keeps the do-nothing implementation.
    m_Stereo.Initialize(nullptr, this);

    InvalidateState();
    SetDepthBias(0.0f, 0.0f);
    m_WindingFlip = false;
    // Set after the last step that can fail. The destructor sends event 1 to the plug-ins only
    // when this is set, which pairs it with the event 0 sent below.
    m_Initialized = true;
    s_RunningDevice = this;
    SendGfxDeviceEventToPlugins(nullptr, m_Renderer, 0);
    return true;
}

GfxDeviceGLES::~GfxDeviceGLES()
{
    // If another device has finished Init since, the pointer names that one and must stay.
    if (s_RunningDevice == this)
        s_RunningDevice = nullptr;
    // GL objects can be deleted only while a context that holds them is current on the calling
    // thread. The plug-ins' event also goes out before anything is released.
    if (GetMainGLContext() != nullptr)
        MakeMainContextCurrentGLES();
    if (m_Initialized)
        SendGfxDeviceEventToPlugins(nullptr, m_Renderer, 1);
    if (m_Contexts != nullptr && m_Contexts->HasCurrent())
    {
        m_Api.ResetState(m_Contexts->GetCurrent()->record);
        m_Blit.Release(m_Api);
        for (BlitProgramGLES& blit : m_ViewBlit)
            blit.Release(m_Api);
        m_VertexDeclarations.Clear();
        ReleaseDeviceBuffers();
        ReleaseCompute();
        DestroyDrawState();
        TEVRA_DELETE(m_ConstantBuffers, kMemGfxDevice);
        m_ConstantBuffers = nullptr;
        DestroyDynamicVBO();
        DestroyOwnBackBuffer();
        DataBuffersGLES::Destroy();
    }
    // Goes after the releases above, which use its current context and that context's record; the
    // main context itself is destroyed later still.
    TEVRA_DELETE(m_Contexts, kMemGfxDevice);
    m_Contexts = nullptr;
    ReleaseSurfacesGLES();
    if (m_CreatedMainContext)
        DestroyMasterGraphicsContextGLES();
    if (m_Initialized)
        GetGraphicsCaps().usesGpuFences = false;
}

GfxDeviceGLES* GetRunningDeviceGLES()
{
    return s_RunningDevice;
}

FrameBufferGLES& GfxDeviceGLES::GetFramebuffers()
{
    return m_Contexts->GetFramebuffers();
}

FrameBufferGLES* GetFramebufferManagerGLES(GfxDevice& device)
{
    GfxDeviceGLES* gles = dynamic_cast<GfxDeviceGLES*>(&device);
    // GetContexts dereferences m_Contexts, so a GL device passed in must already have got as far
    // as making it in Init.
    if (gles == nullptr || !gles->GetContexts().HasCurrent())
        return nullptr;
    return &gles->GetFramebuffers();
}

void GfxDeviceGLES::InvalidateState()
{
    DefaultInvalidateState();
    m_WindingFlip = false;
    m_State.SetProgram(0, false, 0, 0);
    m_State.Invalidate();
    InvalidateDrawState();
    // Given after m_State.Invalidate, so that the flips the state holds from here on are the
    // device's present ones.
    m_State.SetWindingFlip(m_WindingFlip);
    m_State.SetBackfaceFlip(GetUserBackfaceMode());
    // Without a context manager or a current context there is no framebuffer manager to tell.
    if (m_Contexts != nullptr && m_Contexts->HasCurrent())
        GetFramebuffers().OnContextCurrent();
}

void GfxDeviceGLES::BeginPluginEvent()
{
    // A target change may still be waiting for the next draw; it is applied now so that the
    // plug-in finds the engine's current target bound.
    if (m_Contexts->HasCurrent())
        GetFramebuffers().FlushPendingState(false);
    // Catches errors raised before the plug-in runs. The check in EndPluginEvent uses the same
    // label, so only the line number passed along tells the two apart.
    CheckGLErrorsGLES(m_Api.gl, "OPENGL NATIVE PLUG-IN ERROR", __FILE__, __LINE__);
}

void GfxDeviceGLES::EndPluginEvent()
{
    // Comes before the invalidation below, whose own GL calls could otherwise raise errors that
    // would be blamed on the plug-in.
    CheckGLErrorsGLES(m_Api.gl, "OPENGL NATIVE PLUG-IN ERROR", __FILE__, __LINE__);
    // The plug-in changed GL state behind the call layer: the context's defaults are issued
    // again, so that what the caches say holds once more.
    InvalidateContextState(kCurrentContextGLES);
    InvalidateState();
}

void GfxDeviceGLES::InvalidateContextState(void* context)
{
    if (m_Contexts->MakeCurrent(context) == nullptr)
        return;
    m_State.Invalidate();
    // Runs after the state cache is invalidated, so that generating mips does not rely on cached
    // values that no longer match the context.
    GeneratePendingMips();
    // The manager gets a pointer to the device's own list, so the managers of all contexts that
    // pass through here share it. The list must outlive them, which holds because the destructor's
    // body deletes m_Contexts before the members go.
    GetFramebuffers().SetPendingMipList(&m_PendingMips);
}

// This is the level left after the driver probe, which can differ from the one Create passed to
// Init.
int GfxDeviceGLES::GetNativeApiLevel() const
{
    return m_Level;
}
