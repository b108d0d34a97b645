/*
 * Holds the current sink in an atomic pointer, so reading or replacing it needs no lock.
 */
#include "PlatformDependent/iPhonePlayer/PresentedFrameSink.h"
#include <atomic>

namespace
{
std::atomic<PresentedFrameSink*> s_Sink{nullptr};
}

void SetPresentedFrameSink(PresentedFrameSink* sink)
{
    s_Sink.store(sink);
}

PresentedFrameSink* GetPresentedFrameSink()
{
    return s_Sink.load();
}
