/*
 * Turns script stacks and exceptions into text for log entries. ExtractFormattedStackTrace copies
 * the methods of a StackTrace object into StackTraceFrame entries, and FormatFrames writes them as
 * lines; the other two extraction methods capture the current stack and go through it.
 * SetProjectFolder stores the prefix that FormatFrames takes off file paths, and both run the
 * class constructor check before they touch that shared field. The method pointers used to open
 * script frames are filled in while the class is declared.
 */
#include "ScriptApi/CoreModule/StackTraceUtility.h"
#include <cstring>
#include <string_view>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Reflection.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
namespace
{
// The pieces of the text; the location opening agrees with the engine's own trace text.
constexpr const char* kNamespaceSeparator = ".";
constexpr const char* kMethodSeparator = ":";
constexpr const char* kParametersOpen = "(";
constexpr const char* kParametersClose = ")";
constexpr const char* kParameterSeparator = ", ";
constexpr const char* kLocationOpen = " (at ";
constexpr const char* kLineSeparator = ":";
constexpr const char* kNewline = "\n";
constexpr const char* kMessageSeparator = ": ";
constexpr const char* kRethrowPrefix = "Rethrow as ";
constexpr char kFolderSeparatorFrom = '\\';
constexpr char kFolderSeparatorTo = '/';

// Frames written without their location: the logging classes themselves.
constexpr const char* kLoggingNamespace = "TevraEngine";
constexpr const char* kLoggingClasses[] = {"Debug", "MessageLog", "DebugLogHandler"};
constexpr const char* kAssertionsNamespace = "TevraEngine.Assertions";
constexpr const char* kAssertionsClass = "Assert";
constexpr const char* kLogCallbackClass = "Application";
constexpr const char* kLogCallbackMethod = "CallLogCallback";

const osk::Method* s_ExtractStackTraceMethod = nullptr;
const osk::Method* s_ExtractStringMethod = nullptr;
const osk::Method* s_ExtractFormattedMethod = nullptr;
// The project folder, a static field of the class (a collector root).
osk::String* s_ProjectFolder = nullptr;

// Starts the folder as an empty string, which FormatFrames takes as no prefix to strip.
void StackTraceUtilityClassConstructor()
{
    osk::StoreReference(&s_ProjectFolder, osk::EmptyString());
}

// Replaces one character by one, so the result has the length of the input and a prefix length
// measured on it also fits the original text. FormatFrames relies on this.
std::string NormaliseFolder(std::string text)
{
    for (char& ch : text)
    {
        if (ch == kFolderSeparatorFrom)
            ch = kFolderSeparatorTo;
    }
    return text;
}

// Matches namespace and class together, so a class named Debug in another namespace keeps its
// location. Application is exempt for CallLogCallback alone; its other methods are written with
// their location. A null namespace is compared as empty text, since a string_view must not be
// built from null.
bool IsExemptFrame(const osk::Class* klass, const osk::Method* method)
{
    const std::string_view namespaze = klass->namespaze != nullptr ? klass->namespaze : "";
    const std::string_view name = klass->name;
    if (namespaze == kLoggingNamespace)
    {
        for (const char* exempt : kLoggingClasses)
        {
            if (name == exempt)
                return true;
        }
        if (name == kLogCallbackClass && std::string_view(method->name) == kLogCallbackMethod)
            return true;
    }
    return namespaze == kAssertionsNamespace && name == kAssertionsClass;
}

// An empty text counts as blank too, because the loop finds nothing to reject.
bool IsBlank(const std::string& text)
{
    for (char ch : text)
    {
        if (ch != ' ' && ch != '\t' && ch != '\n' && ch != '\r' && ch != '\v' && ch != '\f')
            return false;
    }
    return true;
}

osk::Class* GetStackTraceClass()
{
    return osk::FindClass(osk::FindImage(osk::kCorlibImageName), "System.Diagnostics", "StackTrace");
}
} // namespace

void StackTraceUtility::SetProjectFolder(osk::String* folder)
{
    // Runs before the store: if the class constructor ran later, for instance from FormatFrames,
    // it would overwrite the folder with the empty string.
    RunClassConstructorCheck(GetClass());
    osk::String* stored = folder;
    // The separators are turned once here, so FormatFrames has to normalise only the file's side
    // of its comparison. Null and empty folders are stored as they come.
    if (folder != nullptr && folder->length > 0)
        stored = osk::NewString(NormaliseFolder(osk::ToUtf8(folder)));
    osk::StoreReference(&s_ProjectFolder, stored);
}

std::string StackTraceUtility::FormatFrames(const std::vector<StackTraceFrame>& frames)
{
    RunClassConstructorCheck(GetClass());
    const std::string projectFolder = osk::ToUtf8(s_ProjectFolder);
    std::string text;
    text.reserve(255);
    for (const StackTraceFrame& frame : frames)
    {
        const osk::Method* method = frame.method;
        if (method == nullptr || method->klass == nullptr)
            continue;
        const osk::Class* klass = method->klass;
        if (klass->namespaze != nullptr && klass->namespaze[0] != '\0')
        {
            text += klass->namespaze;
            text += kNamespaceSeparator;
        }
        text += klass->name;
        text += kMethodSeparator;
        text += method->name;
        text += kParametersOpen;
        for (size_t i = 0; i < method->parameters.size(); ++i)
        {
            if (i > 0)
                text += kParameterSeparator;
            // Writes the class name without its namespace. A parameter type without a class adds
            // empty text but keeps its separator, so the number of parameters can still be read
            // from the line.
            const osk::Type* type = method->parameters[i].type;
            text += type != nullptr && type->klass != nullptr ? type->klass->name : "";
        }
        text += kParametersClose;
        if (frame.file != nullptr && !IsExemptFrame(klass, method))
        {
            text += kLocationOpen;
            std::string_view file = frame.file;
            // Compares a normalised copy but shortens the original, whose remaining separators
            // stay as they were. With the folder "C:/proj/" the file "C:\proj\a\b.cs" is written
            // as "a\b.cs". A file outside the folder keeps its full path.
            if (!projectFolder.empty() && NormaliseFolder(std::string(file)).starts_with(projectFolder))
                file.remove_prefix(projectFolder.size());
            text += file;
            text += kLineSeparator;
            text += std::to_string(frame.line);
            text += kParametersClose;
        }
        text += kNewline;
    }
    return text;
}

