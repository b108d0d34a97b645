/*
 * Picks the graphics interface at launch and keeps the choice, with the context or device that
 * proved it, in one static record. SetShellGraphicsInterface has to come before
 * SelectShellRenderingAPI, since the offered interface decides which pair of creation functions is
 * tried. The first requested code that the pair can satisfy ends the search.
 * ResetRenderingAPISelection clears the record so that a new selection can run.
 */
#include "Classes/RenderingAPISelection.h"
#include <atomic>
#include "Classes/LibEntryPoint.h"
#include "Platform/EGL/EAGLContext.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Metal/MTLDevice.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// selected is kept apart from api because a selection that found nothing also leaves api at none.
struct SelectionState
{
    bool selected = false;
    int api = kTevraRenderingAPINone;
    void* metalDevice = nullptr;
    EAGLContext* selectionContext = nullptr;
};
SelectionState s_Selection;
ShellGraphicsInterface s_Graphics = kShellGraphicsNull;
std::atomic<bool> s_FallbackReported{false};

bool NoGLES(int)
{
    return false;
}

void* NoMetal()
{
    return nullptr;
}

bool CreateSelectionContextEGL(int api)
{
    if (!IsDisplayAvailableEGL())
        return false;
    EAGLContext* context = EAGLContext::Create(api);
    if (context == nullptr)
        return false;
    // The new context exists before the former one is destroyed, so a failed attempt leaves the
    // stored context as it was.
    EAGLContext::Destroy(s_Selection.selectionContext);
    s_Selection.selectionContext = context;
    return true;
}

void* CreateLayerMetalDevice()
{
    return MTLCreateSystemDefaultDevice();
}

const RenderingBackends kHeadlessBackends = {&NoGLES, &NoMetal};
const RenderingBackends kOpenGLESBackends = {&CreateSelectionContextEGL, &NoMetal};
const RenderingBackends kMetalBackends = {&NoGLES, &CreateLayerMetalDevice};

// At most three interfaces are requested.
const int kMaxRequestedAPIs = 3;
} // namespace

void SetShellGraphicsInterface(ShellGraphicsInterface graphics)
{
    s_Graphics = graphics;
}

ShellGraphicsInterface GetShellGraphicsInterface()
{
    return s_Graphics;
}

const RenderingBackends& GetPlatformRenderingBackends()
{
    if (s_Graphics == kShellGraphicsMetal)
        return kMetalBackends;
    return s_Graphics == kShellGraphicsOpenGLES ? kOpenGLESBackends : kHeadlessBackends;
}

void* ShellSelectionContextGLES()
{
    return s_Selection.selectionContext;
}

int SelectShellRenderingAPI()
{
    const int api = SelectRenderingAPI(GetPlatformRenderingBackends());
    if (s_Graphics == kShellGraphicsOpenGLES && api != kTevraRenderingAPIOpenGLES2 &&
        api != kTevraRenderingAPIOpenGLES3)
    {
        const char* problem = GetDisplayProblemEGL();
        ReportOpenGLESFallback(problem[0] != '\0' ? problem : "no OpenGL ES context of a requested level");
    }
    return api;
}

void ReportOpenGLESFallback(const char* reason)
{
    // exchange sets the flag and reads its former value in one step, so two callers cannot both
    // see false and log.
    if (s_FallbackReported.exchange(true))
        return;
    NSLog("TevraPlayer: OpenGL ES is not available (EGL: %s); drawing through the null device",
          reason != nullptr ? reason : "");
}

int SelectRenderingAPI(const RenderingBackends& backends)
{
    FAIL_IF_V(s_Selection.selected, s_Selection.api, "[TevraAppController selectRenderingApi] called twice");
    // Set before the attempts, so that a search without success still counts as the one selection
    // and RenderingAPI answers none without an error.
    s_Selection.selected = true;
    int requested[kMaxRequestedAPIs];
    const int count = TevraGetRequestedRenderingAPIs(kMaxRequestedAPIs, requested);
    // With Metal, OpenGLES3 and OpenGLES2 requested and OpenGL ES offered, Metal yields null, then
    // level 3 is tried, and level 2 only if that fails. Other codes are passed over.
    for (int i = 0; i < count; ++i)
    {
        const int api = requested[i];
        if (api == kTevraRenderingAPIOpenGLES2 || api == kTevraRenderingAPIOpenGLES3)
        {
            if (backends.createSelectionContextGLES != nullptr && backends.createSelectionContextGLES(api))
            {
                s_Selection.api = api;
                break;
            }
        }
        else if (api == kTevraRenderingAPIMetal)
        {
            void* device = backends.createMetalDevice != nullptr ? backends.createMetalDevice() : nullptr;
            if (device != nullptr)
            {
                s_Selection.metalDevice = device;
                s_Selection.api = api;
                break;
            }
        }
    }
    return s_Selection.api;
}

bool IsRenderingAPISelected()
{
    return s_Selection.selected;
}

int RenderingAPI()
{
    FAIL_IF_V(!s_Selection.selected, kTevraRenderingAPINone,
              "[TevraAppController renderingAPI] called before [TevraAppController selectRenderingApi]");
    return s_Selection.api;
}

void* ShellMetalDevice()
{
    return s_Selection.metalDevice;
}

void ResetRenderingAPISelection()
{
    EAGLContext::Destroy(s_Selection.selectionContext);
    // The cast is made only while Metal is offered, so the offered interface must not change
    // between the selection and this call, or the device is forgotten without a release.
    if (s_Selection.metalDevice != nullptr && s_Graphics == kShellGraphicsMetal)
        static_cast<MTLDevice*>(s_Selection.metalDevice)->release();
    s_Selection = SelectionState();
}

extern "C" int TevraSelectedRenderingAPI()
{
    return s_Selection.api;
}
