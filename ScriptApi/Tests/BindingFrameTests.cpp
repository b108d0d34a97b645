// The frame every compiled method of the engine's script classes follows: internal calls
// resolved by name once and kept, unregistered calls raising every time, null checks, static
// constructor checks, metadata resolved on first entry, and the exceptions script code raises.
#include <gtest/gtest.h>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/TevraException.h"
#include "ScriptApi/Tests/ScriptApiTestHelpers.h"

namespace
{
// These counters show which registered body ran and how often. They live for the whole process, so
// an exact expected count holds only for calls made since the start or since an explicit reset.
int s_FirstCalls = 0;
int s_TypedCalls = 0;
int32_t TypedBody(int32_t value)
{
    ++s_TypedCalls;
    return value + 1;
}
// The first test expects this to still be zero, while the unregistered-call test runs SecondBody
// once after registering it, so the first test has to come before that one.
int s_SecondCalls = 0;
int32_t FirstBody(int32_t value)
{
    ++s_FirstCalls;
    return value + 1;
}
// Adds 2 where FirstBody adds 1, so the result alone identifies the body: an argument of 1 gives 2
// from FirstBody and 3 from here.
int32_t SecondBody(int32_t value)
{
    ++s_SecondCalls;
    return value + 2;
}

TEST(BindingFrame, FirstCallResolvesByTheNameBeforeTheParametersAndLaterCallsUseTheSlot)
{
    // Registered without a parameter list, while the declaration below carries "(System.Int32)".
    // Resolving works only if the lookup drops everything from the parenthesis on.
    osk::RegisterInternalCall("TevraTests.FrameProbe::Step", &FirstBody);
    static TevraEngine::InternalCall<int32_t (*)(int32_t)> s_Step("TevraTests.FrameProbe::Step(System.Int32)");
    EXPECT_FALSE(s_Step.IsResolved());

    // Resolve hands back a function pointer and the second pair of parentheses calls it: 1 + 1 = 2
    // from FirstBody.
    EXPECT_EQ(s_Step.Resolve()(1), 2);
    EXPECT_TRUE(s_Step.IsResolved());

    // Registered anew under the same name: the slot keeps the first body, no lookup is made.
    osk::RegisterInternalCall("TevraTests.FrameProbe::Step", &SecondBody);
    // A fresh lookup would reach SecondBody and give 3. The 2 here, with FirstBody counted twice
    // and SecondBody not at all, shows the kept pointer was used.
    EXPECT_EQ(s_Step.Resolve()(1), 2);
    EXPECT_EQ(s_FirstCalls, 2);
    EXPECT_EQ(s_SecondCalls, 0);
}

TEST(BindingFrame, UnregisteredCallRaisesMissingMethodWithTheSignatureEveryTimeAndCachesNothing)
{
    // Static storage lets the captureless lambda below name this object, and both attempts go
    // through the same slot.
    static TevraEngine::InternalCall<int32_t (*)(int32_t)> s_Missing(
        "TevraTests.FrameProbe::Missing_Injected(TevraEngine.Vector3&,System.Single)");
    // The second pass matters: if the first failure had left anything in the slot, the second
    // Resolve would return instead of raising.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        // Resolve itself raises, before there is a pointer to call.
        const RaisedScriptException raised = CatchScriptException([] { s_Missing.Resolve(); });
        EXPECT_EQ(raised.className, "System.MissingMethodException");
        EXPECT_EQ(raised.message, "TevraTests.FrameProbe::Missing_Injected(TevraEngine.Vector3&,System.Single)");
        EXPECT_FALSE(s_Missing.IsResolved());
    }
    // Registered later, the call works: nothing was cached from the failures.
    osk::RegisterInternalCall("TevraTests.FrameProbe::Missing_Injected", &SecondBody);
    // The object that failed twice now finds a body: 5 + 2 = 7 from SecondBody.
    EXPECT_EQ(s_Missing.Resolve()(5), 7);
}

