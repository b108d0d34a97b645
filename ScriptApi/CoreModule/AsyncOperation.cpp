#include "ScriptApi/CoreModule/AsyncOperation.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
namespace
{
osk::Class* s_AsyncOperationClass = nullptr;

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

void DefineAsyncOperation(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    const osk::Type* voidType = osk::ByVal(c.voidClass);
    const osk::Type* boolean = osk::ByVal(c.boolean);
    const osk::Type* int32 = osk::ByVal(c.int32);
    // The class library has no generic action delegate: the handler is typed by the multicast
    // delegate base, which every delegate derives from.
    const osk::Type* handler = osk::ByVal(c.multicastDelegate);
    constexpr uint16_t kPublic = osk::kMethodAttributePublic;
    typedef AsyncOperation A;
    s_AsyncOperationClass =
        osk::ClassBuilder(image, "TevraEngine", "AsyncOperation", sizeof(A))
            .Parent(YieldInstruction::GetClass())
            .Field("m_Ptr", osk::ByVal(c.intptr), osk::OffsetOf(&A::m_Ptr), osk::kFieldAttributePrivate)
            .Field("m_completeCallback", handler, osk::OffsetOf(&A::m_completeCallback), osk::kFieldAttributePrivate)
            .Finalizer(&A::Finalize)
            .Method(".ctor", &osk::InstanceInvoker<&A::Ctor>::Invoke, voidType, {}, kPublic)
            .Method("InternalDestroy", &osk::StaticInvoker<&A::InternalDestroy>::Invoke, voidType,
                    {{"ptr", osk::ByVal(c.intptr)}}, osk::kMethodAttributePrivate | osk::kMethodAttributeStatic)
            .Method("InvokeCompletionEvent", &osk::InstanceInvoker<&A::InvokeCompletionEvent>::Invoke, voidType, {},
                    osk::kMethodAttributePrivate)
            .Method("get_isDone", &osk::InstanceInvoker<&A::get_isDone>::Invoke, boolean, {}, kPublic)
            .Method("get_progress", &osk::InstanceInvoker<&A::get_progress>::Invoke, osk::ByVal(c.single), {}, kPublic)
            .Method("get_priority", &osk::InstanceInvoker<&A::get_priority>::Invoke, int32, {}, kPublic)
            .Method("set_priority", &osk::InstanceInvoker<&A::set_priority>::Invoke, voidType, {{"value", int32}},
                    kPublic)
            .Method("get_allowSceneActivation", &osk::InstanceInvoker<&A::get_allowSceneActivation>::Invoke, boolean,
                    {}, kPublic)
            .Method("set_allowSceneActivation", &osk::InstanceInvoker<&A::set_allowSceneActivation>::Invoke, voidType,
                    {{"value", boolean}}, kPublic)
            .Method("add_completed", &osk::InstanceInvoker<&A::add_completed>::Invoke, voidType, {{"value", handler}},
                    kPublic)
            .Method("remove_completed", &osk::InstanceInvoker<&A::remove_completed>::Invoke, voidType,
                    {{"value", handler}}, kPublic)
            .Done();
}
// With the object classes, after the yield instructions it derives from.
osk::ImageRegistration s_AsyncOperationPart(kCoreModuleImageName, &DefineAsyncOperation, kCoreModuleObjectsPart);
} // namespace

osk::Class* AsyncOperation::GetClass()
{
    return s_AsyncOperationClass;
}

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
    osk::Object* handler = self->m_completeCallback;
    if (handler == nullptr)
        return;
    void* args[] = {self};
    osk::InvokeDelegate(static_cast<osk::Delegate*>(handler), args, nullptr);
    osk::StoreReference(&self->m_completeCallback, static_cast<osk::Object*>(nullptr));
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
    s_SetAllowSceneActivation.Resolve()(self, ToInternalBool(value));
}

void AsyncOperation::add_completed(AsyncOperation* self, osk::Object* handler)
{
    if (get_isDone(self))
    {
        // The engine has delivered its completion already: the late handler runs now.
        if (handler != nullptr)
        {
            void* args[] = {self};
            osk::InvokeDelegate(static_cast<osk::Delegate*>(handler), args, nullptr);
        }
        return;
    }
    osk::StoreReference(&self->m_completeCallback, static_cast<osk::Object*>(osk::CombineDelegates(
                                                       static_cast<osk::Delegate*>(self->m_completeCallback),
                                                       static_cast<osk::Delegate*>(handler))));
}

void AsyncOperation::remove_completed(AsyncOperation* self, osk::Object* handler)
{
    osk::StoreReference(&self->m_completeCallback, static_cast<osk::Object*>(osk::RemoveDelegate(
                                                       static_cast<osk::Delegate*>(self->m_completeCallback),
                                                       static_cast<osk::Delegate*>(handler))));
}
} // namespace TevraEngine
