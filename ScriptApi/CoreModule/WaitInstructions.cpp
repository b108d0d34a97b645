/*
 * Creates the objects a coroutine yields in order to wait, and registers their classes. Each New
 * allocates an object of its class and then runs Ctor, the same function that scripts reach as the
 * constructor.
 */
#include "ScriptApi/CoreModule/WaitInstructions.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
namespace
{
// Yields an object whose constructor has not run, so callers must follow with Ctor before handing
// it out.
template <class T>
T* Allocate()
{
    return static_cast<T*>(osk::AllocateObject(T::GetClass()));
}
} // namespace

WaitForSeconds* WaitForSeconds::New(float seconds)
{
    WaitForSeconds* wait = Allocate<WaitForSeconds>();
    Ctor(wait, seconds);
    return wait;
}

void WaitForSeconds::Ctor(WaitForSeconds* self, float seconds)
{
    // The base part is set up first, then the field of this class. The seconds are stored as
    // given, without a range check.
    YieldInstruction::Ctor(self);
    self->m_Seconds = seconds;
}

WaitForFixedUpdate* WaitForFixedUpdate::New()
{
    WaitForFixedUpdate* wait = Allocate<WaitForFixedUpdate>();
    Ctor(wait);
    return wait;
}

void WaitForFixedUpdate::Ctor(WaitForFixedUpdate* self)
{
    YieldInstruction::Ctor(self);
}

WaitForEndOfFrame* WaitForEndOfFrame::New()
{
    WaitForEndOfFrame* wait = Allocate<WaitForEndOfFrame>();
    Ctor(wait);
    return wait;
}

void WaitForEndOfFrame::Ctor(WaitForEndOfFrame* self)
{
    YieldInstruction::Ctor(self);
}

OSK_DEFINE_CLASS(WaitForSeconds, kCoreModuleImageName, "TevraEngine")
{
    d.Sealed();
    OSK_FIELD(m_Seconds, osk::kPrivate);
    // self is an explicit first argument of a static function, which kReceiverFirst tells the
    // runtime.
    OSK_METHOD_NAMED(".ctor", Ctor, "seconds", osk::kReceiverFirst);
}

OSK_DEFINE_CLASS(WaitForFixedUpdate, kCoreModuleImageName, "TevraEngine")
{
    d.Sealed();
    OSK_METHOD_NAMED(".ctor", Ctor, osk::kReceiverFirst);
}

OSK_DEFINE_CLASS(WaitForEndOfFrame, kCoreModuleImageName, "TevraEngine")
{
    d.Sealed();
    OSK_METHOD_NAMED(".ctor", Ctor, osk::kReceiverFirst);
}
} // namespace TevraEngine
