// The class-library handles of the scripting manager, the lookups with their error lines, the
// per-module tables rebuilt with them, the core class record, and the class-proxy registry.
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingManagedProxySupport.h"
#include "Runtime/Scripting/Tests/LoadedManagerFixture.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"
#include "Runtime/Testing/LogCapture.h"

using namespace managertests;

namespace
{
// Takes classes out of an image for the length of a test (other tests of this executable add
// them to the test images), so that their absence can be tested; puts them back at the end.
class HiddenClasses
{
public:
    // Removes only the entries in the image's class list; the class records live on and are
    // remembered. A name that the image does not have is skipped, so the destructor puts back just
    // what was taken out.
    HiddenClasses(const char* imageName, const char* namespaze, std::initializer_list<const char*> names)
        : m_Image(osk::FindImage(imageName))
    {
        for (const char* name : names)
        {
            osk::Class* klass = osk::FindClass(m_Image, namespaze, name);
            if (klass == nullptr)
                continue;
            m_Hidden.push_back(klass);
            m_Image->classes.erase(std::find(m_Image->classes.begin(), m_Image->classes.end(), klass));
        }
    }
    // The classes return at the end of the list, so their position in the image may differ from
    // before.
    ~HiddenClasses()
    {
        for (osk::Class* klass : m_Hidden)
            m_Image->classes.push_back(klass);
    }
    HiddenClasses(const HiddenClasses&) = delete;
    HiddenClasses& operator=(const HiddenClasses&) = delete;

private:
    osk::Image* m_Image;
    std::vector<osk::Class*> m_Hidden;
};

// Every member of the common table, for the all-set and all-null checks.
std::vector<const void*> Members(const CommonScriptingClasses& c)
{
    // The index in this list is the "member" number that a failing check prints. A field added to
    // the table is covered by the all-set and all-null checks only once it is listed here too.
    return {c.coreEngineImage,
            c.enumClass,
            c.iEnumerator,
            c.systemObject,
            c.systemType,
            c.valueType,
            c.attribute,
            c.fixedBufferAttribute,
            c.intPtr,
            c.uInt16,
            c.uInt32,
            c.uInt64,
            c.int16,
            c.int32,
            c.int64,
            c.boolean,
            c.multicastDelegate,
            c.attributeUsageAttribute,
            c.hashtable,
            c.arrayList,
            c.dateTime,
            c.iDictionary,
            c.iList,
            c.sByte,
            c.byteClass,
            c.charClass,
            c.string,
            c.floatSingle,
            c.floatSingleArray,
            c.floatDouble,
            c.iEnumeratorMoveNext,
            c.iEnumeratorGetCurrent,
            c.iDisposableDispose};
}

// These counters outlive a test, and the callbacks may be called by other tests once registered,
// so a test that reads them sets them to zero first.
int s_ModuleTableBuilds = 0;
int s_ModuleTableClears = 0;
void BuildModuleTable()
{
    ++s_ModuleTableBuilds;
}
void ClearModuleTable()
{
    ++s_ModuleTableClears;
}
} // namespace

TEST_F(LoadedManagerTest, EveryCommonClassAndMethodIsFound)
{
    const CommonScriptingClasses& common = *GetCommonScriptingClasses();
    // The manager's table and the one reached through the free function must be the same object,
    // not two equal copies.
    EXPECT_EQ(&m_Manager->GetCommonClasses(), &common);
    const std::vector<const void*> members = Members(common);
    for (size_t i = 0; i < members.size(); ++i)
        EXPECT_NE(nullptr, members[i]) << "member " << i;
    EXPECT_EQ(osk::FindImage(kCoreModuleImage), common.coreEngineImage);
    EXPECT_STREQ("Int32", Scripting::GetClassName(common.int32));
    EXPECT_STREQ("MoveNext", Scripting::GetMethodName(common.iEnumeratorMoveNext));
    // The array class is compared by address with the one built for rank 1, so both ways must lead
    // to the same class record.
    EXPECT_EQ(Scripting::GetArrayClass(common.floatSingle, 1), common.floatSingleArray);
}

