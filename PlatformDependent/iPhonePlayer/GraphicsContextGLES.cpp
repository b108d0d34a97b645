/*
 * Keeps the process's one main OpenGL ES context and counts the frames presented through it.
 * Creation leaves the context current on the calling thread, and moving the device to another
 * thread means clearing it there and making it current on the new one. For each frame, the caller
 * asks whether the sink wants it, hands over the pixels if so, and then calls PresentGLES, which
 * advances the count. The state is shared without a lock.
 */
#include "PlatformDependent/iPhonePlayer/GraphicsContextGLES.h"
#include <utility>
#include "Platform/EGL/EAGLContext.h"
#include "PlatformDependent/iPhonePlayer/PresentedFrameSink.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
struct ContextsGLES
{
    EAGLContext* main = nullptr;
    // Set from outside and not destroyed here; it outlasts DestroyMasterGraphicsContextGLES, so a
    // later main context can join it again.
    EAGLContext* shareGroup = nullptr;
    uint64_t presents = 0;
    FrameStatsGLES lastStats;
};

ContextsGLES& Contexts()
{
    static ContextsGLES s_Contexts;
    return s_Contexts;
}

typedef void (*FlushFunction)();
} // namespace

bool CreateMasterGraphicsContextGLES(int api)
{
    ContextsGLES& contexts = Contexts();
    FAIL_IF_V(contexts.main != nullptr, false, "OpenGL ES: the main context exists already");
    EAGLContext* share = contexts.shareGroup;
    // Sharing is dropped when the APIs differ: a request for 3 with a share context of 2 makes an
    // unshared context.
    EAGLContext* context = EAGLContext::Create(api, share != nullptr && share->GetAPI() == api ? share : nullptr);
    if (context == nullptr)
        return false;
    if (!EAGLContext::SetCurrentContext(context))
    {
        // main is still null at this point, so creation can be tried again after the failure.
        EAGLContext::Destroy(context);
        return false;
    }
    contexts.main = context;
    ReleaseSurfacesGLES();
    return true;
}

void SetMainContextShareGroupGLES(void* context)
{
    Contexts().shareGroup = static_cast<EAGLContext*>(context);
}

bool MakeMainContextCurrentGLES()
{
    EAGLContext* main = Contexts().main;
    FAIL_IF_V(main == nullptr, false, "OpenGL ES: there is no main context to make current");
    return EAGLContext::SetCurrentContext(main);
}

void ClearCurrentContextGLES()
{
    EAGLContext::SetCurrentContext(nullptr);
}

void ReleaseSurfacesGLES()
{
    // The platform keeps no GL surface records yet: the device's render surfaces bring them.
}

void* GetCurrentGLContext()
{
    return EAGLContext::GetCurrentContext();
}

void* GetMainGLContext()
{
    return Contexts().main;
}

void DestroyMasterGraphicsContextGLES()
{
    ContextsGLES& contexts = Contexts();
    EAGLContext::Destroy(contexts.main);
    contexts.main = nullptr;
}

void PresentGLES(const FrameStatsGLES& stats)
{
    ContextsGLES& contexts = Contexts();
    // GL calls act on the calling thread's current context, so the flush is skipped unless that is
    // the main one. The statistics and the count are updated either way.
    if (contexts.main != nullptr && EAGLContext::GetCurrentContext() == contexts.main)
    {
        // Nothing is shown headless: the frame's work is handed to the driver.
        if (auto flush = reinterpret_cast<FlushFunction>(GetGLProcAddressEGL("glFlush")))
            flush();
    }
    contexts.lastStats = stats;
    ++contexts.presents;
}

uint64_t GetPresentCountGLES()
{
    return Contexts().presents;
}

const FrameStatsGLES& GetLastPresentedStatsGLES()
{
    return Contexts().lastStats;
}

bool IsPresentedFrameWantedGLES()
{
    PresentedFrameSink* sink = GetPresentedFrameSink();
    // The next frame's number is the count plus one: after 4 presents the sink is asked about
    // frame 5. HandPresentedFrameGLES computes the same number, so both must run before
    // PresentGLES.
    return sink != nullptr && sink->WantsFrame(Contexts().presents + 1);
}

void HandPresentedFrameGLES(uint32_t width, uint32_t height, std::vector<uint8_t>&& pixels)
{
    PresentedFrameSink* sink = GetPresentedFrameSink();
    const uint64_t frame = Contexts().presents + 1;
    if (sink != nullptr && sink->WantsFrame(frame))
        sink->TakeFrame(frame, width, height, std::move(pixels));
}
