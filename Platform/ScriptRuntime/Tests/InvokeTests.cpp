/*
 * Tests how native code finds and calls script methods: lookup by name, virtual and interface
 * dispatch, argument checks, delegates, internal calls and monitors. Calls go through method
 * records, take arguments as an array of pointers and give value results back boxed. An exception
 * either lands in the cell the caller supplies or, when there is no cell, arrives as a C++
 * exception, and both paths are checked. Several tests force a collection between building objects
 * and using them, to show that the runtime's own references keep them alive.
 */
#include <gtest/gtest.h>
#include <atomic>
#include <cstring>
#include <string>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/Monitor.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Platform/ScriptRuntime/Tests/RuntimeTestImage.h"

namespace
{
// Searches only the methods the class itself declares, not those of its parents, and returns the
// first exact match or null. That is why asking Shape and Square for "Area" gives two different
// records, which the dispatch test relies on.
const osk::Method* MethodNamed(osk::Class* klass, const char* name)
{
    for (const osk::Method* method : klass->methods)
    {
        if (strcmp(method->name, name) == 0)
            return method;
    }
    return nullptr;
}

int32_t NativeAdd(int32_t a, int32_t b)
{
    return a + b;
}
// The lookup test compares only the addresses of the two Pick functions and never calls them.
int32_t NativePickByName()
{
    return 1;
}
int32_t NativePickBySignature()
{
    return 2;
}
} // namespace

TEST(ScriptInvoke, ClassesAreFoundByImageNamespaceAndName)
{
    osk::Image* image = osk::OpenAssembly(osk::GetRootDomain(), rt::kImageName);
    ASSERT_NE(nullptr, image);
    // The shorter name must lead to the same Image object, not to a second one.
    EXPECT_EQ(image, osk::OpenAssembly(osk::GetRootDomain(), "RuntimeTests"));
    EXPECT_EQ(rt::SquareClass(), osk::FindClass(image, "RT", "Square"));
    EXPECT_EQ(nullptr, osk::FindClass(image, "RT", "Circle"));
    // The namespace is part of the key: the right class name under another namespace finds
    // nothing, and the result is null, not an exception.
    EXPECT_EQ(nullptr, osk::FindClass(image, "Other", "Square"));
    EXPECT_EQ(nullptr, osk::OpenAssembly(osk::GetRootDomain(), "Unknown.dll"));
    EXPECT_EQ(osk::Corlib().string, osk::FindClass(osk::GetCorlibImage(), "System", "String"));
}

TEST(ScriptInvoke, VirtualAndInterfaceCallsReachTheOverride)
{
    rt::Square* square = static_cast<rt::Square*>(osk::AllocateObject(rt::SquareClass()));
    square->side = 3.0f;
    // Starts from the base class's record and resolves it for the object's class, as a virtual
    // call would. The result must be Square's own record.
    const osk::Method* area = osk::GetVirtualMethod(square->klass, MethodNamed(rt::ShapeClass(), "Area"));
    ASSERT_EQ(MethodNamed(rt::SquareClass(), "Area"), area);
    osk::Object* exception = nullptr;
    osk::Object* result = osk::Invoke(area, square, nullptr, &exception);
    ASSERT_EQ(nullptr, exception);
    // The float result, 3 * 3 = 9, comes back boxed, and Unbox gives the address of the value
    // inside the box.
    EXPECT_EQ(9.0f, *static_cast<float*>(osk::Unbox(result)));

    const osk::Method* name = osk::GetVirtualMethod(square->klass, MethodNamed(rt::NamedInterface(), "GetName"));
    ASSERT_NE(nullptr, name);
    EXPECT_EQ("square", osk::ToUtf8(static_cast<osk::String*>(osk::Invoke(name, square, nullptr, &exception))));
    EXPECT_EQ(nullptr, osk::GetVirtualMethod(rt::NodeClass(), MethodNamed(rt::NamedInterface(), "GetName")))
        << "a class that does not implement the interface has no slot for it";
    EXPECT_TRUE(osk::IsSubclassOf(rt::SquareClass(), rt::NamedInterface(), true));
    // The last argument says whether interfaces count. Square implements the interface but does
    // not derive from it, so only the check above succeeds.
    EXPECT_FALSE(osk::IsSubclassOf(rt::SquareClass(), rt::NamedInterface(), false));
    // A successful check returns the object itself, and a failed one null.
    EXPECT_EQ(square, osk::IsInstance(square, rt::ShapeClass()));
    EXPECT_EQ(nullptr, osk::IsInstance(square, rt::NodeClass()));
}

