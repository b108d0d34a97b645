// The per-class script caches: the kind of a class, its method array with the signature rules of
// the fixed and the engine messages and their "Script error" entries, sharing through the
// scripting manager's registry, and the execution order from the script or the attribute.
#include <gtest/gtest.h>
#include "Platform/ScriptRuntime/ScriptClass.h"
#include <algorithm>
#include <string>
#include <vector>
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Managed/ScriptAsset.h"
#include "Runtime/Managed/ScriptAssetCache.h"
#include "Runtime/Managed/ScriptBehaviourMessages.h"
#include "Runtime/Managed/ScriptList.h"
#include "Runtime/Managed/Tests/ScriptCacheFixture.h"
#include "Runtime/Profiler/ProfilerManager.h"
#include "Runtime/Scripting/ManagedCodeManager.h"
#include "Runtime/Scripting/Tests/LogEntryRecorder.h"
#include "Runtime/Testing/MarkerEventRecorder.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

using cachetests::TestClass;

namespace
{
constexpr int32_t kScriptErrorMode = 0x804;

// The method of that name declared by the class itself (the first of that name).
ScriptingMethodPtr Own(const char* className, const char* methodName)
{
    // The search stops at the first method of the name, which matters for FirstWins: its two
    // Update methods must give the one the cache is expected to keep.
    Scripting::TempAllocVector<ScriptingMethodPtr> methods;
    Scripting::GetMethods(TestClass(className), methods);
    for (ScriptingMethodPtr method : methods)
    {
        if (std::string(Scripting::GetMethodName(method)) == methodName)
            return method;
    }
    return nullptr;
}

// Turns an engine message into its index in a script class's method array, the same array that the
// kScriptMessage constants index directly. It relies on the message having its number already.
int32_t Entry(const MessageIdentifier& message)
{
    return GetEngineMessageEntry(message.GetMessageID());
}

// Texts are sorted so that the comparison does not depend on the order in which a class's methods
// are examined. The expected list has to be sorted too.
std::vector<std::string> Messages(const std::vector<LogEntryRecorder::Entry>& entries)
{
    std::vector<std::string> texts;
    for (const LogEntryRecorder::Entry& entry : entries)
        texts.push_back(entry.message);
    std::sort(texts.begin(), texts.end());
    return texts;
}

// Counts at file scope because the callback is registered as a plain function and can carry no
// state. The value lasts from test to test, so a test that uses it sets it to 0 first.
int s_CachesCreated = 0;
void CountCreatedCache(ScriptAssetCache*)
{
    ++s_CachesCreated;
}
} // namespace

