#include "Platform/ScriptRuntime/Routine.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/ScriptException.h"

namespace osk
{
namespace
{
using Handle = std::coroutine_handle<Routine::promise_type>;

void Finish(RoutineEnumerator* self)
{
    void* frame = self->frame;
    self->frame = nullptr;
    Handle::from_address(frame).destroy();
}

// A coroutine stopped before its end: its locals' destructors run with the frame.
void FinalizeRoutine(Object* object)
{
    auto* self = static_cast<RoutineEnumerator*>(object);
    if (self->frame != nullptr)
        Finish(self);
}
} // namespace

void* Routine::promise_type::operator new(size_t size)
{
    return AllocateMemory(size, false);
}

Routine Routine::promise_type::get_return_object()
{
    auto* made = static_cast<RoutineEnumerator*>(AllocateObject(RoutineEnumerator::GetClass()));
    made->frame = Handle::from_promise(*this).address();
    WriteBarrier(&made->frame, made->frame);
    enumerator = made;
    WriteBarrier(&enumerator, made);
    return Routine(made);
}

bool RoutineEnumerator::MoveNext()
{
    if (frame == nullptr)
        return false;
    Handle handle = Handle::from_address(frame);
    current = nullptr;
    try
    {
        handle.resume();
    }
    catch (...)
    {
        Finish(this);
        throw;
    }
    if (!handle.done())
        return true;
    Finish(this);
    return false;
}

void RoutineEnumerator::Reset()
{
    RaiseSystemException("NotSupportedException", "A coroutine cannot be reset");
}

// Read by the class library's definition: a program that never runs a coroutine still links this
// file, so the class library has the same classes in every program (the bundle's metadata, written
// by one program, must match the player's).
extern const int kRoutineEnumeratorLinked;
const int kRoutineEnumeratorLinked = 1;

namespace detail
{
Class* GetEnumeratorInterface()
{
    return FindClass(FindImage(kCorlibImageName), "System.Collections", "IEnumerator");
}
} // namespace detail

OSK_DEFINE_CLASS(RoutineEnumerator, kCorlibImageName, "System.Runtime.CompilerServices")
{
    d.Sealed().Finalizer(&FinalizeRoutine);
    d.Implements<IEnumerator>();
    OSK_METHOD(MoveNext, kVirtual);
    OSK_METHOD(get_Current, kVirtual);
    OSK_METHOD(Reset, kVirtual);
}
} // namespace osk
