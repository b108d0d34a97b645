#pragma once
// TevraEngine.AsyncOperation: the script face of a background operation of the engine (a scene
// load). The engine makes these objects itself, without running the constructor, with the
// operation's address in the pointer; script code polls it, yields it from a coroutine, holds
// its activation, or subscribes to its completion. The finalizer hands the operation back.
#include <cstdint>
#include "Platform/ScriptRuntime/Ref.h"
#include "ScriptApi/CoreModule/YieldInstruction.h"

namespace TevraEngine
{
struct AsyncOperation : YieldInstruction
{
    OSK_CLASS(YieldInstruction);
    intptr_t m_Ptr;
    // Called once with the operation when it completes; null unless subscribed.
    osk::Ref<osk::Object> m_completeCallback;

    static void Ctor(AsyncOperation* self);
    static void Finalize(osk::Object* self);
    // The bare extern of "TevraEngine.AsyncOperation::InternalDestroy(System.IntPtr)".
    static void InternalDestroy(intptr_t ptr);
    // Engine-called once the operation has completed: the handler runs at most once.
    static void InvokeCompletionEvent(AsyncOperation* self);

    static bool get_isDone(AsyncOperation* self);
    static float get_progress(AsyncOperation* self);
    static int32_t get_priority(AsyncOperation* self);
    static void set_priority(AsyncOperation* self, int32_t value);
    static bool get_allowSceneActivation(AsyncOperation* self);
    static void set_allowSceneActivation(AsyncOperation* self, bool value);
    // A handler added to an operation that is done already runs at once.
    static void add_completed(AsyncOperation* self, osk::Object* handler);
    static void remove_completed(AsyncOperation* self, osk::Object* handler);
};
} // namespace TevraEngine