TEST_F(LoadedManagerTest, CleanupClearsEveryMemberAndInitRebuildsTheModuleTables)
{
    s_ModuleTableBuilds = s_ModuleTableClears = 0;
    // The same pair is registered twice on purpose: the counts of 1 below would be 2 if the second
    // registration were kept as well.
    RegisterScriptingClassesCallbacks(&BuildModuleTable, &ClearModuleTable);
    RegisterScriptingClassesCallbacks(&BuildModuleTable, &ClearModuleTable); // once is enough
    CommonScriptingClasses& common = m_Manager->GetCommonClasses();
    common.Cleanup();
    EXPECT_EQ(1, s_ModuleTableClears);
    for (const void* member : Members(common))
        EXPECT_EQ(nullptr, member);

    // Init after Cleanup must restore the whole table, so the members are checked again and not
    // just the callback count.
    common.Init();
    EXPECT_EQ(1, s_ModuleTableBuilds);
    for (const void* member : Members(common))
        EXPECT_NE(nullptr, member);
    // A reload of the assemblies clears and builds again.
    m_Manager->AwakeFromLoad(kAwakeFromLoadFromFile);
    // Each count goes from 1 to 2: the reload clears the tables that Init has just built and then
    // builds them anew.
    EXPECT_EQ(2, s_ModuleTableClears);
    EXPECT_EQ(2, s_ModuleTableBuilds);
}

TEST_F(LoadedManagerTest, TheCoreRecordReportsTheRequiredClassesTheImageLeavesOut)
{
    // Ends the fixture's manager early, so that the one made below looks its classes up while two
    // of them are hidden. The test framework calls TearDown again after the body, for the new
    // manager.
    TearDown();
    // Must stand before MakeManager, which does the lookups, and lasts until the end of the body,
    // so the classes are back before the next test.
    const HiddenClasses hidden(kCoreModuleImage, "TevraEngine", {"DisallowMultipleComponent", "DefaultExecutionOrder"});
    LogCapture capture;
    m_Manager = MakeManager();
    const std::string text = capture.Text();
    EXPECT_NE(std::string::npos,
              text.find("Unable to find type [TevraEngine.CoreModule.dll]TevraEngine.DisallowMultipleComponent\n"))
        << text;
    // Module tables that earlier tests built are rebuilt too and report their own assemblies.
    const std::string coreAssembly = "[TevraEngine.CoreModule.dll]";
    // The first and the last occurrence are the same only if there is no second one; the check
    // before has shown that there is at least one.
    EXPECT_EQ(text.find(coreAssembly), text.rfind(coreAssembly)) << "one line, for the one class: " << text;
    EXPECT_EQ(std::string::npos, text.find("DefaultExecutionOrder")) << "optional";

    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    EXPECT_EQ(FindTestClass(kCoreModuleImage, "TevraEngine", "Object"), core.object);
    // Both hidden classes are null in the record, the required one as well as the optional one;
    // they differ only in whether a line is logged.
    EXPECT_EQ(nullptr, core.disallowMultipleComponent);
    EXPECT_EQ(nullptr, core.defaultExecutionOrder);
    // The remaining members are still filled: one missing class does not stop the lookups of the
    // others.
    EXPECT_NE(nullptr, core.scriptBehaviour);
    EXPECT_NE(nullptr, core.tevraException);
    EXPECT_NE(nullptr, core.stackTraceUtilitySetProjectFolder);
    EXPECT_NE(nullptr, core.tevraSynchronizationContextInitializeSynchronizationContext);
    EXPECT_NE(nullptr, core.unhandledExceptionHandlerRegisterUECatcher);
}

