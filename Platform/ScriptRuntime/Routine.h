#pragma once
// Coroutines written as C++20 coroutines. A function returning osk::Routine runs as the script
// enumerator the engine's coroutines take (IEnumerator): each MoveNext resumes it up to its next
// co_yield, whose value becomes Current; co_return (or the end) finishes it.
//
//   osk::Routine Walker::Patrol(float pause)
//   {
//       for (int32_t i = 0; i < 3; ++i)
//       {
//           Step();
//           co_yield TevraEngine::WaitForSeconds::New(pause); // resumes on the scaled clock
//       }
//       co_yield nullptr; // the next frame
//   }
//   StartCoroutine(this, Patrol(0.5f));
//
// Like a C# iterator, the body starts at the first MoveNext. The coroutine's frame lives in the
// collector's heap and is scanned, so its parameters (`this` included) and locals may hold
// script objects; the enumerator object keeps it alive. A finished coroutine's frame is
// destroyed at once; one stopped before the end is destroyed when its enumerator is collected.
// Locals should be what script objects may hold (numbers, references): a frame may be dropped
// from the finalizer thread.
#include <coroutine>
#include <cstddef>
#include <type_traits>
#include "Platform/ScriptRuntime/Ref.h"

namespace osk
{
// The enumerator object of a running Routine (class System.Runtime.CompilerServices.Routine of
// the class library).
struct RoutineEnumerator : Object
{
    void* frame; // the coroutine frame; null once finished
    Ref<Object> current;

    using OskParent = Object; // declared (ClassDeclaration.h) in the class library
    static Class* GetClass();
    bool MoveNext();
    Object* get_Current() { return current; }
    void Reset();
};

class Routine
{
public:
    struct promise_type
    {
        RoutineEnumerator* enumerator = nullptr;

        // Frames are collector memory, scanned for references; the collector reclaims them.
        static void* operator new(size_t size);
        static void operator delete(void*) noexcept {}

        Routine get_return_object();
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        template <class T>
            requires std::is_base_of_v<Object, T>
        std::suspend_always yield_value(T* value)
        {
            enumerator->current = value;
            return {};
        }
        std::suspend_always yield_value(std::nullptr_t)
        {
            enumerator->current = nullptr;
            return {};
        }
        // A nested coroutine: the engine runs it to its end before this one goes on.
        std::suspend_always yield_value(const Routine& nested)
        {
            enumerator->current = nested.GetEnumerator();
            return {};
        }
        void return_void() {}
        // The exception leaves through MoveNext, to the engine that resumed the coroutine.
        void unhandled_exception() { throw; }
    };

    explicit Routine(RoutineEnumerator* enumerator) : m_Enumerator(enumerator) {}
    // The enumerator to hand to StartCoroutine or to return from a script method.
    RoutineEnumerator* GetEnumerator() const { return m_Enumerator; }
    operator Object*() const { return m_Enumerator; }

private:
    RoutineEnumerator* m_Enumerator;
};
} // namespace osk