TEST(BindingFrame, NullReferencesRaiseNullReferenceWithoutMessage)
{
    osk::Object* object = osk::AllocateObject(osk::Corlib().object);
    // NullChecked returns its argument, so it can wrap a pointer inside a larger expression.
    EXPECT_EQ(TevraEngine::NullChecked(object), object);
    const RaisedScriptException raised =
        CatchScriptException([] { TevraEngine::NullChecked(static_cast<osk::Object*>(nullptr)); });
    EXPECT_EQ(raised.className, "System.NullReferenceException");
    // Only this function's local refers to the object, so reading its class after the collection
    // checks that the object was kept alive.
    osk::Collect();
    EXPECT_EQ(object->klass, osk::Corlib().object);
}

int s_ConstructorRuns = 0;

// A class of the test's own image, whose static constructor nothing else runs.
struct WithStatics : osk::Object
{
    OSK_CLASS(osk::Object);
    static void CountingConstructor() { ++s_ConstructorRuns; }
};

// The image name belongs to this test alone, which keeps the engine's own classes from touching
// the constructor count.
OSK_DEFINE_CLASS(WithStatics, "FrameTests.dll", "FrameTests")
{
    d.ClassConstructor(&WithStatics::CountingConstructor);
}

TEST(BindingFrame, StaticConstructorRunsOnceAtTheFirstCheck)
{
    osk::Class* klass = WithStatics::GetClass();
    ASSERT_NE(klass, nullptr);
    // Obtaining the class must not run its static constructor; only the explicit check below may
    // do that.
    EXPECT_EQ(s_ConstructorRuns, 0);
    // Two checks in a row: the first raises the count from 0 to 1, and the second has to leave it
    // there.
    TevraEngine::RunClassConstructorCheck(klass);
    TevraEngine::RunClassConstructorCheck(klass);
    EXPECT_EQ(s_ConstructorRuns, 1);
}

// The usage tables below hold the addresses of these pointers, and initializing the metadata
// writes the resolved class through them.
osk::Class* s_UsedException = nullptr;
osk::Class* s_UsedMissing = nullptr;
const TevraEngine::ClassUsage kGoodUsages[] = {
    {TevraEngine::kCoreModuleImageName, "TevraEngine", "TevraException", &s_UsedException},
};
// Image and namespace match the good table and only the class name differs, so the failure can
// come only from looking up the class.
const TevraEngine::ClassUsage kBadUsages[] = {
    {TevraEngine::kCoreModuleImageName, "TevraEngine", "NoSuchClass", &s_UsedMissing},
};

TEST(BindingFrame, MethodMetadataResolvesOnFirstEntryAndAMissingClassLeavesTheFlagClear)
{
    static TevraEngine::MethodMetadata s_Good(kGoodUsages, 1);
    EXPECT_FALSE(s_Good.IsInitialized());
    // Constructing the metadata resolves nothing. This call fills s_UsedException and sets the
    // flag.
    s_Good.Initialize();
    EXPECT_TRUE(s_Good.IsInitialized());
    EXPECT_EQ(s_UsedException, TevraEngine::TevraException::GetClass());

    static TevraEngine::MethodMetadata s_Bad(kBadUsages, 1);
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        // Because the flag stays clear after a failure, each later entry tries again and raises
        // again, rather than running on with a null class pointer.
        const RaisedScriptException raised = CatchScriptException([] { s_Bad.Initialize(); });
        EXPECT_NE(raised.className, "");
        // The exception's kind is left open, but its message must name the missing class together
        // with its namespace.
        EXPECT_NE(raised.message.find("TevraEngine.NoSuchClass"), std::string::npos) << raised.message;
        EXPECT_FALSE(s_Bad.IsInitialized());
    }
}

TEST(BindingFrame, TevraExceptionCarriesTheMessageAndTheResultCode)
{
    // Caught by hand rather than through CatchScriptException, because the checks need the
    // exception object itself to read its result code.
    try
    {
        TevraEngine::RaiseTevraException("The component is not attached to any game object!");
        FAIL() << "nothing raised";
    }
    catch (const osk::ScriptException& raised)
    {
        osk::Object* exception = raised.GetException();
        // A fatal check, since the cast to TevraException further down is valid only for an object
        // of that class.
        ASSERT_EQ(exception->klass, TevraEngine::TevraException::GetClass());
        EXPECT_EQ(osk::GetFullName(exception->klass), "TevraEngine.TevraException");
        EXPECT_EQ(osk::GetExceptionMessage(exception), "The component is not attached to any game object!");
        // The constant does not fit a signed 32-bit integer, so it is written unsigned and cast.
        // The field holds the same bits, read as -2147467261.
        EXPECT_EQ(static_cast<TevraEngine::TevraException*>(exception)->m_HResult, static_cast<int32_t>(0x80004003u));
        EXPECT_TRUE(osk::IsSubclassOf(exception->klass, osk::Corlib().exception, false));
    }
}