TEST_F(ScriptCacheTest, EachMessageEntryHoldsTheClassesAcceptableMethod)
{
    // Must come before the table: its rows call Entry while they are built, and those indexes mean
    // nothing unless the messages have been numbered.
    ASSERT_GE(kOnCollisionEnter.GetMessageID(), 0) << "the engine messages are numbered";
    // Each row names a class, an index into its method array and the method expected there. One
    // method can fill two entries, as Plain's Main does for the plain and the coroutine entry,
    // while Plain's Start fills only the coroutine one. Null stands for a method that is absent,
    // static or rejected.
    struct
    {
        const char* className;
        int32_t entry;
        ScriptingMethodPtr expected;
    } cases[] = {
        {"Plain", kScriptMessageUpdate, Own("Plain", "Update")},
        {"Plain", kScriptMessageAwake, Own("Plain", "Awake")},
        // Start returns an enumerator: only the coroutine entry holds it.
        {"Plain", kScriptMessageStart, nullptr},
        {"Plain", kScriptMessageCoroutineStart, Own("Plain", "Start")},
        {"Plain", kScriptMessageMain, Own("Plain", "Main")},
        {"Plain", kScriptMessageCoroutineMain, Own("Plain", "Main")},
        {"Plain", kScriptMessageOnDestroy, Own("Plain", "OnDestroy")},
        {"Plain", kScriptMessageFixedUpdate, nullptr}, // static: ignored
        {"Plain", kScriptMessageLateUpdate, nullptr},
        {"Plain", Entry(kOnCollisionEnter), Own("Plain", "OnCollisionEnter")},
        {"Plain", Entry(kOnApplicationPause), Own("Plain", "OnApplicationPause")},
        {"Plain", Entry(kOnApplicationQuit), nullptr},
        // A derived class's method hides the base's; the base's others stay.
        {"Derived", kScriptMessageUpdate, Own("Derived", "Update")},
        {"Derived", kScriptMessageLateUpdate, Own("Base", "LateUpdate")},
        // Of two methods of one name in one class, the first counts.
        {"FirstWins", kScriptMessageUpdate, Own("FirstWins", "Update")},
        // System.Object parameters receive anything.
        {"ObjectParameters", kScriptMessageOnRenderImage, Own("ObjectParameters", "OnRenderImage")},
        {"ObjectParameters", kScriptMessageOnAudioFilterRead, Own("ObjectParameters", "OnAudioFilterRead")},
        {"ObjectParameters", Entry(kOnCollisionEnter), Own("ObjectParameters", "OnCollisionEnter")},
        // Rejected methods leave their entries empty.
        {"TakesParameter", kScriptMessageUpdate, nullptr},
        {"TakesParameter", kScriptMessageOnDisable, Own("TakesParameter", "OnDisable")},
        {"AwakeCoroutine", kScriptMessageAwake, nullptr},
        {"WrongFilters", kScriptMessageOnRenderImage, nullptr},
        {"WrongFilters", kScriptMessageOnAudioFilterRead, nullptr},
        {"WrongSignatures", Entry(kOnCollisionEnter), nullptr},
        {"WrongSignatures", Entry(kOnApplicationPause), nullptr},
        {"WrongSignatures", Entry(kOnApplicationFocus), nullptr},
        {"WrongSignatures", Entry(kOnBecameVisible), nullptr},
        // Deprecated but examined and kept.
        {"WrongSignatures", Entry(kOnLevelWasLoaded), Own("WrongSignatures", "OnLevelWasLoaded")},
    };
    // In place while the caches are built, since several of the classes in the table log script
    // errors or warnings as their methods are examined.
    LogEntryRecorder quiet;
    for (const auto& test : cases)
    {
        const ScriptAssetCache* cache = Script(test.className).GetScriptCache();
        ASSERT_NE(nullptr, cache) << test.className;
        EXPECT_EQ(kScriptKindBehaviour, cache->GetKind()) << test.className;
        // The array has the same length for every behaviour class, whatever methods the class has,
        // which is why one index works for all of them. The check is an ASSERT because the next
        // line reads the array at that index.
        ASSERT_EQ(static_cast<size_t>(GetScriptMethodArraySize()), cache->GetMethodCount()) << test.className;
        EXPECT_EQ(test.expected, cache->GetMethods()[test.entry]) << test.className << " entry " << test.entry;
    }
    // Without this the FirstWins row could pass by comparing null with null. The parameter count
    // then shows which of the two Update methods comes first: the one that takes no parameters.
    ASSERT_NE(nullptr, Own("FirstWins", "Update"));
    EXPECT_EQ(0, Scripting::GetMethodParameterCount(Own("FirstWins", "Update")));
}