TEST_F(LoadedManagerTest, TheCoreRecordIsRebuiltWithTheScriptingClassesAndFreedWithThem)
{
    // The record has to exist at the start, or the check after Cleanup would pass without showing
    // that anything was freed.
    ASSERT_TRUE(HasCoreScriptingClasses());
    m_Manager->GetCommonClasses().Cleanup();
    EXPECT_FALSE(HasCoreScriptingClasses());
    m_Manager->GetCommonClasses().Init();
    EXPECT_TRUE(HasCoreScriptingClasses());
    EXPECT_NE(nullptr, GetCoreScriptingClasses().object);
}

// Uses no manager fixture. The assertion on the manager pointer stops the test if another one left
// a manager behind, since the record would then be filled.
TEST(CoreScriptingClassesTest, WithoutAManagerTheRecordIsEmptyAndNothingIsReported)
{
    StartObjectModelForTests();
    ASSERT_EQ(nullptr, GetScriptingManagerPtr());
    LogCapture capture;
    EXPECT_EQ(nullptr, GetCoreScriptingClasses().object);
    EXPECT_EQ(nullptr, GetCoreScriptingClasses().debugCallOverridenDebugHandler);
    EXPECT_EQ("", capture.Text());
}

// One lookup by name with its expected outcome. The method field selects the kind of lookup and
// the error field the result: null expects a hit and silence, a text expects null and that line in
// the log.
struct NamedLookupCase
{
    const char* name;
    const char* assembly;
    const char* namespaze;
    const char* className;
    const char* method; // null: a class lookup
    const char* error;  // the OrError form's line; null when found
};

// Found by the test framework through the argument's type; without it a failing case would be
// printed as the raw bytes of its pointers.
void PrintTo(const NamedLookupCase& test, std::ostream* out)
{
    *out << test.name;
}

class NamedLookup : public LoadedManagerTest, public testing::WithParamInterface<NamedLookupCase>
{
};

// Runs the same lookup in both forms under one capture. The log is checked to be empty between the
// two, so text found afterwards comes from the reporting form.
TEST_P(NamedLookup, TheOptionalFormIsSilentAndTheOtherReportsExactly)
{
    const NamedLookupCase& test = GetParam();
    LogCapture capture;
    // Classes and methods have unrelated pointer types; the casts give both branches one type, so
    // the same checks serve either kind.
    const void* optional =
        test.method == nullptr
            ? static_cast<const void*>(Scripting::GetOptionalClass(test.assembly, test.namespaze, test.className))
            : static_cast<const void*>(
                  Scripting::GetOptionalMethod(test.assembly, test.namespaze, test.className, test.method));
    EXPECT_EQ("", capture.Text());
    const void* reported =
        test.method == nullptr
            ? static_cast<const void*>(Scripting::GetRequiredClass(test.assembly, test.namespaze, test.className))
            : static_cast<const void*>(
                  Scripting::GetRequiredMethod(test.assembly, test.namespaze, test.className, test.method));
    // Reporting must not change the result: both forms return the same record, or both null.
    EXPECT_EQ(optional, reported);
    if (test.error == nullptr)
    {
        EXPECT_NE(nullptr, optional);
        EXPECT_EQ("", capture.Text());
    }
    else
    {
        EXPECT_EQ(nullptr, optional);
        // The added line break ties the expected text to the end of its line, so a message with
        // something appended would not match.
        EXPECT_TRUE(capture.Contains(std::string(test.error) + "\n")) << capture.Text();
    }
}

