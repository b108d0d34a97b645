// The class library's reflection: methods found through their type and invoked with boxed
// arguments, and stack traces of script frames.
#include <cstring>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassLibraryParts.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/StringUtilities.h"

namespace osk
{
namespace
{
constexpr uint16_t kInstance = kMethodAttributePublic;
constexpr uint16_t kVirtual = kMethodAttributePublic | kMethodAttributeVirtual;

Class* s_MethodInfo;
Class* s_StackFrame;

struct MethodInfoObject : Object
{
    const Method* method;
};
OSK_SCRIPT_CLASS(MethodInfoObject);

struct StackFrameObject : Object
{
    MethodInfoObject* method;
};
OSK_SCRIPT_CLASS(StackFrameObject);

struct StackTraceObject : Object
{
    Array* frames;
};
OSK_SCRIPT_CLASS(StackTraceObject);

MethodInfoObject* NewMethodInfo(const Method* method)
{
    if (method == nullptr)
        return nullptr;
    MethodInfoObject* info = static_cast<MethodInfoObject*>(AllocateObject(s_MethodInfo));
    info->method = method;
    return info;
}

MethodInfoObject* Type_GetMethod(ReflectionType* self, String* name)
{
    if (name == nullptr)
        RaiseArgumentNullException("name");
    const std::string wanted = ToUtf8(name);
    for (const Class* current = self->klass; current != nullptr; current = current->parent)
    {
        for (const Method* method : current->methods)
        {
            if (wanted == method->name)
                return NewMethodInfo(method);
        }
    }
    return nullptr;
}

String* MethodInfo_get_Name(MethodInfoObject* self)
{
    return NewString(self->method->name);
}
ReflectionType* MethodInfo_get_DeclaringType(MethodInfoObject* self)
{
    return GetTypeObject(self->method->klass);
}
Object* MethodInfo_Invoke(MethodInfoObject* self, Object* target, Array* parameters)
{
    const Method* method = self->method;
    void* receiver = target;
    if (!method->IsStatic())
    {
        if (target == nullptr)
            Raise(CreateException(nullptr, "System.Reflection", "TargetException",
                                  "Non-static method requires a target."));
        if (IsInstance(target, method->klass) == nullptr)
            Raise(
                CreateException(nullptr, "System.Reflection", "TargetException", "Object does not match target type."));
        method = GetVirtualMethod(target->klass, method);
        if (method->klass->valueType)
            receiver = Unbox(target);
    }
    const int32_t count = parameters != nullptr ? static_cast<int32_t>(parameters->length) : 0;
    Object* exception = nullptr;
    Object* result = InvokeConvertArgs(
        method, receiver, parameters != nullptr ? ArrayElements<Object*>(parameters) : nullptr, count, &exception);
    if (exception == nullptr)
        return result;
    // Argument checks are the caller's fault; what the method raised comes wrapped.
    if (exception->klass == Corlib().targetParameterCountException || exception->klass == Corlib().argumentException)
        Raise(exception);
    Exception* wrapper =
        static_cast<Exception*>(CreateException(nullptr, "System.Reflection", "TargetInvocationException",
                                                "Exception has been thrown by the target of an invocation."));
    StoreReference(&wrapper->innerException, exception);
    Raise(wrapper);
}

void StackTrace_ctor(StackTraceObject* self)
{
    // Frame 0 is this constructor's own frame.
    const int32_t depth = GetStackDepth();
    const int32_t count = depth > 0 ? depth - 1 : 0;
    Array* frames = NewArray(s_StackFrame, count);
    StoreReference(&self->frames, frames);
    for (int32_t i = 0; i < count; ++i)
    {
        StackFrameObject* frame = static_cast<StackFrameObject*>(AllocateObject(s_StackFrame));
        StoreReference(&frame->method, NewMethodInfo(GetStackFrame(i + 1)));
        StoreReference(&ArrayElements<Object*>(frames)[i], static_cast<Object*>(frame));
    }
}
int32_t StackTrace_get_FrameCount(StackTraceObject* self)
{
    return self->frames != nullptr ? static_cast<int32_t>(self->frames->length) : 0;
}
StackFrameObject* StackTrace_GetFrame(StackTraceObject* self, int32_t index)
{
    if (self->frames == nullptr || index < 0 || static_cast<uintptr_t>(index) >= self->frames->length)
        return nullptr;
    return static_cast<StackFrameObject*>(ArrayElements<Object*>(self->frames)[index]);
}
String* StackTrace_ToString(StackTraceObject* self)
{
    std::string text;
    for (int32_t i = 0; i < StackTrace_get_FrameCount(self); ++i)
    {
        const MethodInfoObject* method = StackTrace_GetFrame(self, i)->method;
        text += "  at " + FormatMethod(method != nullptr ? method->method : nullptr) + "\n";
    }
    return NewString(text);
}
MethodInfoObject* StackFrame_GetMethod(StackFrameObject* self)
{
    return self->method;
}
} // namespace

Object* NewMethodInfoObject(const Method* method)
{
    return NewMethodInfo(method);
}

const Method* GetMethodOfMethodInfo(Object* methodInfo)
{
    return methodInfo != nullptr ? static_cast<MethodInfoObject*>(methodInfo)->method : nullptr;
}

Class* GetMethodInfoClass()
{
    return s_MethodInfo;
}

void DefineCorlibReflection(Image& image)
{
    const CorlibClasses& c = Corlib();
    Class* memberInfo = ClassBuilder(image, "System.Reflection", "MemberInfo", sizeof(Object)).Abstract().Done();
    Class* methodBase =
        ClassBuilder(image, "System.Reflection", "MethodBase", sizeof(Object)).Parent(memberInfo).Abstract().Done();
    ClassBuilder methodInfo(image, "System.Reflection", "MethodInfo", sizeof(MethodInfoObject));
    s_MethodInfo = methodInfo.GetClass();
    methodInfo.Parent(methodBase)
        .PointerFree()
        .Method("get_Name", &InstanceInvoker<&MethodInfo_get_Name>::Invoke, ByVal(c.string), {}, kVirtual)
        .Method("get_DeclaringType", &InstanceInvoker<&MethodInfo_get_DeclaringType>::Invoke, ByVal(c.type), {},
                kVirtual)
        .Method("Invoke", &InstanceInvoker<&MethodInfo_Invoke>::Invoke, ByVal(c.object),
                {{"obj", ByVal(c.object)}, {"parameters", ByVal(GetArrayClass(c.object, 1))}}, kVirtual)
        .Done();
    ClassBuilder(c.type)
        .Method("GetMethod", &InstanceInvoker<&Type_GetMethod>::Invoke, ByVal(s_MethodInfo),
                {{"name", ByVal(c.string)}}, kInstance)
        .Done();
    ExceptionClassFor(image, "System.Reflection", "TargetException");

    ClassBuilder frame(image, "System.Diagnostics", "StackFrame", sizeof(StackFrameObject));
    s_StackFrame = frame.GetClass();
    frame.Field("method", ByVal(s_MethodInfo), OffsetOf(&StackFrameObject::method), kFieldAttributePrivate)
        .Method("GetMethod", &InstanceInvoker<&StackFrame_GetMethod>::Invoke, ByVal(s_MethodInfo), {}, kVirtual)
        .Done();
    ClassBuilder(image, "System.Diagnostics", "StackTrace", sizeof(StackTraceObject))
        .Field("frames", ByVal(GetArrayClass(s_StackFrame, 1)), OffsetOf(&StackTraceObject::frames),
               kFieldAttributePrivate)
        .Method(".ctor", &InstanceInvoker<&StackTrace_ctor>::Invoke, ByVal(c.voidClass), {}, kInstance)
        .Method("get_FrameCount", &InstanceInvoker<&StackTrace_get_FrameCount>::Invoke, ByVal(c.int32), {}, kVirtual)
        .Method("GetFrame", &InstanceInvoker<&StackTrace_GetFrame>::Invoke, ByVal(s_StackFrame),
                {{"index", ByVal(c.int32)}}, kVirtual)
        .Method("ToString", &InstanceInvoker<&StackTrace_ToString>::Invoke, ByVal(c.string), {}, kVirtual)
        .Done();
}
} // namespace osk
