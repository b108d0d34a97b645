#pragma once
// Script exceptions. Raising one throws a C++ ScriptException, which carries a strong handle to
// the exception object (the collector does not scan C++ exception objects). The stack trace
// comes from the per-thread shadow stack of script frames (FrameScope).
#include <cstdint>
#include <string>
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace osk
{
struct Image;
struct Method;

class ScriptException
{
public:
    explicit ScriptException(Object* exception);
    ScriptException(const ScriptException& other);
    ScriptException& operator=(const ScriptException&) = delete;
    ~ScriptException();
    Object* GetException() const;

private:
    uint32_t m_Handle;
};

// Records the stack trace in the exception (unless it has one) and throws it; never returns.
[[noreturn]] void Raise(Object* exception);

// An exception of a class of the image (the class library's when null) with a message; null
// when the class does not exist or does not derive from System.Exception.
Object* CreateException(const Image* image, const char* namespaze, const char* name, const char* message);
Object* CreateArgumentException(const char* message, const char* parameterName);
Object* CreateArgumentNullException(const char* parameterName);
Object* CreateNullReferenceException(const char* message);
Object* CreateInvalidCastException(const char* message);
Object* CreateIndexOutOfRangeException();
Object* CreateInvalidOperationException(const char* message);
Object* CreateMissingMethodException(const char* message);

[[noreturn]] void RaiseNullReferenceException();
[[noreturn]] void RaiseArgumentException(const char* message, const char* parameterName = nullptr);
[[noreturn]] void RaiseArgumentNullException(const char* parameterName);
[[noreturn]] void RaiseArgumentOutOfRangeException(const char* parameterName);
[[noreturn]] void RaiseIndexOutOfRangeException();
[[noreturn]] void RaiseInvalidCastException(const Object* object, const Class* target);
[[noreturn]] void RaiseInvalidOperationException(const char* message);
[[noreturn]] void RaiseFormatException(const char* message);
[[noreturn]] void RaiseOutOfMemoryException();
[[noreturn]] void RaiseOverflowException();
[[noreturn]] void RaiseSystemException(const char* name, const char* message);

std::string GetExceptionMessage(Object* exception);
std::string GetExceptionStackTrace(Object* exception);

// One script frame on the calling thread's shadow stack, for as long as the scope lives.
class FrameScope
{
public:
    explicit FrameScope(const Method* method);
    ~FrameScope();
    FrameScope(const FrameScope&) = delete;
    FrameScope& operator=(const FrameScope&) = delete;
};

// The frame of a compiled method for as long as it runs, so that calls from script code to
// script code show on the shadow stack and not only the method the engine invoked: when the
// innermost frame is the one the runtime's invoke pushed for this very method and no scope has
// taken it yet, the scope takes that frame instead of pushing a second one.
class MethodFrameScope
{
public:
    explicit MethodFrameScope(const Method* method);
    ~MethodFrameScope();
    MethodFrameScope(const MethodFrameScope&) = delete;
    MethodFrameScope& operator=(const MethodFrameScope&) = delete;

private:
    int32_t m_Frame; // the depth index of the frame, -1 when none was recorded
    bool m_Pushed;
};

// Frames of the calling thread, innermost first.
int32_t GetStackDepth();
const Method* GetStackFrame(int32_t index);
// "at Namespace.Class.Method (Types)" lines of the current frames, innermost first.
std::string FormatStackTrace(int32_t skipFrames = 0);
std::string FormatMethod(const Method* method);
} // namespace osk
