#include "Runtime/Scripting/Scripting.h"
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/CoreScriptMethodCalls.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrapperCreation.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

namespace Scripting
{
namespace
{
// Every message is formatted into a fixed buffer: longer texts are cut to its size less one.
struct MessageBuffer
{
    char text[kExceptionMessageBufferSize];
};

void FormatMessage(MessageBuffer& buffer, const char* format, va_list args) __attribute__((format(printf, 2, 0)));
void FormatMessage(MessageBuffer& buffer, const char* format, va_list args)
{
    buffer.text[0] = '\0';
    if (format != nullptr)
        vsnprintf(buffer.text, sizeof(buffer.text), format, args);
}

// Declares `buffer` holding the caller's formatted message; only in the variadic function itself.
#define FORMAT_MESSAGE(buffer, format) \
    MessageBuffer buffer; \
    { \
        va_list args; \
        va_start(args, format); \
        FormatMessage(buffer, format, args); \
        va_end(args); \
    }

ScriptingExceptionPtr NewException(ScriptingImagePtr image, const char* namespaze, const char* className,
                                   const char* message)
{
    return osk::CreateException(image, namespaze, className, message);
}

// The engine's core module image: the assembly "TevraEngine.CoreModule.dll" of the scripting
// manager; null without a manager or without that assembly.
ScriptingImagePtr GetCoreModuleImage()
{
    const ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager == nullptr)
        return nullptr;
    const dynamic_array<core::string>& names = manager->GetAssemblyNames();
    for (size_t i = 0; i < names.size(); ++i)
    {
        if (names[i] == "TevraEngine.CoreModule.dll")
            return manager->GetAssemblyImage(static_cast<int>(i));
    }
    return nullptr;
}

// The engine exception: in the core module when it is loaded; else wherever the class lookup of
// the engine's assemblies finds it; else, so that the caller still raises something that
// carries the message, a System.Exception.
ScriptingExceptionPtr NewTevraException(const char* message)
{
    if (ScriptingImagePtr image = GetCoreModuleImage())
    {
        if (ScriptingExceptionPtr exception = NewException(image, "TevraEngine", "TevraException", message))
            return exception;
    }
    if (ScriptingClassPtr klass = GetClassFromName("TevraEngine.dll", "TevraEngine", "TevraException"))
    {
        if (ScriptingExceptionPtr exception =
                NewException(GetClassImage(klass), "TevraEngine", "TevraException", message))
            return exception;
    }
    return NewException(nullptr, "System", "Exception", message);
}

// Raising a null exception would throw nothing the script code can catch.
[[noreturn]] void Raise(ScriptingExceptionPtr exception)
{
    if (exception == nullptr)
        osk::RaiseNullReferenceException();
    osk::Raise(exception.Get());
}

// Set while the calling thread is inside LogException: a script log handler that raises (and so
// gets its own exception logged) is not asked again, else the two would call each other forever.
thread_local int t_LogExceptionDepth = 0;

struct LogExceptionDepthScope
{
    LogExceptionDepthScope() { ++t_LogExceptionDepth; }
    ~LogExceptionDepthScope() { --t_LogExceptionDepth; }
    LogExceptionDepthScope(const LogExceptionDepthScope&) = delete;
    LogExceptionDepthScope& operator=(const LogExceptionDepthScope&) = delete;
};

const char* ClassNameOf(ScriptingObjectPtr object)
{
    ScriptingClassPtr klass = object != nullptr ? GetObjectClass(object) : nullptr;
    return klass != nullptr ? GetClassName(klass) : "";
}
} // namespace

ScriptingExceptionPtr CreateException(const char* namespaze, const char* className, const char* format, ...)
{
    FORMAT_MESSAGE(buffer, format);
    return NewException(nullptr, namespaze, className, buffer.text);
}

ScriptingExceptionPtr CreateArgumentException(const char* format, ...)
{
    FORMAT_MESSAGE(buffer, format);
    return NewException(nullptr, "System", "ArgumentException", buffer.text);
}

ScriptingExceptionPtr CreateInvalidOperationException(const char* format, ...)
{
    FORMAT_MESSAGE(buffer, format);
    return NewException(nullptr, "System", "InvalidOperationException", buffer.text);
}

ScriptingExceptionPtr CreateNullReferenceException()
{
    return NewException(nullptr, "System", "NullReferenceException", "");
}

ScriptingExceptionPtr CreateArgumentNullException(const char* parameterName)
{
    return osk::CreateArgumentNullException(parameterName != nullptr ? parameterName : "");
}

ScriptingExceptionPtr CreateTevraException(const char* format, ...)
{
    FORMAT_MESSAGE(buffer, format);
    return NewTevraException(buffer.text);
}

void RaiseException(ScriptingExceptionPtr exception)
{
    Raise(exception);
}

void RaiseSystemException(const char* className, const char* format, ...)
{
    FORMAT_MESSAGE(buffer, format);
    Raise(NewException(nullptr, "System", className, buffer.text));
}

void RaiseNullReferenceException()
{
    Raise(CreateNullReferenceException());
}

void RaiseNullReferenceException(const char* format, ...)
{
    FORMAT_MESSAGE(buffer, format);
    Raise(NewException(nullptr, "System", "NullReferenceException", buffer.text));
}

