#include "Platform/ScriptRuntime/ScriptException.h"
#include <cstdio>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/GCHandles.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Platform/ScriptRuntime/StringUtilities.h"

namespace osk
{
namespace
{
// The shadow stack of the calling thread: method records only, never script objects.
constexpr int32_t kMaxFrames = 512;
struct ShadowStack
{
    const Method* frames[kMaxFrames];
    // Whether the method's own frame scope holds the frame (an invoke's frame is free until the
    // invoked method's scope takes it).
    bool taken[kMaxFrames];
    int32_t depth = 0;
};
thread_local ShadowStack t_Stack;

Object* MakeException(Class* klass, const char* message)
{
    if (klass == nullptr)
        return nullptr;
    Exception* exception = static_cast<Exception*>(AllocateObject(klass));
    if (message != nullptr)
        StoreReference(&exception->message, NewString(message));
    StoreReference(&exception->className, NewString(GetFullName(klass)));
    return exception;
}
} // namespace

ScriptException::ScriptException(Object* exception) : m_Handle(NewStrongHandle(exception)) {}

ScriptException::ScriptException(const ScriptException& other) : m_Handle(NewStrongHandle(other.GetException())) {}

ScriptException::~ScriptException()
{
    FreeHandle(m_Handle);
}

Object* ScriptException::GetException() const
{
    return GetHandleTarget(m_Handle);
}

void Raise(Object* exception)
{
    if (exception == nullptr)
        exception = CreateNullReferenceException(nullptr);
    if (IsSubclassOf(exception->klass, Corlib().exception, false))
    {
        Exception* record = static_cast<Exception*>(exception);
        if (record->stackTrace == nullptr)
            StoreReference(&record->stackTrace, NewString(FormatStackTrace()));
    }
    throw ScriptException(exception);
}

Object* CreateException(const Image* image, const char* namespaze, const char* name, const char* message)
{
    Class* klass = FindClass(image != nullptr ? image : GetCorlibImage(), namespaze, name);
    if (klass == nullptr || !IsSubclassOf(klass, Corlib().exception, false))
        return nullptr;
    return MakeException(klass, message);
}

Object* CreateArgumentException(const char* message, const char* parameterName)
{
    ArgumentException* exception =
        static_cast<ArgumentException*>(MakeException(Corlib().argumentException, message != nullptr ? message : ""));
    if (parameterName != nullptr)
        StoreReference(&exception->paramName, NewString(parameterName));
    return exception;
}

Object* CreateArgumentNullException(const char* parameterName)
{
    ArgumentException* exception =
        static_cast<ArgumentException*>(MakeException(Corlib().argumentNullException, "Value cannot be null."));
    if (parameterName != nullptr)
        StoreReference(&exception->paramName, NewString(parameterName));
    return exception;
}

Object* CreateNullReferenceException(const char* message)
{
    return MakeException(Corlib().nullReferenceException, message != nullptr ? message : "");
}

Object* CreateInvalidCastException(const char* message)
{
    return MakeException(Corlib().invalidCastException, message);
}

Object* CreateIndexOutOfRangeException()
{
    return MakeException(Corlib().indexOutOfRangeException, "Index was outside the bounds of the array.");
}

Object* CreateInvalidOperationException(const char* message)
{
    return MakeException(Corlib().invalidOperationException, message);
}

Object* CreateMissingMethodException(const char* message)
{
    return MakeException(Corlib().missingMethodException, message);
}

void RaiseNullReferenceException()
{
    Raise(CreateNullReferenceException(nullptr));
}

void RaiseArgumentException(const char* message, const char* parameterName)
{
    Raise(CreateArgumentException(message, parameterName));
}

void RaiseArgumentNullException(const char* parameterName)
{
    Raise(CreateArgumentNullException(parameterName));
}

void RaiseArgumentOutOfRangeException(const char* parameterName)
{
    ArgumentException* exception = static_cast<ArgumentException*>(MakeException(
        Corlib().argumentOutOfRangeException, "Specified argument was out of the range of valid values."));
    if (parameterName != nullptr)
        StoreReference(&exception->paramName, NewString(parameterName));
    Raise(exception);
}

void RaiseIndexOutOfRangeException()
{
    Raise(CreateIndexOutOfRangeException());
}

void RaiseInvalidCastException(const Object* object, const Class* target)
{
    const std::string message = "Unable to cast object of type '" +
                                GetFullName(object != nullptr ? object->klass : nullptr) + "' to type '" +
                                GetFullName(target) + "'.";
    Raise(CreateInvalidCastException(message.c_str()));
}

void RaiseInvalidOperationException(const char* message)
{
    Raise(CreateInvalidOperationException(message));
}

void RaiseFormatException(const char* message)
{
    Raise(MakeException(Corlib().formatException, message));
}

void RaiseOutOfMemoryException()
{
    Raise(
        MakeException(Corlib().outOfMemoryException, "Insufficient memory to continue the execution of the program."));
}

void RaiseOverflowException()
{
    Raise(MakeException(Corlib().overflowException, "Arithmetic operation resulted in an overflow."));
}

void RaiseSystemException(const char* name, const char* message)
{
    Object* exception = CreateException(nullptr, "System", name, message);
    if (exception == nullptr)
        exception = CreateException(nullptr, "System.Threading", name, message);
    if (exception == nullptr)
        exception = MakeException(Corlib().systemException, message);
    Raise(exception);
}

std::string GetExceptionMessage(Object* exception)
{
    if (exception == nullptr || !IsSubclassOf(exception->klass, Corlib().exception, false))
        return std::string();
    return ToUtf8(static_cast<Exception*>(exception)->message);
}

std::string GetExceptionStackTrace(Object* exception)
{
    if (exception == nullptr || !IsSubclassOf(exception->klass, Corlib().exception, false))
        return std::string();
    return ToUtf8(static_cast<Exception*>(exception)->stackTrace);
}

FrameScope::FrameScope(const Method* method)
{
    ShadowStack& stack = t_Stack;
    if (stack.depth < kMaxFrames)
    {
        stack.frames[stack.depth] = method;
        stack.taken[stack.depth] = false;
    }
    ++stack.depth;
}

FrameScope::~FrameScope()
{
    --t_Stack.depth;
}

MethodFrameScope::MethodFrameScope(const Method* method) : m_Frame(-1), m_Pushed(false)
{
    if (method == nullptr)
        return;
    ShadowStack& stack = t_Stack;
    const int32_t top = stack.depth - 1;
    if (top >= 0 && top < kMaxFrames && stack.frames[top] == method && !stack.taken[top])
    {
        stack.taken[top] = true;
        m_Frame = top;
        return;
    }
    if (stack.depth < kMaxFrames)
    {
        stack.frames[stack.depth] = method;
        stack.taken[stack.depth] = true;
    }
    m_Frame = stack.depth;
    m_Pushed = true;
    ++stack.depth;
}

MethodFrameScope::~MethodFrameScope()
{
    ShadowStack& stack = t_Stack;
    if (m_Pushed)
        --stack.depth;
    else if (m_Frame >= 0 && m_Frame < kMaxFrames)
        stack.taken[m_Frame] = false;
}

int32_t GetStackDepth()
{
    return t_Stack.depth < kMaxFrames ? t_Stack.depth : kMaxFrames;
}

const Method* GetStackFrame(int32_t index)
{
    const int32_t depth = GetStackDepth();
    if (index < 0 || index >= depth)
        return nullptr;
    return t_Stack.frames[depth - 1 - index];
}

std::string FormatMethod(const Method* method)
{
    if (method == nullptr)
        return "<unknown method>";
    std::string text = GetFullName(method->klass) + ":" + method->name + " (";
    for (size_t i = 0; i < method->parameters.size(); ++i)
    {
        if (i != 0)
            text += ",";
        text += GetFullName(method->parameters[i].type->klass);
        if (method->parameters[i].type->byRef)
            text += "&";
    }
    return text + ")";
}

std::string FormatStackTrace(int32_t skipFrames)
{
    std::string text;
    const int32_t depth = GetStackDepth();
    for (int32_t i = skipFrames; i < depth; ++i)
        text += "  at " + FormatMethod(GetStackFrame(i)) + "\n";
    return text;
}
} // namespace osk
