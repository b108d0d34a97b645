// The stack-trace text of log entries and of script exceptions, as the engine reads it from the
// script side.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/Reflection.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/StackTraceUtility.h"
#include "ScriptApi/CoreModule/TevraException.h"
#include "ScriptApi/Tests/ScriptApiTestHelpers.h"

using TevraEngine::StackTraceFrame;
using TevraEngine::StackTraceUtility;

namespace
{
// Script methods, so that the runtime has frames to show.
std::string s_TraceSeen;

// Checks the text that StackTraceUtility makes from frames and exceptions. StackProbe and
// CallChain are script classes declared here so that the runtime has methods to show; those that
// take a trace leave it in s_TraceSeen, which the test reads after the call. Some tests format
// frames or exceptions put together by hand, others use real frames pushed by osk::Invoke or a
// MethodFrameScope. The project folder is state shared through StackTraceUtility, so the fixture
// sets it again after each test.
struct StackProbe : osk::Object
{
    OSK_CLASS(osk::Object);
    // Never run: a frame made by hand needs just its name and its String parameter.
    static void Log(osk::String*) {}
    // Two parameters, so that the trace shows how their types are joined: "Trace(Int32, Object)".
    static void Trace(int32_t, osk::Object*) { s_TraceSeen = osk::ToUtf8(StackTraceUtility::ExtractStackTrace()); }
};

OSK_DEFINE_CLASS(StackProbe, TevraEngine::kCoreModuleImageName, "Mechs.Tests")
{
    // The parameter names given here do not appear in a trace, which lists the types alone.
    OSK_METHOD(Log, "text");
    OSK_METHOD(Trace, "count", "target");
}

// Script code calling script code directly, as compiled methods do: each method records its own
// frame, so the trace shows the whole chain and not only the method the engine invoked.
struct CallChain : osk::Object
{
    OSK_CLASS(osk::Object);
    static void Outer();
    static void Inner();
};

OSK_DEFINE_CLASS(CallChain, TevraEngine::kCoreModuleImageName, "Mechs.Tests")
{
    OSK_METHOD(Outer);
    OSK_METHOD(Inner);
}

// Searches the methods registered for the class and gives the first with that name, or null. A
// name passed here must therefore match an OSK_METHOD entry above.
const osk::Method* ChainMethod(const char* name)
{
    for (const osk::Method* method : CallChain::GetClass()->methods)
    {
        if (std::string(method->name) == name)
            return method;
    }
    return nullptr;
}

void CallChain::Inner()
{
    // The frame is on the stack for as long as this object lives, so it has to be made before the
    // trace is taken. A plain C++ call records nothing by itself.
    osk::MethodFrameScope frame(ChainMethod("Inner"));
    s_TraceSeen = osk::ToUtf8(StackTraceUtility::ExtractStackTrace());
}

void CallChain::Outer()
{
    // Still alive while Inner() runs, which puts Outer beneath Inner in the trace; on return both
    // frames are gone again.
    osk::MethodFrameScope frame(ChainMethod("Outer"));
    Inner();
}

// The same search over the methods of StackProbe.
const osk::Method* ProbeMethod(const char* name)
{
    for (const osk::Method* method : StackProbe::GetClass()->methods)
    {
        if (std::string(method->name) == name)
            return method;
    }
    return nullptr;
}

// Builds an exception without raising it, so the inner exception and the trace text are filled in
// by hand. A null inner ends the chain, and a null message reaches the constructor as null.
osk::Object* NewException(const char* message, osk::Object* inner, const char* ownTrace)
{
    auto* exception =
        static_cast<TevraEngine::TevraException*>(osk::AllocateObject(TevraEngine::TevraException::GetClass()));
    TevraEngine::TevraException::Ctor(exception, message != nullptr ? osk::NewString(message) : nullptr);
    osk::StoreReference(&exception->innerException, inner);
    osk::StoreReference(&exception->stackTrace, osk::NewString(ownTrace));
    return exception;
}

class StackTraceUtilityTest : public testing::Test
{
protected:
    // A folder set by one test would otherwise go on shortening file paths in the tests after it.
    void TearDown() override { StackTraceUtility::SetProjectFolder(osk::NewString("")); }
};

TEST_F(StackTraceUtilityTest, FramesAreWrittenWithParameterTypesAndFilesRelativeToTheProjectFolder)
{
    // The folder is given with backslashes and the files below with forward slashes; they must
    // match all the same, so that "C:/Mechs/Assets/Pilot.cs" is cut to "Assets/Pilot.cs".
    StackTraceUtility::SetProjectFolder(osk::NewString("C:\\Mechs\\"));
    const osk::Method* log = ProbeMethod("Log");
    const osk::Method* trace = ProbeMethod("Trace");
    // Both methods of StackProbe take parameters, so one without any is borrowed from
    // StackTraceUtility itself.
    const osk::Method* noParameters = nullptr;
    for (const osk::Method* method : StackTraceUtility::GetClass()->methods)
    {
        if (std::string(method->name) == "ExtractStackTrace")
            noParameters = method;
    }
    ASSERT_NE(noParameters, nullptr);
    // One frame for each case: a file inside the project folder, no method, a file outside the
    // folder, and no file.
    const std::vector<StackTraceFrame> frames = {
        {log, "C:/Mechs/Assets/Pilot.cs", 12},
        {nullptr, "ignored.cs", 1},
        {trace, "/elsewhere/Bay.cs", 40},
        {noParameters, nullptr, 0},
    };
    // Four frames give three lines: the one without a method is left out entirely, the file
    // outside the folder keeps its full path, and the frame without a file has no "(at ...)" part.
    EXPECT_EQ(StackTraceUtility::FormatFrames(frames), "Mechs.Tests.StackProbe:Log(String) (at Assets/Pilot.cs:12)\n"
                                                       "Mechs.Tests.StackProbe:Trace(Int32, Object) (at "
                                                       "/elsewhere/Bay.cs:40)\n"
                                                       "TevraEngine.StackTraceUtility:ExtractStackTrace()\n");
}

TEST_F(StackTraceUtilityTest, LoggingClassesAreWrittenWithoutTheirLocation)
{
    const osk::Class* debug = TevraEngine::Debug::GetClass();
    ASSERT_NE(debug, nullptr);
    // Any method of Debug will do, since the rule goes by the class; the file and line are given
    // so that their absence from the text means something.
    const std::vector<StackTraceFrame> frames = {{debug->methods.front(), "Debug.cs", 3}};
    const std::string text = StackTraceUtility::FormatFrames(frames);
    EXPECT_EQ(text.find(" (at "), std::string::npos) << text;
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(text.rfind("TevraEngine.Debug:", 0), 0u) << text;
}

TEST_F(StackTraceUtilityTest, TheTraceOfTheCallerSkipsTheEntryPointItself)
{
    int32_t count = 2;
    // A value such as the Int32 is passed by its address, an object reference as the pointer
    // itself, here null.
    void* args[] = {&count, nullptr};
    osk::Invoke(ProbeMethod("Trace"), nullptr, args, nullptr);
    // The first line must be the method that asked for the trace, with no line for the function
    // that made it.
    EXPECT_EQ(s_TraceSeen.rfind("Mechs.Tests.StackProbe:Trace(Int32, Object)\n", 0), 0u) << s_TraceSeen;
    EXPECT_EQ(s_TraceSeen.find("ExtractStackTrace"), std::string::npos) << s_TraceSeen;
}

TEST_F(StackTraceUtilityTest, ExceptionTextChainsInnerExceptionsInnermostMessageLast)
{
    osk::Object* inner = NewException("coolant leak", nullptr, "B trace");
    // The message is three spaces and counts as blank, so the message handed back is that of the
    // inner exception.
    osk::Object* outer = NewException("   ", inner, "A trace");
    osk::String* message = nullptr;
    osk::String* stackTrace = nullptr;
    // The inner exception's trace is written first, then the line that names the rethrown outer
    // exception, then the outer trace: "B trace", "Rethrow as TevraException", "A trace".
    StackTraceUtility::ExtractStringFromExceptionInternal(outer, message, stackTrace);
    EXPECT_EQ(osk::ToUtf8(message), "TevraException: coolant leak");
    // The blank message of the outer exception leaves its line the class name alone.
    EXPECT_EQ(osk::ToUtf8(stackTrace), "B trace\nRethrow as TevraException\nA trace\n");

    // A null object is refused as a bad argument and not as a null reference.
    const RaisedScriptException raisedNull = CatchScriptException(
        [&] { StackTraceUtility::ExtractStringFromExceptionInternal(nullptr, message, stackTrace); });
    EXPECT_EQ(raisedNull.className, "System.ArgumentException");
    // A string is a valid object but no exception, and is refused with the same class.
    const RaisedScriptException raisedOther = CatchScriptException(
        [&] { StackTraceUtility::ExtractStringFromExceptionInternal(osk::NewString("x"), message, stackTrace); });
    EXPECT_EQ(raisedOther.className, "System.ArgumentException");
}

TEST_F(StackTraceUtilityTest, ScriptToScriptCallsShowInTheTraceOnceEach)
{
    // The engine invokes Outer; Outer calls Inner directly; Inner asks for the trace.
    s_TraceSeen.clear();
    // Outer is entered through osk::Invoke and also opens a frame scope of its own, yet it must be
    // listed once.
    osk::Invoke(ChainMethod("Outer"), nullptr, nullptr, nullptr);
    EXPECT_EQ(s_TraceSeen, "Mechs.Tests.CallChain:Inner()\nMechs.Tests.CallChain:Outer()\n");
    // Called with no invoke at all, the chain is the same.
    s_TraceSeen.clear();
    CallChain::Outer();
    EXPECT_EQ(s_TraceSeen, "Mechs.Tests.CallChain:Inner()\nMechs.Tests.CallChain:Outer()\n");
    // Each frame that was pushed has been popped, so later traces start from an empty stack.
    EXPECT_EQ(osk::GetStackDepth(), 0);
}

TEST_F(StackTraceUtilityTest, FormattingAStackTraceIsAScriptMethod)
{
    const osk::Method* format = nullptr;
    for (const osk::Method* method : StackTraceUtility::GetClass()->methods)
    {
        if (std::string(method->name) == "ExtractFormattedStackTrace")
            format = method;
    }
    ASSERT_NE(format, nullptr);
    // The signature is read from the runtime's method data, which is what a caller that invokes
    // the method by name depends on.
    ASSERT_EQ(format->GetParameterCount(), 1);
    EXPECT_EQ(osk::GetFullName(format->parameters[0].type->klass), "System.Diagnostics.StackTrace");
    EXPECT_TRUE(format->IsStatic());

    osk::Object* trace = nullptr;
    {
        // The scope made later is the inner frame. Both end with the block, before the trace is
        // formatted, so the text must come from the frames captured in the trace object and not
        // from the current stack.
        osk::MethodFrameScope outer(ChainMethod("Outer"));
        osk::MethodFrameScope inner(ChainMethod("Inner"));
        trace = osk::NewStackTrace(0);
    }
    void* args[] = {trace};
    osk::Object* exception = nullptr;
    // Given a place for the exception, Invoke stores it there and does not let it leave the call.
    osk::Object* text = osk::Invoke(format, nullptr, args, &exception);
    ASSERT_EQ(exception, nullptr);
    EXPECT_EQ(osk::ToUtf8(static_cast<osk::String*>(text)),
              "Mechs.Tests.CallChain:Inner()\nMechs.Tests.CallChain:Outer()\n");

    void* noTrace[] = {nullptr};
    // exception is still null from the call above, so what is found in it now was raised by this
    // one.
    osk::Invoke(format, nullptr, noTrace, &exception);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(osk::GetFullName(exception->klass), "System.NullReferenceException");
}
} // namespace