TEST(BindingFrame, ScriptRaisedExceptionsHaveTheirKinds)
{
    const struct
    {
        // A plain function pointer is enough because the lambdas in the table capture nothing and
        // convert to it.
        void (*raise)();
        const char* className;
    } cases[] = {
        {[] { TevraEngine::RaiseArgumentException("bad", "value"); }, "System.ArgumentException"},
        {[] { TevraEngine::RaiseArgumentNullException("value"); }, "System.ArgumentNullException"},
        {[] { TevraEngine::RaiseNullReferenceExceptionWithMessage("routine is null"); },
         "System.NullReferenceException"},
    };
    for (const auto& test : cases)
        EXPECT_EQ(CatchScriptException(test.raise).className, test.className);
    EXPECT_EQ(
        CatchScriptException([] { TevraEngine::RaiseNullReferenceExceptionWithMessage("routine is null"); }).message,
        "routine is null");
}
} // namespace

TEST(BindingFrame, ADeclarationOfAnotherFunctionTypeThanTheBodyIsRefusedBeforeAnyCall)
{
    osk::RegisterInternalCall("TevraTests.FrameProbe::Typed", &TypedBody);
    // The body takes and returns int32_t; a declaration that returns float would call it
    // through a pointer of another type.
    static TevraEngine::InternalCall<float (*)(int32_t)> s_Typed("TevraTests.FrameProbe::Typed(System.Int32)");
    // Reset so that the zero expected after the refusal speaks only for this test.
    s_TypedCalls = 0;
    const RaisedScriptException raised = CatchScriptException([] { s_Typed.Resolve(); });
    EXPECT_EQ(raised.className, "System.MissingMethodException");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The message opens with the signature, followed by the declared type.
    EXPECT_EQ(raised.message.rfind("TevraTests.FrameProbe::Typed(System.Int32) is declared as float (*)(int)", 0), 0u)
        << raised.message;
    EXPECT_NE(raised.message.find("its body is int (*)(int)"), std::string::npos) << raised.message;
    EXPECT_FALSE(s_Typed.IsResolved());
    EXPECT_EQ(s_TypedCalls, 0);

    // Same signature, correct type: the earlier refusal belongs to that one declaration and does
    // not block the name for others. The body then gives 1 + 1 = 2.
    static TevraEngine::InternalCall<int32_t (*)(int32_t)> s_Matching("TevraTests.FrameProbe::Typed(System.Int32)");
    EXPECT_EQ(s_Matching.Resolve()(1), 2);
}

TEST(BindingFrame, EveryDeclarationOfTheEngineClassesHasItsBodysFunctionType)
{
    // Declarations at namespace scope are all in the list; those of the engine's classes name
    // calls that the build registers (a few name bodies of subsystems not built yet).
    int checked = 0;
    for (const TevraEngine::InternalCallDeclaration* declaration = TevraEngine::InternalCallDeclaration::GetFirst();
         declaration != nullptr; declaration = declaration->GetNext())
    {
        const std::string signature = declaration->GetSignature();
        // Names under "TevraTests." match neither prefix, since both end in a dot, so the
        // deliberately mistyped declaration in the test above cannot fail this one.
        if (signature.rfind("TevraEngine.", 0) != 0 && signature.rfind("Tevra.", 0) != 0)
            continue;
        const osk::InternalCallType registered = osk::FindInternalCallType(signature.c_str());
        // Without a registered body there is no type to compare, so the declaration is passed over
        // and not counted.
        if (registered == nullptr)
            continue;
        ++checked;
        // Compares the type descriptions themselves, not their addresses, so two separate
        // descriptions of one type still count as equal.
        EXPECT_TRUE(*registered == *declaration->GetType())
            << signature << " is declared as " << osk::DescribeInternalCallType(declaration->GetType())
            << " but its body is " << osk::DescribeInternalCallType(registered);
    }
    // Guards against an empty pass: if the list were empty or nearly everything were skipped, the
    // loop would report no mismatch at all.
    EXPECT_GT(checked, 100);
}