TEST_F(ScriptCacheTest, EachRejectedMethodIsReportedOnceWhenItsClassesCacheIsBuilt)
{
    struct
    {
        const char* className;
        std::vector<std::string> errors;
    } cases[] = {
        {"Plain", {}},
        {"TakesParameter", {"Script error (TakesParameter): Update() can not take parameters."}},
        {"AwakeCoroutine",
         {"Script error (AwakeCoroutine): Awake() can not be a coroutine.",
          "Script error (AwakeCoroutine): OnEnable() can not be a coroutine."}},
        {"WrongFilters",
         {"Script error (WrongFilters): OnRenderImage.\nThe function must have exactly 2 parameters.\nThe function "
          "will "
          "be ignored.",
          "Script error(WrongFilters): OnAudioFilterRead.\nThe function parameters have to be of type: float[] and "
          "int.\nThe function will be ignored."}},
        {"WrongSignatures",
         {"Script error: OnApplicationFocus\nThe message must have 0 or 1 parameters.\nThe message will be ignored.",
          "Script error: OnApplicationPause\nref keyword is not allowed in bool parameter.\nThe message will be "
          "ignored.",
          "Script error: OnBecameVisible\nThe message may not have any parameters.\nThe message will be ignored.",
          "Script error: OnCollisionEnter\nThis message parameter has to be of type: Collision\nThe message will be "
          "ignored."}},
    };
    for (const auto& test : cases)
    {
        // A new recorder for each class, so that one class's errors are not counted again for the
        // next.
        LogEntryRecorder recorder;
        ScriptAsset& first = Script(test.className);
        const ScriptAssetCache* built = first.GetScriptCache();
        first.AwakeFromLoad(kAwakeFromLoadFromFile); // renews, keeping the record
        EXPECT_EQ(built, first.GetScriptCache()) << test.className;
        // Neither the renewal above nor this second script may report anything. AwakeCoroutine,
        // for instance, must end with two errors in all, not four or six.
        ScriptAsset& second = Script(test.className);
        // The table's entries are const here, so the list is copied before it is sorted to match
        // what Messages returns.
        std::vector<std::string> expected = test.errors;
        std::sort(expected.begin(), expected.end());
        const std::vector<LogEntryRecorder::Entry> errors = recorder.WithMode(kScriptErrorMode);
        EXPECT_EQ(expected, Messages(errors)) << test.className;
        // The cache is shared by both scripts, but each error carries the instance ID of the
        // first, since the messages are written while its cache is being built.
        for (const LogEntryRecorder::Entry& error : errors)
            EXPECT_EQ(first.GetInstanceID(), error.instanceID) << "the script whose awake built the cache";
        EXPECT_EQ(first.GetScriptCache(), second.GetScriptCache()) << test.className;
    }
}

TEST_F(ScriptCacheTest, TheDeprecatedLevelMessageWarnsAndIsKept)
{
    LogEntryRecorder recorder;
    ScriptAsset& script = Script("WrongSignatures");
    int warnings = 0;
    for (const LogEntryRecorder::Entry& entry : recorder.Entries())
    {
        // The script's rejected methods are logged under another mode and are skipped, so that
        // only warnings are counted.
        if (entry.mode != 0x200)
            continue;
        ++warnings;
        // A position of 0 means that the entry begins with this text. Whatever follows it in the
        // message is not checked.
        EXPECT_EQ(0u, entry.message.find("OnLevelWasLoaded was found on WrongSignatures\nThis message has been "
                                         "deprecated"))
            << entry.message;
        EXPECT_EQ(script.GetInstanceID(), entry.instanceID);
    }
    EXPECT_EQ(1, warnings);
}

TEST_F(ScriptCacheTest, ASecondScriptOfOneClassSharesTheCacheWithoutABuild)
{
    // The counter keeps its value between tests, so it is cleared before the callback is
    // registered.
    s_CachesCreated = 0;
    GlobalCallbacks::Get().scriptCacheCreated.Register(&CountCreatedCache);
    LogEntryRecorder recorder;
    ScriptAsset& first = Script("TakesParameter", 3);
    const size_t registered = m_Manager->GetScriptCacheCount();
    ScriptAsset& second = Script("TakesParameter", 9);
    // Taken off before the checks, so that the scripts made further down and in later tests are
    // not counted.
    GlobalCallbacks::Get().scriptCacheCreated.Unregister(&CountCreatedCache);

    EXPECT_EQ(1, s_CachesCreated) << "the second lookup hits the registered record";
    EXPECT_EQ(first.GetScriptCache(), second.GetScriptCache());
    EXPECT_EQ(registered, m_Manager->GetScriptCacheCount());
    // The class's one rejected Update is logged when the cache is built. Two scripts therefore
    // give one error, not two.
    EXPECT_EQ(1u, recorder.WithMode(kScriptErrorMode).size());
    // The second script's non-zero order replaces the first's; a zero order leaves it.
    EXPECT_EQ(9, first.GetScriptCache()->GetExecutionOrder());
    Script("TakesParameter", 0);
    // The cache holds a single order for all its scripts, so the first script sees the change too:
    // 3, then 9 from the second script, and still 9 after a third with order 0.
    EXPECT_EQ(9, first.GetScriptCache()->GetExecutionOrder());
}

