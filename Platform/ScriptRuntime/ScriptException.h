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

// Frames of the calling thread, innermost first.
int32_t GetStackDepth();
const Method* GetStackFrame(int32_t index);
// "at Namespace.Class.Method (Types)" lines of the current frames, innermost first.
std::string FormatStackTrace(int32_t skipFrames = 0);
std::string FormatMethod(const Method* method);
} // namespace osk