// A slash in the class name separates a nested class from its outer one, and either part can be
// the missing one. When a method's class is missing, the line about the method is expected. The
// last argument names each test after its case, so those names must be unique and consist of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, NamedLookup,
    testing::Values(
        NamedLookupCase{"Class", kCoreModuleImage, "TevraEngine", "Transform", nullptr, nullptr},
        NamedLookupCase{"NestedClass", kCoreModuleImage, "Tevra.Profiling", "ProfilerMarker/AutoScope", nullptr,
                        nullptr},
        NamedLookupCase{"MissingNestedClass", kCoreModuleImage, "Tevra.Profiling", "ProfilerMarker/Nope", nullptr,
                        "Unable to find type [TevraEngine.CoreModule.dll]Tevra.Profiling.ProfilerMarker/Nope"},
        NamedLookupCase{"MissingOuterClass", kCoreModuleImage, "Tevra.Profiling", "Nope/AutoScope", nullptr,
                        "Unable to find type [TevraEngine.CoreModule.dll]Tevra.Profiling.Nope/AutoScope"},
        NamedLookupCase{"MissingClass", kEngineImage, "TevraEngine", "Nope", nullptr,
                        "Unable to find type [TevraEngine.dll]TevraEngine.Nope"},
        NamedLookupCase{"Method", kCoreModuleImage, "TevraEngine", "StackTraceUtility", "SetProjectFolder", nullptr},
        NamedLookupCase{"MissingMethod", kCoreModuleImage, "TevraEngine", "StackTraceUtility", "Nope",
                        "Unable to find method Nope in [TevraEngine.CoreModule.dll]TevraEngine.StackTraceUtility"},
        NamedLookupCase{"MethodOfAMissingClass", kCoreModuleImage, "TevraEngine", "Nope", "Run",
                        "Unable to find method Run in [TevraEngine.CoreModule.dll]TevraEngine.Nope"}),
    [](const testing::TestParamInfo<NamedLookupCase>& info) { return std::string(info.param.name); });

// Class-library lookups word their errors differently, with "corlib" in place of an assembly name
// in brackets. The two hits come first, so that the log can be checked to be empty before the
// misses write to it.
TEST_F(LoadedManagerTest, ClassLibraryLookupsReportTheirOwnLines)
{
    LogCapture capture;
    EXPECT_NE(nullptr, Scripting::GetCorlibClassOrError("System", "String"));
    EXPECT_NE(nullptr, Scripting::GetCorlibMethodOrError("System.Collections", "IEnumerator", "MoveNext"));
    EXPECT_EQ("", capture.Text());
    EXPECT_EQ(nullptr, Scripting::GetCorlibClassOrError("System", "Nope"));
    EXPECT_TRUE(capture.Contains("Unable to find corlib type System.Nope\n")) << capture.Text();
    EXPECT_EQ(nullptr, Scripting::GetCorlibMethodOrError("System", "String", "Nope"));
    EXPECT_TRUE(capture.Contains("Unable to find method Nope in corlib System.String\n")) << capture.Text();
}

// --- Class proxies ---

namespace
{
// The log of proxy callbacks in the order they ran: 'i' for an init or 'c' for a cleanup, with the
// proxy's number. Tests clear it before a walk.
std::vector<std::pair<char, int>> s_ProxyCalls;

// The callbacks take no arguments, so the number is a template parameter: each proxy gets a
// function of its own that knows which one it is.
template <int N>
void ProxyInit()
{
    s_ProxyCalls.emplace_back('i', N);
}
template <int N>
void ProxyCleanup()
{
    s_ProxyCalls.emplace_back('c', N);
}

// The fold over the comma operator runs from left to right, so the proxies are registered in the
// order 0, 1, 2 and so on, which the order checks rely on.
template <int... N>
void RegisterProxies(ScriptingManagedProxyList& registry, std::integer_sequence<int, N...>)
{
    // Every seventh proxy has no init, every eleventh no cleanup.
    (RegisterScriptingManagedProxy(&registry, "::Scripting::TestProxy", N % 7 == 3 ? nullptr : &ProxyInit<N>,
                                   N % 11 == 5 ? nullptr : &ProxyCleanup<N>),
     ...);
}

// Builds the log that a full walk should leave, with the proxies that have no callback left out.
// For 200 proxies, modulo 7 with rest 3 skips 3, 10, ... 199, which leaves 171 inits; modulo 11
// with rest 5 skips 5, 16, ... 192, which leaves 182 cleanups. The arguments must match the
// conditions in RegisterProxies.
std::vector<std::pair<char, int>> Expected(char kind, int count, int skipModulo, int skipRest)
{
    std::vector<std::pair<char, int>> calls;
    for (int i = 0; i < count; ++i)
    {
        if (i % skipModulo != skipRest)
            calls.emplace_back(kind, i);
    }
    return calls;
}
} // namespace