TEST(ScriptInvoke, EscapedExceptionIsCapturedWithItsFrames)
{
    const osk::Method* outer = MethodNamed(rt::ThrowerClass(), "Outer");
    osk::String* message = osk::NewString("went wrong");
    // A reference argument goes into the array as the object pointer itself, with no further
    // indirection.
    void* args[] = {message};
    osk::Object* exception = nullptr;
    // Outer takes no receiver, so null is passed for it. When the method throws, the result is
    // null and the cell holds the exception.
    EXPECT_EQ(nullptr, osk::Invoke(outer, nullptr, args, &exception));
    ASSERT_NE(nullptr, exception);
    EXPECT_EQ(osk::Corlib().invalidOperationException, exception->klass);
    EXPECT_EQ("went wrong", osk::GetExceptionMessage(exception));
    const std::string trace = osk::GetExceptionStackTrace(exception);
    const size_t inner = trace.find("RT.Thrower:Inner (System.String)");
    const size_t outerFrame = trace.find("RT.Thrower:Outer (System.String)");
    EXPECT_NE(std::string::npos, inner) << trace;
    EXPECT_LT(inner, outerFrame) << "innermost frame first: " << trace;
    // A depth other than zero would leave stale frames in later stack traces.
    EXPECT_EQ(0, osk::GetStackDepth()) << "frames are popped when the exception unwinds";

    // Without an exception cell the exception reaches the caller as a C++ exception that keeps
    // the script exception alive through a handle.
    try
    {
        osk::Invoke(outer, nullptr, args, nullptr);
        ADD_FAILURE() << "the exception did not escape";
    }
    catch (const osk::ScriptException& raised)
    {
        osk::Collect();
        EXPECT_EQ("went wrong", osk::GetExceptionMessage(raised.GetException()));
    }
}

TEST(ScriptInvoke, NullReceiverOfAnInstanceMethodRaises)
{
    osk::Object* exception = nullptr;
    // The missing receiver has to surface as a script exception in the cell, before Area can read
    // a field through it.
    osk::Invoke(MethodNamed(rt::SquareClass(), "Area"), nullptr, nullptr, &exception);
    ASSERT_NE(nullptr, exception);
    EXPECT_EQ(osk::Corlib().nullReferenceException, exception->klass);
}

TEST(ScriptInvoke, StaticConstructorRunsOnceBeforeTheFirstCall)
{
    const osk::Method* get = MethodNamed(rt::CounterClass(), "Get");
    osk::Object* exception = nullptr;
    // Three calls against a single constructor run show both that the first call triggers it and
    // that later ones do not repeat it. The value 42 has to be right from the first call on.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(42, *static_cast<int32_t*>(osk::Unbox(osk::Invoke(get, nullptr, nullptr, &exception))));
    EXPECT_EQ(1, rt::GetCounterConstructorRuns());
}

TEST(ScriptInvoke, ConvertingInvokeUnboxesAndChecksTheCount)
{
    rt::Square* square = static_cast<rt::Square*>(osk::AllocateObject(rt::SquareClass()));
    square->side = 2.0f;
    osk::Object* exception = nullptr;
    // Area takes no parameters, so a count of 0 is accepted and gives 2 * 2 = 4.
    osk::Object* result =
        osk::InvokeConvertArgs(MethodNamed(rt::SquareClass(), "Area"), square, nullptr, 0, &exception);
    EXPECT_EQ(4.0f, *static_cast<float*>(osk::Unbox(result)));
    osk::Object* extra[] = {square};
    // One argument for a method without parameters is refused. The exception class shows that the
    // count was rejected, not the argument's type.
    osk::InvokeConvertArgs(MethodNamed(rt::SquareClass(), "Area"), square, extra, 1, &exception);
    ASSERT_NE(nullptr, exception);
    EXPECT_EQ(osk::Corlib().targetParameterCountException, exception->klass);
}