TEST_F(ScriptCacheTest, TheRegistryForgetsACacheWhenItsLastScriptGoes)
{
    const size_t before = m_Manager->GetScriptCacheCount();
    ScriptAsset& script = Script("Derived");
    ASSERT_NE(nullptr, m_Manager->FindScriptCache(ScriptAssetCache::KeyOf(TestClass("Derived"))));
    // The registry holds a reference of its own, so the count does not reach zero by itself when
    // the last script lets go. With 2 here, destroying the script leaves just the registry's, and
    // the record must then be removed.
    EXPECT_EQ(2, script.GetScriptCache()->references.load()) << "the registry's and the script's";
    DestroySingleObject(&script);
    EXPECT_EQ(nullptr, m_Manager->FindScriptCache(ScriptAssetCache::KeyOf(TestClass("Derived"))));
    // Back at the count taken before the script was made, so the record is gone from the registry
    // and not just unreachable by its key.
    EXPECT_EQ(before, m_Manager->GetScriptCacheCount());
}

TEST_F(ScriptCacheTest, UnusableClassesGetTheirKindAndNoMethods)
{
    struct
    {
        const char* className;
        int32_t kind;
    } cases[] = {
        {"Plain", kScriptKindBehaviour},
        {"Asset", kScriptKindScriptableObject},
        {"AbstractBehaviour", kScriptKindAbstract},
        {"GenericBehaviour`1", kScriptKindGeneric},
        {"NotABehaviour", kScriptKindNotDerived},
        {"NoSuchClass", kScriptKindNoClass},
    };
    LogEntryRecorder recorder;
    for (const auto& test : cases)
    {
        const ScriptAssetCache* cache = Script(test.className).GetScriptCache();
        // Even a script whose class does not exist has a cache. The kind tells why it is unusable,
        // so code that holds a cache must check the kind rather than look for null.
        ASSERT_NE(nullptr, cache) << test.className;
        EXPECT_EQ(test.kind, cache->GetKind()) << test.className;
        // The sign of the kind divides the classes: zero or above comes with a method array, below
        // zero with an empty one. A new kind has to be numbered on the right side of zero.
        EXPECT_EQ(test.kind >= 0, cache->GetMethodCount() > 0) << test.className;
    }
    EXPECT_TRUE(recorder.WithMode(kScriptErrorMode).empty()) << "unusable kinds are reported where instances are made";
}

TEST_F(ScriptCacheTest, TheExecutionOrderComesFromTheScriptElseFromTheClasssAttribute)
{
    // A script order of 0 means unset, so the class's attribute decides: Ordered and OrderedChild
    // give -50, and Plain, with no attribute, gives 0. Any other order is used as it is, negative
    // ones included, such as -3 for Derived.
    struct
    {
        const char* className;
        int32_t scriptOrder;
        int32_t expected;
    } cases[] = {
        {"Plain", 0, 0}, {"Ordered", 0, -50}, {"OrderedChild", 0, -50}, {"TakesParameter", 12, 12}, {"Derived", -3, -3},
    };
    LogEntryRecorder quiet;
    for (const auto& test : cases)
    {
        ScriptAsset& script = Script(test.className, test.scriptOrder);
        EXPECT_EQ(test.expected, script.GetScriptCache()->GetExecutionOrder()) << test.className;
    }
}