osk::String* StackTraceUtility::ExtractStackTrace()
{
    // Has to be open before the stack is captured: the 1 passed to NewStackTrace leaves out one
    // frame, which is this method's own.
    osk::MethodFrameScope frame(s_ExtractStackTraceMethod);
    return ExtractFormattedStackTrace(osk::NewStackTrace(1));
}

osk::String* StackTraceUtility::ExtractFormattedStackTrace(osk::Object* stackTrace)
{
    osk::MethodFrameScope frame(s_ExtractFormattedMethod);
    std::vector<StackTraceFrame> frames;
    // The null check comes with the first use, so the loop below works on a checked object.
    const int32_t count = osk::GetStackTraceFrameCount(NullChecked(stackTrace));
    for (int32_t i = 0; i < count; ++i)
    {
        // Only the method is filled in; file stays null, so FormatFrames writes these entries
        // without a location.
        StackTraceFrame entry;
        entry.method = osk::GetStackTraceFrameMethod(stackTrace, i);
        frames.push_back(entry);
    }
    return osk::NewString(FormatFrames(frames));
}

// Walks from the given exception to its innermost one, putting each deeper trace in front of the
// text so far. For an exception A with message "x" around B with message "y", message becomes "B:
// y" and stackTrace holds B's trace, "Rethrow as A: x", A's trace and then the current stack.
void StackTraceUtility::ExtractStringFromExceptionInternal(osk::Object* exceptionObject, osk::String*& message,
                                                           osk::String*& stackTrace)
{
    osk::MethodFrameScope frame(s_ExtractStringMethod);
    if (exceptionObject == nullptr)
        RaiseArgumentException("ExtractStringFromException called with null exception");
    // Guards the static_cast below, which checks nothing itself.
    if (osk::IsInstance(exceptionObject, osk::Corlib().exception) == nullptr)
        RaiseArgumentException("ExtractStringFromException called with an object that is not an exception");

    std::string trace;
    std::string line;
    const osk::Exception* exception = static_cast<const osk::Exception*>(exceptionObject);
    while (true)
    {
        const std::string ownTrace = osk::ToUtf8(exception->stackTrace);
        trace = trace.empty() ? ownTrace : ownTrace + kNewline + trace;
        line = exception->klass->name;
        const std::string text = osk::ToUtf8(exception->message);
        // A null or blank message leaves the class name alone, without a trailing ": ".
        if (exception->message != nullptr && !IsBlank(text))
            line += kMessageSeparator + text;
        const osk::Object* inner = exception->innerException;
        // Leaves the loop with line describing the innermost exception, which is why message
        // reports the root cause and not the outer wrapper.
        if (inner == nullptr)
            break;
        // The prefix uses the line of the current exception, so it has to be added before
        // exception moves on to the inner one.
        trace = kRethrowPrefix + line + kNewline + trace;
        exception = static_cast<const osk::Exception*>(inner);
    }
    trace += kNewline;
    trace += osk::ToUtf8(ExtractFormattedStackTrace(osk::NewStackTrace(1)));
    // The outputs are written after the whole text is built, so a call that raises one of the
    // argument exceptions above leaves them untouched.
    osk::StoreReference(&message, osk::NewString(line));
    osk::StoreReference(&stackTrace, osk::NewString(trace));
}

OSK_DEFINE_CLASS(StackTraceUtility, kCoreModuleImageName, "TevraEngine")
{
    d.StaticClass();
    d.Field("projectFolder", &s_ProjectFolder, osk::kPrivate);
    d.ClassConstructor(&StackTraceUtilityClassConstructor);
    OSK_METHOD(SetProjectFolder, "folder");
    OSK_METHOD(ExtractStackTrace);
    OSK_METHOD(ExtractFormattedStackTrace, osk::Param("stackTrace", &GetStackTraceClass));
    OSK_METHOD(ExtractStringFromExceptionInternal, "exception", "message", "stackTrace", osk::kOut, osk::kPrivate);
    // The frames these methods open name them.
    for (const osk::Method* method : d.Builder().GetClass()->methods)
    {
        // This search has to follow the OSK_METHOD lines, since it goes through the methods they
        // added. The texts must equal the registered names, or the pointer stays null and the
        // frame scope has no method to name.
        if (std::strcmp(method->name, "ExtractStackTrace") == 0)
            s_ExtractStackTraceMethod = method;
        else if (std::strcmp(method->name, "ExtractStringFromExceptionInternal") == 0)
            s_ExtractStringMethod = method;
        else if (std::strcmp(method->name, "ExtractFormattedStackTrace") == 0)
            s_ExtractFormattedMethod = method;
    }
}
} // namespace TevraEngine