TEST(ScriptInternalCalls, ResolvedByNameAndCachedInTheSlot)
{
    // Registered under the bare name but requested below with a parameter list, so the lookup has
    // to fall back to the part before the parenthesis.
    osk::RegisterInternalCall("RT.Native::Add", &NativeAdd);
    std::atomic<const void*> slot{nullptr};
    auto add = osk::ResolveInternalCallCached<int32_t (*)(int32_t, int32_t)>(
        slot, "RT.Native::Add(System.Int32,System.Int32)");
    EXPECT_EQ(5, add(2, 3));
    // After the first resolution the slot holds the function's address, which lets later calls
    // through it skip the lookup.
    EXPECT_EQ(reinterpret_cast<const void*>(&NativeAdd), slot.load());

    // The full signature wins over the name when both are registered.
    osk::RegisterInternalCall("RT.Native::Pick", &NativePickByName);
    osk::RegisterInternalCall("RT.Native::Pick(System.Int32)", &NativePickBySignature);
    EXPECT_EQ(reinterpret_cast<const void*>(&NativePickBySignature),
              osk::FindInternalCall("RT.Native::Pick(System.Int32)"));
    // No entry matches the System.Single signature, so the one registered by name alone is used.
    EXPECT_EQ(reinterpret_cast<const void*>(&NativePickByName),
              osk::FindInternalCall("RT.Native::Pick(System.Single)"));
}

TEST(ScriptInternalCalls, MissingCallRaisesEveryTimeAndLeavesTheSlotEmpty)
{
    const char* signature = "RT.Native::Missing(System.Int32)";
    std::atomic<const void*> slot{nullptr};
    // The second attempt matters: had the first failure left anything in the slot, the next
    // resolution would take it for a function address instead of raising again.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        try
        {
            osk::ResolveInternalCallCached<void (*)()>(slot, signature);
            ADD_FAILURE() << "resolution of an unregistered call succeeded";
        }
        catch (const osk::ScriptException& raised)
        {
            EXPECT_EQ(osk::Corlib().missingMethodException, raised.GetException()->klass);
            // The message is the full signature as requested, including the parameter list.
            EXPECT_EQ(signature, osk::GetExceptionMessage(raised.GetException()));
        }
        EXPECT_EQ(nullptr, slot.load());
    }
}

TEST(ScriptMonitor, RecursiveEnterAndWrongThreadExit)
{
    // The lock is an ordinary object; a plain Node needs no preparation to serve as one.
    osk::Object* lock = osk::AllocateObject(rt::NodeClass());
    osk::MonitorEnter(lock);
    osk::MonitorEnter(lock);
    EXPECT_TRUE(osk::MonitorIsEnteredByCurrentThread(lock));
    osk::MonitorExit(lock);
    // Two enters need two exits, so after the first exit the thread still owns the lock.
    EXPECT_TRUE(osk::MonitorIsEnteredByCurrentThread(lock));
    osk::MonitorExit(lock);
    EXPECT_FALSE(osk::MonitorIsEnteredByCurrentThread(lock));
    // A third exit has no matching enter. It raises instead of pushing the count below zero.
    EXPECT_THROW(osk::MonitorExit(lock), osk::ScriptException);
    // A timeout of 0 does not wait, so success shows that the lock was really free after the exits
    // above.
    EXPECT_TRUE(osk::MonitorTryEnter(lock, 0));
    // The wait needs the lock to be held. It gives the lock up, times out with false and owns it
    // again, so the exit below is still required.
    EXPECT_FALSE(osk::MonitorWait(lock, 1)) << "nobody pulses";
    EXPECT_TRUE(osk::MonitorIsEnteredByCurrentThread(lock)) << "waiting takes the lock back";
    osk::MonitorExit(lock);
}