TEST_F(ScriptCacheTest, AScriptMadeForAClassNamesItsPathAndIsListed)
{
    // Checked first because front() on an empty list would be undefined behaviour.
    ASSERT_EQ(1u, TestClass("Outer")->nestedClasses.size());
    ScriptingClassPtr inner = TestClass("Outer")->nestedClasses.front();
    ScriptAsset* script = CreateScriptAssetForClass(inner);
    ASSERT_NE(nullptr, script);
    // A nested class is named by its path, outer class first, joined with a slash. The namespace
    // is kept apart and joined with a dot only in the full name, which gives
    // CacheTests.Outer/Inner.
    EXPECT_EQ("Outer/Inner", script->GetScriptClassName());
    EXPECT_EQ("CacheTests", script->GetNameSpace());
    EXPECT_EQ("CacheTests.Outer/Inner", script->GetScriptFullClassName());
    EXPECT_EQ(inner, script->GetClass());
    ASSERT_NE(nullptr, script->GetScriptCache());
    EXPECT_EQ(inner, script->GetScriptCache()->GetClass());
    // The script is found by its class in the scripting manager's list, so making it was enough to
    // enter it there.
    EXPECT_EQ(script, FindScriptForClass(m_Manager->GetScripts(), inner));
    DestroySingleObject(script);
}

TEST_F(ScriptCacheTest, RenewingAScriptAndFillingItsClasssMethodsRunInsideTheirMarkers)
{
    // The test looks these markers up by their exact names, so renaming one in the engine breaks
    // it here. "Script RebuildFromAwake" is checked only for existence and category; the other two
    // are also recorded below.
    for (const char* name : {"ScriptAsset.Renew", "Script RebuildFromAwake", "ScriptAsset.PopulateMethods"})
    {
        const ProfilerMarker* marker = FindStaticMarker(name);
        ASSERT_NE(nullptr, marker) << name;
        EXPECT_EQ(kProfilerCategoryScripts, marker->GetCategory()) << name;
    }
    ProfilerManager* profiler = GetProfilerManager();
    ASSERT_NE(nullptr, profiler);
    // One recorder for each marker, because the recorded events tell only begin from end and not
    // which marker they belong to.
    MarkerEventRecorder renew;
    MarkerEventRecorder populate;
    profiler->AddMarkerCallback(&renew, FindStaticMarker("ScriptAsset.Renew"));
    profiler->AddMarkerCallback(&populate, FindStaticMarker("ScriptAsset.PopulateMethods"));
    LogEntryRecorder recorder;
    Script("TakesParameter", 3);
    Script("TakesParameter", 4);
    // The recorders are locals, so the profiler must let go of them before the function ends. This
    // comes ahead of the checks because a failing ASSERT returns at once and would leave the
    // profiler with dangling pointers.
    profiler->RemoveMarkerCallback(&renew, FindStaticMarker("ScriptAsset.Renew"));
    profiler->RemoveMarkerCallback(&populate, FindStaticMarker("ScriptAsset.PopulateMethods"));

    // Each script renews (a script made for a class renews when it is made and when it wakes),
    // every sample ending where it began.
    ASSERT_GE(renew.events.size(), 4u);
    // Even indexes must be begins and odd ones ends. One Renew sample nested inside another would
    // put a second begin at index 1 and fail, so this checks for nesting as well as for balance.
    ASSERT_EQ(renew.events.size() % 2, 0u);
    for (size_t i = 0; i < renew.events.size(); ++i)
        EXPECT_EQ(i % 2 == 0 ? kProfilerMarkerEventBegin : kProfilerMarkerEventEnd, renew.events[i]) << i;
    const std::vector<uint32_t> once = {kProfilerMarkerEventBegin, kProfilerMarkerEventEnd};
    // Exactly one begin and one end, although two scripts were made. The second script's different
    // order, 4 instead of 3, does not cause the methods to be filled again.
    EXPECT_EQ(once, populate.events) << "the class's methods are filled once, for the first script";
}