void RaiseArgumentException(const char* format, ...)
{
    FORMAT_MESSAGE(buffer, format);
    Raise(NewException(nullptr, "System", "ArgumentException", buffer.text));
}

void RaiseInvalidOperationException(const char* format, ...)
{
    FORMAT_MESSAGE(buffer, format);
    Raise(NewException(nullptr, "System", "InvalidOperationException", buffer.text));
}

void RaiseTevraException(const char* format, ...)
{
    FORMAT_MESSAGE(buffer, format);
    Raise(NewTevraException(buffer.text));
}

void* RaiseIfNull(void* pointer)
{
    if (pointer == nullptr)
        Raise(NewException(nullptr, "System", "NullReferenceException", "(null)"));
    return pointer;
}

void LogException(ScriptingExceptionPtr exception, int32_t instanceID, const char* message, bool forwardToLogCallbacks)
{
    if (t_LogExceptionDepth == 0)
    {
        LogExceptionDepthScope depth;
        // Scripts without a handler of their own are logged natively without a word about it.
        const bool hasHandler =
            GetScriptingManagerPtr() != nullptr && GetCoreScriptingClasses().debugCallOverridenDebugHandler != nullptr;
        if (hasHandler &&
            TevraEngine::DebugProxy::CallOverridenDebugHandler(exception, GetScriptingWrapperForInstanceID(instanceID)))
            return;
    }
    LogExceptionDirect(exception, instanceID, message, forwardToLogCallbacks);
}

void LogExceptionDirect(ScriptingExceptionPtr exception, int32_t instanceID, const char* message,
                        bool forwardToLogCallbacks)
{
    ScriptingExceptionText text;
    ExtractExceptionText(exception, text);
    core::string logged(message != nullptr ? message : "");
    logged += text.message;

    LogEntryData entry;
    entry.message = logged.c_str();
    entry.secondText = ClassNameOf(exception);
    entry.strippedStackTrace = text.processedStackTrace.c_str();
    entry.stackTrace = text.stackTrace.c_str();
    entry.file = text.sourceFile.c_str();
    entry.line = text.line;
    entry.column = text.column;
    entry.mode = kLogModeScriptingError | kLogModeException | kLogModeHasStacktrace;
    entry.instanceID = instanceID;
    entry.forward = forwardToLogCallbacks;
    DispatchLogEntry(entry);
}

void ExtractExceptionText(ScriptingExceptionPtr exception, ScriptingExceptionText& text)
{
    text = ScriptingExceptionText();
    if (exception == nullptr)
        return;
    const ScriptingManager* manager = GetScriptingManagerPtr();
    ScriptingMethodPtr extract = manager != nullptr && !manager->IsBeingDestroyed()
                                     ? GetCoreScriptingClasses().stackTraceUtilityExtractStringFromExceptionInternal
                                     : nullptr;
    if (extract != nullptr)
    {
        // Called straight through the runtime: an exception raised here is reported below, it
        // must not take the invocation's fatal path.
        ScriptingStringPtr message = nullptr;
        ScriptingStringPtr stackTrace = nullptr;
        ScriptingArguments arguments;
        arguments.AddObject(exception);
        arguments.AddOutPointer(&message);
        arguments.AddOutPointer(&stackTrace);
        ScriptingExceptionPtr raised = SCRIPTING_NULL;
        InvokeMethod(extract, nullptr, arguments.InPointers(), &raised, false, arguments.GetCount());
        if (raised != nullptr)
        {
            TEVRA_LOG_ERROR("Couldn't extract exception string from exception (another exception of class '%s' was "
                            "thrown while processing the stack trace)",
                            ClassNameOf(raised));
            return;
        }
        text.message = ScriptingStringToCoreString(message);
        text.stackTrace = ScriptingStringToCoreString(stackTrace);
    }
    else
    {
        // Before the class library's utility is found (start-up, shutdown), the runtime's own
        // texts still say what was raised and where.
        const std::string message =
            osk::GetFullName(GetObjectClass(exception)) + ": " + osk::GetExceptionMessage(exception.Get());
        const std::string stackTrace = osk::GetExceptionStackTrace(exception.Get());
        text.message.assign(message.c_str(), message.size());
        text.stackTrace.assign(stackTrace.c_str(), stackTrace.size());
    }
    PostprocessStacktrace(text.stackTrace.c_str(), text.processedStackTrace);
    text.sourceFile = "currently not available on oskrel";
    text.line = -1;
    text.column = -1;
}

core::string FormatUnsupportedEnumMessage(ScriptingFieldPtr field)
{
    if (field == nullptr)
        return core::string();
    ScriptingClassPtr enumClass = GetClassFromType(GetFieldType(field));
    ScriptingClassPtr declaringClass = GetFieldClass(field);
    ScriptingTypePtr baseType = enumClass != nullptr ? GetEnumBaseType(enumClass) : nullptr;
    char* typeName = baseType != nullptr ? GetTypeName(baseType) : nullptr;
    char buffer[kExceptionMessageBufferSize];
    snprintf(buffer, sizeof(buffer), "Unsupported enum type '%s' used for field '%s' in class '%s'",
             typeName != nullptr ? typeName : "", GetFieldName(field),
             declaringClass != nullptr ? GetClassName(declaringClass) : "");
    FreeRuntimeMemory(typeName);
    return core::string(buffer);
}
} // namespace Scripting