TEST(ScriptInvoke, DelegatesCallTheirListInOrder)
{
    // Serves here only as a ready delegate class. The delegates carry Area, which takes no
    // parameters, so they are invoked with null arguments.
    osk::Class* handlerClass = osk::Corlib().unhandledExceptionEventHandler;
    rt::Square* a = static_cast<rt::Square*>(osk::AllocateObject(rt::SquareClass()));
    rt::Square* b = static_cast<rt::Square*>(osk::AllocateObject(rt::SquareClass()));
    a->side = 2.0f;
    b->side = 5.0f;
    const osk::Method* area = MethodNamed(rt::SquareClass(), "Area");
    osk::Delegate* combined =
        osk::CombineDelegates(osk::NewDelegate(handlerClass, a, area), osk::NewDelegate(handlerClass, b, area));
    // The list built by the combination is reachable only through combined, so it must be followed
    // from there.
    osk::Collect();
    osk::Object* exception = nullptr;
    osk::Object* result = osk::InvokeDelegate(combined, nullptr, &exception);
    // Area gives 4 for a and 25 for b. Seeing 25 shows that b was called last.
    EXPECT_EQ(25.0f, *static_cast<float*>(osk::Unbox(result))) << "the last call's result";
    EXPECT_EQ(2u, combined->invocationList->length);
}

TEST(ScriptInvoke, RemovingADelegateTakesTheLastMatchingRunOfTargets)
{
    osk::Class* handlerClass = osk::Corlib().unhandledExceptionEventHandler;
    const osk::Method* area = MethodNamed(rt::SquareClass(), "Area");
    rt::Square* squares[3];
    for (int i = 0; i < 3; ++i)
        squares[i] = static_cast<rt::Square*>(osk::AllocateObject(rt::SquareClass()));
    // Delegates named by letters: a, b and c call Area on squares 0, 1 and 2.
    auto make = [&](const char* letters)
    {
        // Starting from null makes the first step combine null with a delegate, which must give
        // that delegate. make("ab") therefore holds square 0, then square 1, and make of an empty
        // text would be null.
        osk::Delegate* combined = nullptr;
        for (const char* p = letters; *p != 0; ++p)
            combined = osk::CombineDelegates(combined, osk::NewDelegate(handlerClass, squares[*p - 'a'], area));
        return combined;
    };
    // The inverse of make: turns a delegate back into letters by its targets, with null giving an
    // empty text.
    auto letters = [&](osk::Delegate* delegate)
    {
        std::string text;
        if (delegate == nullptr)
            return text;
        // A delegate that stands alone has no invocation list and counts as a list of one, itself.
        const uintptr_t count = delegate->invocationList != nullptr ? delegate->invocationList->length : 1;
        for (uintptr_t i = 0; i < count; ++i)
        {
            const osk::Delegate* entry = delegate->invocationList != nullptr
                                             ? static_cast<osk::Delegate*>(osk::GetArrayElement(
                                                   delegate->invocationList, static_cast<int64_t>(i)))
                                             : delegate;
            for (int s = 0; s < 3; ++s)
            {
                if (entry->target == squares[s])
                    text += static_cast<char>('a' + s);
            }
        }
        return text;
    };
    struct Case
    {
        const char* source;
        const char* removed;
        const char* left;
    };
    // The removed delegates must appear as one unbroken run, and the last such run goes. "aba"
    // minus "a" gives "ab", because the final a is taken. "abc" minus "ac" changes nothing, since
    // b stands between them, and neither does "ab" minus "abc", whose run is longer than the
    // source. Removing everything gives null, shown as an empty text.
    const Case cases[] = {
        {"abc", "b", "ac"}, {"abab", "ab", "ab"}, {"aba", "a", "ab"},  {"ab", "ab", ""},     {"a", "a", ""},
        {"ab", "c", "ab"},  {"abc", "ac", "abc"}, {"ab", "abc", "ab"}, {"abcb", "cb", "ab"}, {"aa", "a", "a"},
    };
    for (const Case& c : cases)
    {
        osk::Delegate* source = make(c.source);
        osk::Delegate* left = osk::RemoveDelegate(source, make(c.removed));
        // Both results are now referenced only from this stack, so a list the collector failed to
        // follow would give wrong letters below.
        osk::Collect();
        EXPECT_EQ(c.left, letters(left)) << c.source << " - " << c.removed;
        // Covers the cases where no run matches; identity is checked, not just equal contents.
        if (std::string(c.left) == c.source)
        {
            EXPECT_EQ(source, left) << "nothing removed gives the source itself";
        }
        // Among the cases only "aa" minus "a" ends with a single delegate.
        if (left != nullptr && std::strlen(c.left) == 1)
        {
            EXPECT_EQ(nullptr, left->invocationList) << "one remaining delegate is returned alone";
        }
    }
    osk::Delegate* single = make("a");
    // Removing null returns the source unchanged, and removing from null gives null.
    EXPECT_EQ(single, osk::RemoveDelegate(single, nullptr));
    EXPECT_EQ(nullptr, osk::RemoveDelegate(nullptr, single));
}