TEST(ScriptingManagedProxyListTest, WalksRunInRegistrationOrderPastTheReservedEntriesAndSkipNulls)
{
    constexpr int kCount = 200;
    ScriptingManagedProxyList registry;
    RegisterProxies(registry, std::make_integer_sequence<int, kCount>());
    // A proxy with a null callback still takes an entry, so the count is the full 200.
    ASSERT_EQ(size_t(kCount), registry.GetEntries().size());
    EXPECT_STREQ("::Scripting::TestProxy", registry.GetEntries()[kCount - 1].name);

    // The second pass shows that a walk uses nothing up: after a reset the same inits run again,
    // in the same order.
    for (int pass = 0; pass < 2; ++pass)
    {
        s_ProxyCalls.clear();
        LookupScriptingManagedProxies(&registry);
        EXPECT_EQ(Expected('i', kCount, 7, 3), s_ProxyCalls) << "pass " << pass;
        s_ProxyCalls.clear();
        ResetScriptingManagedProxies(&registry);
        EXPECT_EQ(Expected('c', kCount, 11, 5), s_ProxyCalls) << "pass " << pass;
        EXPECT_EQ(size_t(kCount), registry.GetEntries().size()) << "walks change nothing";
    }
}

// Registering into a null registry must log the proxy's name and go on, and both walks must accept
// null without calling anything.
TEST(ScriptingManagedProxyListTest, ANullRegistryIsRefusedAndWalksNothing)
{
    LogCapture capture;
    RegisterScriptingManagedProxy(nullptr, "::Scripting::Late", &ProxyInit<0>, nullptr);
    EXPECT_TRUE(capture.Contains("::Scripting::Late")) << capture.Text();
    s_ProxyCalls.clear();
    LookupScriptingManagedProxies(nullptr);
    ResetScriptingManagedProxies(nullptr);
    EXPECT_TRUE(s_ProxyCalls.empty());
}

TEST_F(LoadedManagerTest, TheCommonClassesRunTheRegisteredProxiesAfterTheirMembersAndBeforeClearing)
{
    ScriptingManagedProxyList* registry = GetScriptingManagedProxyList();
    ASSERT_NE(nullptr, registry) << "made at start-up";
    // Statics, because a lambda without captures can use them and still serve as a plain function
    // pointer, and because they remain valid if the proxy is called after this test. Both start
    // out false, so a true value also proves that the callback ran.
    static bool s_StringSeenByInit = false;
    static bool s_StringSeenByCleanup = false;
    RegisterScriptingManagedProxy(
        registry, "::Scripting::TevraEngine::StringProxy",
        [] { s_StringSeenByInit = GetCommonScriptingClasses() != nullptr && GetCommonScriptingClasses()->string; },
        [] { s_StringSeenByCleanup = GetCommonScriptingClasses() != nullptr && GetCommonScriptingClasses()->string; });
    // The cleanup callback must still see the string class, so the proxies have to be reset before
    // the table's members are set to null.
    m_Manager->GetCommonClasses().Cleanup();
    EXPECT_TRUE(s_StringSeenByCleanup) << "proxies are cleared first";
    // The reverse order holds here: the init callback finds the string class only if the members
    // are looked up before the proxies are.
    m_Manager->GetCommonClasses().Init();
    EXPECT_TRUE(s_StringSeenByInit) << "proxies are filled last";
}
