/*
 * Connects a script-side operation object to the engine's background operation. The property
 * accessors forward to engine calls that take the script object, while the finalizer passes on the
 * raw pointer kept in it. Completion handlers live on the script side, combined into one delegate:
 * add_completed stores them while the operation runs, and InvokeCompletionEvent runs and drops
 * them. A handler added after the end bypasses that field.
 */
#include "ScriptApi/CoreModule/AsyncOperation.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
namespace
{
// The body takes the record as an address: it is called through exactly that type.
InternalCall<void (*)(void*)> s_InternalDestroy("TevraEngine.AsyncOperation::InternalDestroy(System.IntPtr)");
InternalCall<InternalBool (*)(osk::Object*)> s_GetIsDone("TevraEngine.AsyncOperation::get_isDone()");
InternalCall<float (*)(osk::Object*)> s_GetProgress("TevraEngine.AsyncOperation::get_progress()");
InternalCall<int32_t (*)(osk::Object*)> s_GetPriority("TevraEngine.AsyncOperation::get_priority()");
InternalCall<void (*)(osk::Object*, int32_t)> s_SetPriority("TevraEngine.AsyncOperation::set_priority(System.Int32)");
InternalCall<InternalBool (*)(osk::Object*)>
    s_GetAllowSceneActivation("TevraEngine.AsyncOperation::get_allowSceneActivation()");
InternalCall<void (*)(osk::Object*, InternalBool)>
    s_SetAllowSceneActivation("TevraEngine.AsyncOperation::set_allowSceneActivation(System.Boolean)");

} // namespace

// Sets neither the pointer nor the handler field; only the base constructor runs.
void AsyncOperation::Ctor(AsyncOperation* self)
{
    YieldInstruction::Ctor(self);
}

// The base finalizer (System.Object's) does nothing.
void AsyncOperation::Finalize(osk::Object* self)
{
    InternalDestroy(static_cast<AsyncOperation*>(self)->m_Ptr);
}

void AsyncOperation::InternalDestroy(intptr_t ptr)
{
    s_InternalDestroy.Resolve()(reinterpret_cast<void*>(ptr));
}

void AsyncOperation::InvokeCompletionEvent(AsyncOperation* self)
{
    // All subscribed handlers are combined in this one delegate, so a single invocation reaches
    // each of them.
    osk::Object* handler = self->m_completeCallback;
    if (handler == nullptr)
        return;
    void* args[] = {self};
    osk::InvokeDelegate(static_cast<osk::Delegate*>(handler), args, nullptr);
    // Emptying the field makes a second call return at the null check, and the finished operation
    // no longer keeps its handlers alive.
    self->m_completeCallback = nullptr;
}

bool AsyncOperation::get_isDone(AsyncOperation* self)
{
    return s_GetIsDone.Resolve()(self) != 0;
}

float AsyncOperation::get_progress(AsyncOperation* self)
{
    return s_GetProgress.Resolve()(self);
}

int32_t AsyncOperation::get_priority(AsyncOperation* self)
{
    return s_GetPriority.Resolve()(self);
}

void AsyncOperation::set_priority(AsyncOperation* self, int32_t value)
{
    s_SetPriority.Resolve()(self, value);
}

bool AsyncOperation::get_allowSceneActivation(AsyncOperation* self)
{
    return s_GetAllowSceneActivation.Resolve()(self) != 0;
}

void AsyncOperation::set_allowSceneActivation(AsyncOperation* self, bool value)
{
    // The flag is converted to the engine's boolean type, the reverse of the comparison with 0 in
    // the getter.
    s_SetAllowSceneActivation.Resolve()(self, ToInternalBool(value));
}

void AsyncOperation::add_completed(AsyncOperation* self, osk::Object* handler)
{
    // The state is tested before anything is stored, since a handler stored after completion was
    // delivered would wait for a call that has already happened.
    if (get_isDone(self))
    {
        // The engine has delivered its completion already: the late handler runs now.
        if (handler != nullptr)
        {
            void* args[] = {self};
            osk::InvokeDelegate(static_cast<osk::Delegate*>(handler), args, nullptr);
        }
        // The late handler is not stored, so it cannot run a second time and a later
        // remove_completed has nothing to take out for it.
        return;
    }
    // Delegates are immutable: combining yields another delegate, which must be written back to
    // the field. With A stored, adding B leaves one delegate that calls A and then B.
    self->m_completeCallback = osk::CombineDelegates(static_cast<osk::Delegate*>(self->m_completeCallback.Get()),
                                                     static_cast<osk::Delegate*>(handler));
}

void AsyncOperation::remove_completed(AsyncOperation* self, osk::Object* handler)
{
    // As with adding, the result replaces the field. Once the completion event has run the field
    // is null, and removing a handler has no effect on calls already made.
    self->m_completeCallback = osk::RemoveDelegate(static_cast<osk::Delegate*>(self->m_completeCallback.Get()),
                                                   static_cast<osk::Delegate*>(handler));
}

namespace
{
// The class library has no generic action delegate: the handler is typed by the multicast
// delegate base, which every delegate derives from.
osk::Class* CompletionHandlerClass()
{
    return osk::Corlib().multicastDelegate;
}
} // namespace

OSK_DEFINE_CLASS(AsyncOperation, kCoreModuleImageName, "TevraEngine")
{
    OSK_FIELD(m_Ptr, osk::kPrivate, osk::TypeIs(osk::IntPtrClass));
    // The C++ field is a plain object reference, so its script type is named here. The parameters
    // of add_completed and remove_completed use the same function, which keeps the three
    // declarations in agreement.
    OSK_FIELD(m_completeCallback, osk::kPrivate, osk::TypeIs(CompletionHandlerClass));
    // The finalizer is registered apart from the methods and takes a plain object, hence the cast
    // inside Finalize.
    d.Finalizer(&AsyncOperation::Finalize);
    OSK_METHOD_NAMED(".ctor", Ctor, osk::kReceiverFirst);
    // Declared without a receiver: it is static and gets nothing but the pointer.
    OSK_METHOD(InternalDestroy, osk::kPrivate, osk::Param("ptr", osk::IntPtrClass));
    OSK_METHOD(InvokeCompletionEvent, osk::kPrivate, osk::kReceiverFirst);
    OSK_METHOD(get_isDone, osk::kReceiverFirst);
    OSK_METHOD(get_progress, osk::kReceiverFirst);
    OSK_METHOD(get_priority, osk::kReceiverFirst);
    OSK_METHOD(set_priority, osk::kReceiverFirst, "value");
    OSK_METHOD(get_allowSceneActivation, osk::kReceiverFirst);
    OSK_METHOD(set_allowSceneActivation, osk::kReceiverFirst, "value");
    OSK_METHOD(add_completed, osk::kReceiverFirst, osk::Param("value", CompletionHandlerClass));
    OSK_METHOD(remove_completed, osk::kReceiverFirst, osk::Param("value", CompletionHandlerClass));
}
} // namespace TevraEngine