namespace
{
// Written by the handler below and read by the test after the exception has been reported, since
// the handler has no other way to pass results back.
int32_t s_HandlerCalls = 0;
std::string s_HandledMessage;
void RecordUnhandled(osk::Object* sender, osk::Object* exception)
{
    ++s_HandlerCalls;
    s_HandledMessage = osk::GetExceptionMessage(exception);
    (void)sender;
}
} // namespace

TEST(ScriptInvoke, UnhandledExceptionGoesToTheDomainsHandler)
{
    // The handler is a delegate over a static method taking (sender, exception).
    static osk::Method handler;
    // The record is static because the delegate refers to it and may outlive this test's frame
    // until a collection reclaims it.
    handler.name = "OnUnhandled";
    handler.klass = rt::ThrowerClass();
    handler.returnType = osk::ByVal(osk::Corlib().voidClass);
    handler.parameters = {{"sender", osk::ByVal(osk::Corlib().object)}, {"e", osk::ByVal(osk::Corlib().object)}};
    // Marked static to match a delegate created without a target; both arguments reach
    // RecordUnhandled through the invoker.
    handler.flags = osk::kMethodAttributePublic | osk::kMethodAttributeStatic;
    handler.invoker = &osk::StaticInvoker<&RecordUnhandled>::Invoke;
    osk::Domain* domain = osk::GetRootDomain();
    osk::SetUnhandledExceptionHandler(
        domain, osk::NewDelegate(osk::Corlib().unhandledExceptionEventHandler, nullptr, &handler));
    // The delegate was handed straight to the domain and kept in no local variable, so this checks
    // that the domain keeps it alive.
    osk::Collect();
    osk::HandleUnhandledException(osk::CreateInvalidOperationException("nobody caught me"));
    EXPECT_EQ(1, s_HandlerCalls);
    EXPECT_EQ("nobody caught me", s_HandledMessage);
    // The domain is shared by all tests. Clearing the handler stops later unhandled exceptions
    // from being recorded here.
    osk::SetUnhandledExceptionHandler(domain, nullptr);
}

TEST(ScriptInvoke, CompareExchangeOfAReferenceField)
{
    rt::Node* node = static_cast<rt::Node*>(osk::AllocateObject(rt::NodeClass()));
    rt::Node* first = static_cast<rt::Node*>(osk::AllocateObject(rt::NodeClass()));
    rt::Node* second = static_cast<rt::Node*>(osk::AllocateObject(rt::NodeClass()));
    // The exchange works on a plain object reference, so the address of the typed field is
    // converted.
    osk::Object** field = reinterpret_cast<osk::Object**>(&node->next);
    // The result is the value found in the field, not a success flag: null equals the comparand,
    // so first was stored.
    EXPECT_EQ(nullptr, osk::CompareExchangeReference(field, first, nullptr));
    EXPECT_EQ(first, node->next);
    // The field holds first while null was expected, so second is not stored. A caller recognises
    // this by a result that differs from its comparand.
    EXPECT_EQ(first, osk::CompareExchangeReference(field, second, nullptr)) << "comparand differs: unchanged";
    EXPECT_EQ(first, node->next);
}
