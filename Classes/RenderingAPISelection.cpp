#include "Classes/RenderingAPISelection.h"
#include "Classes/LibEntryPoint.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
struct SelectionState
{
    bool selected = false;
    int api = kTevraRenderingAPINone;
    void* metalDevice = nullptr;
};
SelectionState s_Selection;

bool NoGLES(int)
{
    return false;
}

void* NoMetal()
{
    return nullptr;
}

const RenderingBackends kPlatformBackends = {&NoGLES, &NoMetal};

// At most three interfaces are requested.
const int kMaxRequestedAPIs = 3;
} // namespace

const RenderingBackends& GetPlatformRenderingBackends()
{
    return kPlatformBackends;
}

int SelectRenderingAPI(const RenderingBackends& backends)
{
    FAIL_IF_V(s_Selection.selected, s_Selection.api, "[TevraAppController selectRenderingApi] called twice");
    s_Selection.selected = true;
    int requested[kMaxRequestedAPIs];
    const int count = TevraGetRequestedRenderingAPIs(kMaxRequestedAPIs, requested);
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
    s_Selection = SelectionState();
}

extern "C" int TevraSelectedRenderingAPI()
{
    return s_Selection.api;
}
