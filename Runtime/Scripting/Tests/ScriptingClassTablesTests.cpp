// The tables of script class and method handles (the core table, the Game Center table and the
// module tables): their entries and record layout, the exact lines a build logs for what the
// loaded images lack, rebuilds, and the calls into script methods through them.
#include <gtest/gtest.h>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/GCHandles.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/Logging/VerboseConsole.h"
#include "Runtime/Scripting/AIScriptingClasses.h"
#include "Runtime/Scripting/AnimationScriptingClasses.h"
#include "Runtime/Scripting/AudioScriptingClasses.h"
#include "Runtime/Scripting/CoreScriptMethodCalls.h"
#include "Runtime/Scripting/CoreScriptMethods.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/GameCenterScriptingClasses.h"
#include "Runtime/Scripting/InputLegacyScriptingClasses.h"
#include "Runtime/Scripting/PhysicsScriptingClasses.h"
#include "Runtime/Scripting/TevraAnalyticsScriptingClasses.h"
#include "Runtime/Scripting/TevraWebRequestScriptingClasses.h"
#include "Runtime/Scripting/XRScriptingClasses.h"
#include "Runtime/Scripting/Tests/LoadedManagerFixture.h"
#include "Runtime/Scripting/Tests/ModuleTestImages.h"
#include "Runtime/Scripting/Tests/ScriptExceptionsFatalScope.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"
#include "Runtime/Testing/LogCapture.h"

using namespace managertests;

namespace
{
// The attribute has to agree with the invoker a method is built with: the static script functions
// below go through StaticInvoker with kStatic, while Wrapper_TickRealtimeProbes, which takes the
// object it is called on, goes through InstanceInvoker with kInstance.
constexpr uint16_t kStatic = osk::kMethodAttributePublic | osk::kMethodAttributeStatic;
constexpr uint16_t kInstance = osk::kMethodAttributePublic;

// What the script side of the calls saw and answers.
struct ScriptSide
{
    bool wantsToQuit = true;
    bool raise = false;
    int quitCalls = 0;
    bool focus = false;
    int focusCalls = 0;
    std::string deepLink;
    // The fields that start at -1 tell "never called" apart from a call that passed 0, which is a
    // plausible handle, mode or state.
    int sceneLoadedHandle = -1;
    int sceneLoadedMode = -1;
    int executeTasksCalls = 0;
    bool probesSetChanged = false;
    int32_t bakeTypeAsked = -1;
    bool bakeTypeAnswer = false;
    // When false, the bake-type function leaves the caller's bool alone, so a test can tell an
    // answer of false from no answer at all.
    bool bakeTypeWrites = true;
    int32_t sessionState = -1;
    int64_t sessionId = 0;
    int64_t sessionElapsed = 0;
    bool sessionChanged = false;
    int remoteSettingsUpdated = 0;
};
// The invokers take plain functions as template arguments, so those functions have nowhere to keep
// state but here. CoreCallsTest and ModuleImagesTest put it back to defaults in SetUp; a test on
// another fixture would see what earlier tests left.
ScriptSide s_Script;

// Callers count or record the call first and ask this last, so a call that raises still leaves its
// trace in s_Script.
void RaiseIfAsked()
{
    if (s_Script.raise)
        osk::RaiseInvalidOperationException("script failed");
}

// Body for methods that need only be found by name. It is registered without parameters and with a
// void result, so it suits lookups, not tests that pass arguments or read an answer.
void Nothing() {}
bool Application_WantsToQuit()
{
    ++s_Script.quitCalls;
    RaiseIfAsked();
    return s_Script.wantsToQuit;
}
void Application_FocusChanged(bool focus)
{
    ++s_Script.focusCalls;
    s_Script.focus = focus;
    RaiseIfAsked();
}
void Application_DeepLink(osk::String* url)
{
    // The text is copied out as UTF-8 during the call, so the test does not depend on the script
    // string staying alive after it.
    s_Script.deepLink = osk::ToUtf8(url);
}
void SceneManager_Loaded(int32_t handle, int32_t mode)
{
    s_Script.sceneLoadedHandle = handle;
    s_Script.sceneLoadedMode = mode;
}
void SynchronizationContext_ExecuteTasks()
{
    ++s_Script.executeTasksCalls;
    RaiseIfAsked();
}
// The flag is raised but never lowered here. A caller that passes true therefore gets true back
// even when probesSetChanged is false, which lets the test see whether the incoming value really
// reached the script and returned.
void Wrapper_TickRealtimeProbes(osk::Object*, bool& changed)
{
    if (s_Script.probesSetChanged)
        changed = true;
}
// The result parameter is declared to the runtime as a plain integer, not as a reference: the
// caller passes the address of its bool as a number, and the answer is written through that
// address.
void Features_IsLightmapBakeTypeSupportedByRef(int32_t bakeType, intptr_t result)
{
    s_Script.bakeTypeAsked = bakeType;
    if (s_Script.bakeTypeWrites)
        *reinterpret_cast<bool*>(result) = s_Script.bakeTypeAnswer;
}
std::vector<int32_t> s_SendMouseEventsCalls;
bool s_SendMouseEventsRaises = false;
void SendMouseEvents_Do(int32_t mouseUsed)
{
    // The argument is stored before the raise, so calls that end in an exception are counted as
    // well.
    s_SendMouseEventsCalls.push_back(mouseUsed);
    if (s_SendMouseEventsRaises)
        osk::RaiseInvalidOperationException("script failed");
}
// The answer is a fixed true, which the caller gets back as a boxed bool. The four parameters are
// stored separately so that swapped or narrowed arguments show up in the test.
bool SessionInfo_StateChanged(int32_t state, int64_t id, int64_t elapsed, bool changed)
{
    s_Script.sessionState = state;
    s_Script.sessionId = id;
    s_Script.sessionElapsed = elapsed;
    s_Script.sessionChanged = changed;
    return true;
}
void RemoteSettings_Updated(bool)
{
    ++s_Script.remoteSettingsUpdated;
}

// Returns null both when the outer class is null and when it has no such nested class, so callers
// can pass a lookup result straight in. The name is the inner class's own, as in "AutoScope",
// without the outer part.
osk::Class* FindNested(osk::Class* outer, const char* name)
{
    // Both arms of the conditional have to give the same type, so the loop runs over a temporary
    // vector of class pointers. The range-based for keeps that temporary alive until the loop
    // ends.
    for (osk::Class* inner : outer != nullptr ? outer->nestedClasses : std::vector<osk::Class*>())
    {
        if (strcmp(inner->name, name) == 0)
            return inner;
    }
    return nullptr;
}

// Looks at the class's own method list by name alone: base classes are not searched, and a method
// with other parameters still counts as present. The class must not be null.
bool HasMethod(const osk::Class* klass, const char* name)
{
    for (const osk::Method* method : klass->methods)
    {
        if (strcmp(method->name, name) == 0)
            return true;
    }
    return false;
}

// Adds a method of that name doing nothing to the class unless it has one already.
void AddMissingMethod(osk::Class* klass, const char* name)
{
    // The check keeps methods that already have a real body. The table entry for
    // Internal_ApplicationWantsToQuit, for example, finds the method CompleteCoreModule defined
    // with Application_WantsToQuit and leaves it as it is.
    if (!HasMethod(klass, name))
        osk::ClassBuilder(klass)
            .Method(name, &osk::StaticInvoker<&Nothing>::Invoke, osk::ByVal(osk::Corlib().voidClass), {}, kStatic)
            .Done();
}

// The class of a table entry's name ("Outer/Inner" nested), made empty when the image lacks it.
// Class records keep the name pointers they are given: inner names point into the entry's own
// text, outer names into texts kept for the process.
osk::Class* ClassFor(osk::Image& image, const char* namespaze, const char* path)
{
    // A deque does not move its elements when it grows at the end, so the c_str pointers handed
    // out earlier stay valid. In a vector, growth would relocate the strings, and short ones keep
    // their text inside the string object itself.
    static std::deque<std::string> s_OuterNames;
    // The path is split at its first slash: "ProfilerMarker/AutoScope" gives the outer name
    // "ProfilerMarker" and the inner name "AutoScope". One level of nesting is expected.
    const char* slash = strchr(path, '/');
    const char* outerName = path;
    if (slash != nullptr)
        outerName = s_OuterNames.emplace_back(path, slash).c_str();
    osk::Class* outer = osk::FindClass(&image, namespaze, outerName);
    // The made classes have the size of a bare object because they carry no fields; a table lookup
    // needs just the namespace and the name.
    if (outer == nullptr)
        outer = osk::ClassBuilder(image, namespaze, outerName, sizeof(osk::Object)).Done();
    if (slash == nullptr)
        return outer;
    // An existing nested class is reused, so several table entries with the same path end up on
    // one class record instead of adding a duplicate to the outer class.
    if (osk::Class* inner = FindNested(outer, slash + 1))
        return inner;
    return osk::ClassBuilder(image, namespaze, slash + 1, sizeof(osk::Object)).NestedIn(outer).Done();
}

// The core methods whose script side the tests watch, then every other required entry of the
// core table, so that the test core image lacks only what its base definition leaves out on
// purpose ("DisallowMultipleComponent").
void CompleteCoreModule(osk::Image& image)
{
    // The order inside this function matters. The methods with watched bodies are added first, and
    // the loop over the table then skips names that exist; the other way round, the do-nothing
    // bodies would already hold those names.
    const osk::CorlibClasses& c = osk::Corlib();
    const osk::Type* voidType = osk::ByVal(c.voidClass);
    osk::ClassBuilder(image, "TevraEngine", "Application", sizeof(osk::Object))
        .Method("Internal_ApplicationWantsToQuit", &osk::StaticInvoker<&Application_WantsToQuit>::Invoke,
                osk::ByVal(c.boolean), {}, kStatic)
        .Method("InvokeFocusChanged", &osk::StaticInvoker<&Application_FocusChanged>::Invoke, voidType,
                {{"focus", osk::ByVal(c.boolean)}}, kStatic)
        .Method("InvokeDeepLinkActivated", &osk::StaticInvoker<&Application_DeepLink>::Invoke, voidType,
                {{"url", osk::ByVal(c.string)}}, kStatic)
        .Done();
    osk::ClassBuilder(image, "TevraEngine.SceneManagement", "SceneManager", sizeof(osk::Object))
        .Method("Internal_SceneLoaded", &osk::StaticInvoker<&SceneManager_Loaded>::Invoke, voidType,
                {{"scene", osk::ByVal(c.int32)}, {"mode", osk::ByVal(c.int32)}}, kStatic)
        .Done();
    // This class is looked up and reopened instead of being named to the builder with an image and
    // a size, so it must have been defined by an earlier part of the test image. The late position
    // of this function's registration ensures that.
    osk::ClassBuilder(FindTestClass(kCoreModuleImage, "TevraEngine", "TevraSynchronizationContext"))
        .Method("ExecuteTasks", &osk::StaticInvoker<&SynchronizationContext_ExecuteTasks>::Invoke, voidType, {},
                kStatic)
        .Done();
    // The one instance method among these. Its parameter is a reference to a boolean, matching the
    // bool& of Wrapper_TickRealtimeProbes, so the script writes straight into the caller's
    // variable.
    osk::ClassBuilder(image, "TevraEngine.Experimental.Rendering", "ScriptableRuntimeReflectionSystemWrapper",
                      sizeof(osk::Object))
        .Method("Internal_ScriptableRuntimeReflectionSystemWrapper_TickRealtimeProbes",
                &osk::InstanceInvoker<&Wrapper_TickRealtimeProbes>::Invoke, voidType,
                {{"changed", osk::ByRef(c.boolean)}}, kInstance)
        .Done();
    osk::ClassBuilder(image, "TevraEngine.Rendering", "SupportedRenderingFeatures", sizeof(osk::Object))
        .Method("IsLightmapBakeTypeSupportedByRef",
                &osk::StaticInvoker<&Features_IsLightmapBakeTypeSupportedByRef>::Invoke, voidType,
                {{"bakeType", osk::ByVal(c.int32)}, {"result", osk::ByVal(c.intptr)}}, kStatic)
        .Done();

    // Driving the completion from the table itself means that a required entry added to the table
    // is covered here without a change to this function.
    const ScriptingClassTableDesc& table = GetCoreScriptingClassesTable();
    for (size_t i = 0; i < table.count; ++i)
    {
        const ScriptingClassEntry& entry = table.entries[i];
        // Optional entries are left out on purpose: tests rely on some of them, such as the fields
        // permission and exposedReference1, staying null in the core record.
        if (entry.kind == kOptionalClassEntry || entry.kind == kOptionalMethodEntry ||
            strcmp(entry.className, "DisallowMultipleComponent") == 0)
            continue;
        // A method entry also creates its class when the image has none, so a class that appears
        // in the table only through its methods is covered too.
        osk::Class* klass = ClassFor(image, entry.namespaze, entry.className);
        if (entry.methodName != nullptr)
            AddMissingMethod(klass, entry.methodName);
    }
}
// Last of the test image's parts: it fills in only what the others leave out.
osk::ImageRegistration s_CoreModuleCompletion(kCoreModuleImage, &CompleteCoreModule, 900);

// Both methods of the legacy input table are defined here, which is why the "InputLegacy" case
// further down has two slots and expects no lines at all.
void DefineInputLegacyModule(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    osk::ClassBuilder(image, "TevraEngine", "SendMouseEvents", sizeof(osk::Object))
        .Method("DoSendMouseEvents", &osk::StaticInvoker<&SendMouseEvents_Do>::Invoke, osk::ByVal(c.voidClass),
                {{"mouseUsed", osk::ByVal(c.int32)}}, kStatic)
        .Method("SetMouseMoved", &osk::StaticInvoker<&Nothing>::Invoke, osk::ByVal(c.voidClass), {}, kStatic)
        .Done();
}
osk::ImageRegistration s_InputLegacyModule(kInputLegacyImage, &DefineInputLegacyModule);

// Without "ContinuousEvent"; "RemoteSettingsUpdated" lives in a base class of RemoteSettings.
void DefineAnalyticsModule(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    const osk::Type* voidType = osk::ByVal(c.voidClass);
    // The parameter list must keep the order and the widths of SessionInfo_StateChanged: a 32-bit
    // state, two 64-bit numbers and a bool.
    osk::ClassBuilder(image, "TevraEngine.Analytics", "AnalyticsSessionInfo", sizeof(osk::Object))
        .Method("CallSessionStateChanged", &osk::StaticInvoker<&SessionInfo_StateChanged>::Invoke,
                osk::ByVal(c.boolean),
                {{"state", osk::ByVal(c.int32)},
                 {"id", osk::ByVal(c.int64)},
                 {"elapsed", osk::ByVal(c.int64)},
                 {"changed", osk::ByVal(c.boolean)}},
                kStatic)
        .Done();
    osk::ClassBuilder(image, "TevraEngine.Analytics", "AnalyticsSessionState", sizeof(osk::Object)).Done();
    osk::ClassBuilder(image, "TevraEngine", "RemoteConfigSettings", sizeof(osk::Object))
        .Method("RemoteConfigSettingsUpdated", &osk::StaticInvoker<&Nothing>::Invoke, voidType, {}, kStatic)
        .Done();
    // The helper and its nested "Tag" give the module tables a nested path to resolve;
    // NestedPathsAndBaseClassMethodsAreFound compares the table's field with this very class.
    osk::Class* helper =
        osk::ClassBuilder(image, "TevraEngine", "RemoteConfigSettingsHelper", sizeof(osk::Object)).Done();
    osk::ClassBuilder(image, "TevraEngine", "Tag", sizeof(osk::Object)).NestedIn(helper).Done();
    osk::Class* base = osk::ClassBuilder(image, "TevraEngine", "RemoteSettingsBase", sizeof(osk::Object))
                           .Method("RemoteSettingsUpdated", &osk::StaticInvoker<&RemoteSettings_Updated>::Invoke,
                                   voidType, {{"fromServer", osk::ByVal(c.boolean)}}, kStatic)
                           .Done();
    // RemoteSettings has two methods of its own and inherits the third. The lookup of
    // "RemoteSettingsUpdated" therefore succeeds only if it goes on to the parent class, and the
    // method it finds reports RemoteSettingsBase as its class.
    osk::ClassBuilder(image, "TevraEngine", "RemoteSettings", sizeof(osk::Object))
        .Parent(base)
        .Method("RemoteSettingsBeforeFetchFromServer", &osk::StaticInvoker<&Nothing>::Invoke, voidType, {}, kStatic)
        .Method("RemoteSettingsUpdateCompleted", &osk::StaticInvoker<&Nothing>::Invoke, voidType, {}, kStatic)
        .Done();
}
osk::ImageRegistration s_AnalyticsModule(kAnalyticsImage, &DefineAnalyticsModule);

// The search resumes one character after each hit, so overlapping matches count: "aa" occurs twice
// in "aaa". An empty fragment would match at each position, including the end of the text, so
// callers pass real text.
size_t Occurrences(const std::string& text, const std::string& fragment)
{
    size_t count = 0;
    for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1))
        ++count;
    return count;
}

// A manager on "TevraEngine.dll" alone: no core module, no module assemblies.
class EngineImageOnlyTest : public LoadedManagerTest
{
protected:
    // This takes the place of the base SetUp and does not call it, so it has to start the object
    // model and fill m_Manager itself. The names and types arrays run in parallel, one type for
    // each name. The capture is open while the manager is made, so what is logged about the absent
    // core module stays out of the test output.
    void SetUp() override
    {
        StartObjectModelForTests();
        dynamic_array<core::string> names(kMemTempAlloc);
        dynamic_array<int32_t> types(kMemTempAlloc);
        names.push_back(core::string(kEngineImage));
        types.push_back(2);
        LogCapture quiet;
        m_Manager = MakeManager(names, types);
    }
};

// Turns a field's byte offset into an index of pointer-sized slots. With 8-byte pointers, a field
// 192 bytes into the record is slot 24, the index its table entry must have.
ptrdiff_t SlotOf(const void* record, const void* field)
{
    return (static_cast<const char*>(field) - static_cast<const char*>(record)) / static_cast<ptrdiff_t>(sizeof(void*));
}
} // namespace

// --- The core table ---

TEST(CoreScriptingClassesTable, ListsItsEntriesByKindInRecordOrder)
{
    const ScriptingClassTableDesc& table = GetCoreScriptingClassesTable();
    ASSERT_EQ(363u, table.count);
    // 363 entries of 8 bytes make 2904 bytes, so the record is one pointer for each entry with no
    // padding. Code that treats the record as an array of pointers depends on this.
    EXPECT_EQ(2904u, sizeof(CoreScriptingClasses));
    EXPECT_STREQ("TevraEngine.CoreModule.dll", table.assembly);
    // The kind is used directly as an index, so the four kinds must have the values 0 to 3. The
    // expected counts add up to the whole table: 190 + 89 + 82 + 2 = 363.
    int kinds[4] = {};
    for (size_t i = 0; i < table.count; ++i)
        ++kinds[table.entries[i].kind];
    EXPECT_EQ(190, kinds[kRequiredClassEntry]);
    EXPECT_EQ(89, kinds[kOptionalClassEntry]);
    EXPECT_EQ(82, kinds[kRequiredMethodEntry]);
    EXPECT_EQ(2, kinds[kOptionalMethodEntry]);

    // Sample entries from the first (0) to the last (362). An entry inserted, removed or moved in
    // the table shifts those after it, and the next sample then fails with its index in the
    // message.
    const struct
    {
        size_t index;
        ScriptingClassEntryKind kind;
        const char* namespaze;
        const char* className;
        const char* method;
    } cases[] = {
        {0, kOptionalClassEntry, "Tevra.Collections", "Allocator", nullptr},
        {19, kOptionalClassEntry, "Tevra.Profiling", "ProfilerMarker/AutoScope", nullptr},
        {24, kRequiredMethodEntry, "TevraEngine", "Application", "Internal_ApplicationWantsToQuit"},
        {66, kOptionalMethodEntry, "TevraEngine", "DiagnosticSwitch", "AppendDiagnosticSwitchToList"},
        {71, kOptionalMethodEntry, "TevraEngine", "EnumInfo", "CreateEnumInfoFromNativeEnum"},
        {87, kRequiredClassEntry, "TevraEngine.Experimental.PlayerLoop", "EarlyUpdate", nullptr},
        {119, kRequiredClassEntry, "TevraEngine.Experimental.PlayerLoop", "EarlyUpdate/XRUpdate", nullptr},
        {209, kRequiredClassEntry, "TevraEngine.Experimental.PlayerLoop", "Update/ScriptRunDelayedTasks", nullptr},
        {217, kOptionalClassEntry, "TevraEngine", "ExposedReference`1", nullptr},
        {254, kRequiredClassEntry, "TevraEngine", "Object", nullptr},
        {341, kRequiredMethodEntry, "TevraEngine", "StackTraceUtility", "SetProjectFolder"},
        {362, kOptionalClassEntry, "TevraEngine", "YieldInstruction", nullptr},
    };
    for (const auto& expected : cases)
    {
        const ScriptingClassEntry& entry = table.entries[expected.index];
        EXPECT_EQ(expected.kind, entry.kind) << expected.index;
        EXPECT_STREQ(expected.namespaze, entry.namespaze) << expected.index;
        EXPECT_STREQ(expected.className, entry.className) << expected.index;
        if (expected.method == nullptr)
            EXPECT_EQ(nullptr, entry.methodName) << expected.index;
        else
            EXPECT_STREQ(expected.method, entry.methodName) << expected.index;
    }

    // The named fields sit in their entries' slots.
    const CoreScriptingClasses record = {};
    // The record is used just for the addresses of its fields. If a field and its entry drift
    // apart, a lookup result would be stored under the wrong name, and nothing at compile time
    // would notice.
    EXPECT_EQ(0, SlotOf(&record, &record.allocator));
    EXPECT_EQ(24, SlotOf(&record, &record.applicationInternal_ApplicationWantsToQuit));
    EXPECT_EQ(87, SlotOf(&record, &record.earlyUpdate));
    EXPECT_EQ(254, SlotOf(&record, &record.object));
    EXPECT_EQ(362, SlotOf(&record, &record.yieldInstruction));
}

TEST_F(LoadedManagerTest, TheCoreRecordResolvesNestedClassesAndMethodsOfTheImage)
{
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    osk::Class* marker = FindTestClass(kCoreModuleImage, "Tevra.Profiling", "ProfilerMarker");
    EXPECT_EQ(marker, core.profilerMarker);
    // FindNested gives null for a class it cannot find, and two nulls would compare equal. The
    // separate check for null makes sure that the comparison is between real classes; the same
    // goes for earlyUpdateUpdatePreloading below.
    ASSERT_NE(nullptr, core.profilerMarkerAutoScope);
    EXPECT_EQ(FindNested(marker, "AutoScope"), core.profilerMarkerAutoScope);
    osk::Class* early = FindTestClass(kCoreModuleImage, "TevraEngine.Experimental.PlayerLoop", "EarlyUpdate");
    EXPECT_EQ(early, core.earlyUpdate);
    EXPECT_EQ(FindNested(early, "UpdatePreloading"), core.earlyUpdateUpdatePreloading);
    EXPECT_NE(nullptr, core.earlyUpdateUpdatePreloading);
    EXPECT_STREQ("Internal_ApplicationWantsToQuit",
                 Scripting::GetMethodName(core.applicationInternal_ApplicationWantsToQuit));
    // Optional entries the image lacks stay null.
    EXPECT_EQ(nullptr, core.permission);
    EXPECT_EQ(nullptr, core.exposedReference1);
}

TEST_F(EngineImageOnlyTest, WithoutTheCoreAssemblyEveryRequiredEntryIsReportedOnce)
{
    // The manager may already have built its tables, so the capture opens first and a clear
    // followed by a build then gives the lines of exactly one build.
    LogCapture capture;
    m_Manager->GetCommonClasses().Cleanup();
    m_Manager->GetCommonClasses().Init();
    const std::string text = capture.Text();
    // The two fragments keep the kinds of line apart: a type line has "type [" before the assembly
    // and a method line has "in [". The counts equal the numbers of required class and required
    // method entries in the table.
    EXPECT_EQ(190u, Occurrences(text, "Unable to find type [TevraEngine.CoreModule.dll]")) << text;
    EXPECT_EQ(82u, Occurrences(text, "in [TevraEngine.CoreModule.dll]"));
    // A missing class named by a method entry gives the method line, not the type line.
    EXPECT_TRUE(capture.Contains("Unable to find method Internal_ApplicationWantsToQuit in "
                                 "[TevraEngine.CoreModule.dll]TevraEngine.Application\n"));
    EXPECT_FALSE(capture.Contains("Unable to find type [TevraEngine.CoreModule.dll]TevraEngine.Application\n"));
    // Optional ones are silent.
    EXPECT_FALSE(capture.Contains("Permission"));
    EXPECT_FALSE(capture.Contains("AppendDiagnosticSwitchToList"));
    // The record is complete, with null fields.
    ASSERT_TRUE(HasCoreScriptingClasses());
    // A failed lookup leaves null in its slot and does not prevent the record from being built, so
    // users of a field have to check it for null.
    EXPECT_EQ(nullptr, GetCoreScriptingClasses().object);
    EXPECT_EQ(nullptr, GetCoreScriptingClasses().earlyUpdateXRUpdate);
}

// Every class the core table names is in the core image, as in the engine's script assembly: a
// build of the tables names nothing missing, verbose or not, and fills every entry. A required
// class that a loaded assembly lacks is an error either way.
TEST_F(LoadedManagerTest, OnlyClassesMissingFromTheImageAreReportedAndAlwaysAsErrors)
{
    // A small table of its own in the core assembly, one class entry and one method entry on the
    // same absent class, so that both kinds of line are tested without touching the real table.
    static const ScriptingClassEntry kOthers[] = {
        {kRequiredClassEntry, "TevraEngine", "NoSuchClass", nullptr},
        {kRequiredMethodEntry, "TevraEngine", "NoSuchClass", "Run"},
    };
    const ScriptingClassTableDesc others = {kCoreModuleImage, kOthers, 2};
    for (const bool verbose : {false, true})
    {
        // The setting is process-wide, so it goes back to false as soon as the builds are done and
        // before the checks, and later tests do not inherit it.
        SetVerboseConsole(verbose);
        LogCapture capture;
        m_Manager->GetCommonClasses().Cleanup();
        m_Manager->GetCommonClasses().Init();
        // The record belongs to the caller here: it is allocated for the table, filled, and freed.
        // The test needs just the lines that the filling logs.
        void* record = AllocateScriptingClassTable(others);
        ResolveScriptingClassTable(others, record);
        FreeScriptingClassTable(record);
        SetVerboseConsole(false);
        int otherErrors = 0;
        for (const LogCapture::Print& print : capture.Prints())
        {
            // Lines about anything else are passed over, so this count depends on the two
            // NoSuchClass entries alone: one type line and one method line, both errors.
            if (print.text.find("NoSuchClass") == std::string::npos)
                continue;
            EXPECT_EQ(kConsoleOutputError, print.outputType) << print.text;
            ++otherErrors;
        }
        EXPECT_EQ(2, otherErrors) << capture.Text();
        EXPECT_FALSE(capture.Contains("Experimental.T2D.SpriteBone")) << capture.Text();
        EXPECT_FALSE(capture.Contains("MemoryProfiler")) << capture.Text();
        EXPECT_FALSE(capture.Contains("PlayerConnection")) << capture.Text();
        EXPECT_TRUE(capture.Contains("Unable to find type [TevraEngine.CoreModule.dll]TevraEngine.NoSuchClass\n"));
        EXPECT_TRUE(capture.Contains("Unable to find method Run in [TevraEngine.CoreModule.dll]TevraEngine.NoSuchClass\n"));
        const CoreScriptingClasses& core = GetCoreScriptingClasses();
        EXPECT_NE(nullptr, core.spriteBone);
        EXPECT_NE(nullptr, core.cameraPlayable);
        EXPECT_NE(nullptr, core.memoryProfilerFinalizeSnapshot);
        EXPECT_NE(nullptr, core.playerConnectionMessageCallbackInternal);
    }
}

TEST_F(LoadedManagerTest, EveryRebuildMakesAFreshRecordWithTheSameHandlesAndHoldsNoHandles)
{
    const CoreScriptingClasses* first = &GetCoreScriptingClasses();
    // The record is copied by value because Cleanup discards the original; the pointer first must
    // not be read after that.
    const CoreScriptingClasses copy = *first;
    CommonScriptingClasses& common = m_Manager->GetCommonClasses();
    common.Cleanup();
    common.Init();
    // The baseline is taken after one full cycle, so handles made just once by a first rebuild are
    // not mistaken for a leak. The three cycles that follow must leave the count where it is.
    const uint32_t handlesAfterOneCycle = osk::GetLiveHandleCount();
    for (int cycle = 0; cycle < 3; ++cycle)
    {
        common.Cleanup();
        EXPECT_FALSE(HasCoreScriptingClasses());
        common.Init();
    }
    EXPECT_EQ(handlesAfterOneCycle, osk::GetLiveHandleCount());
    const CoreScriptingClasses& rebuilt = GetCoreScriptingClasses();
    // Comparing raw bytes is sound because the record is made of pointers without padding. Equal
    // bytes mean that each slot found the same class or method again.
    EXPECT_EQ(0, memcmp(&copy, &rebuilt, sizeof(copy)));
    EXPECT_EQ(&rebuilt, &GetCoreScriptingClasses()) << "no rebuild between two reads";
    (void)first;
}

// --- The module and Game Center tables ---

namespace
{
// One row for each table. The table's description and its record are reached through functions,
// because the records have different types and are not available until a manager exists.
struct ModuleTableCase
{
    const char* name;
    const ScriptingClassTableDesc& (*table)();
    const void* (*get)();
    size_t slots;
    size_t typeLines;    // required classes the test images lack
    size_t methodLines;  // required methods the test images lack
    const char* oneLine; // one of those lines, whole; null when none
};

// GoogleTest finds this function through the argument's namespace and uses it to print the
// parameter by name; otherwise a failure would show the struct's raw bytes.
void PrintTo(const ModuleTableCase& test, std::ostream* out)
{
    *out << test.name;
}

// Wraps a typed accessor in a function that returns const void*, so that all tables fit the one
// pointer type of ModuleTableCase::get. The accessor is a template argument, so no object is
// needed to hold it.
template <class Record, const Record& (*Get)()>
const void* RecordOf()
{
    return &Get();
}

class ModuleTables : public ModuleImagesTest, public testing::WithParamInterface<ModuleTableCase>
{
};
} // namespace

TEST_P(ModuleTables, EachBuildReportsExactlyWhatTheLoadedImagesLack)
{
    const ModuleTableCase& test = GetParam();
    const ScriptingClassTableDesc& table = test.table();
    ASSERT_EQ(test.slots, table.count);
    (void)test.get(); // built (and its callbacks registered) before the rebuild
    // Opened after the first read of the table, so the capture holds the lines of the rebuild and
    // not those of the first build.
    LogCapture capture;
    m_Manager->GetCommonClasses().Cleanup();
    m_Manager->GetCommonClasses().Init();
    const std::string text = capture.Text();
    const std::string assembly = std::string("[") + table.assembly + "]";
    EXPECT_EQ(test.typeLines, Occurrences(text, "Unable to find type " + assembly)) << text;
    EXPECT_EQ(test.methodLines, Occurrences(text, " in " + assembly)) << text;
    if (test.oneLine != nullptr)
    {
        EXPECT_EQ(1u, Occurrences(text, std::string(test.oneLine) + "\n")) << text;
    }

    // Every lookup: a found entry is the class or method of that name; a missing one is null.
    const void* record = test.get();
    size_t missingRequired = 0;
    for (size_t i = 0; i < table.count; ++i)
    {
        const ScriptingClassEntry& entry = table.entries[i];
        // Slot i of the record belongs to entry i of the table, which allows all record types to
        // be walked as plain arrays of pointers.
        const void* handle = static_cast<const void* const*>(record)[i];
        const bool required = entry.kind == kRequiredClassEntry || entry.kind == kRequiredMethodEntry;
        // A null slot counts as missing only for required entries; a missing optional entry is
        // accepted silently, just as the build logs nothing for it.
        if (handle == nullptr)
            missingRequired += required ? 1 : 0;
        else if (entry.methodName != nullptr)
            EXPECT_STREQ(entry.methodName, Scripting::GetMethodName(static_cast<ScriptingMethodPtr>(handle)));
        else
        {
            // A nested entry is written "Outer/Inner", while the class handle reports its own name
            // alone, so the part after the last slash is compared.
            const char* slash = strrchr(entry.className, '/');
            EXPECT_STREQ(slash != nullptr ? slash + 1 : entry.className,
                         Scripting::GetClassName(static_cast<ScriptingClassPtr>(const_cast<void*>(handle))));
        }
    }
    // Ties the log to the record: there must be as many null required slots as lines. For
    // "GameCenter" that is 5 + 21 = 26, all of its slots, since the test images have no such
    // module.
    EXPECT_EQ(test.typeLines + test.methodLines, missingRequired);
}

// The three numbers in each row are the slots, the expected type lines and the expected method
// lines, in that order. The lambda at the end names each test after its table, so a failure reads
// ".../Audio" instead of an index; such names must be unique and without spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, ModuleTables,
    testing::Values(
        ModuleTableCase{"GameCenter", &GetGameCenterScriptingClassesTable,
                        &RecordOf<GameCenterScriptingClasses, &GetGameCenterScriptingClasses>, 26, 5, 21,
                        "Unable to find method AchievementCallbackWrapper in "
                        "[TevraEngine.GameCenterModule.dll]TevraEngine.SocialPlatforms.GameCenter.GameCenterPlatform"},
        ModuleTableCase{"Audio", &GetAudioScriptingClassesTable,
                        &RecordOf<AudioScriptingClasses, &GetAudioScriptingClasses>, 9, 3, 5,
                        "Unable to find type [TevraEngine.AudioModule.dll]TevraEngine.Audio.AudioClipPlayable"},
        // The physics test image has "Collision".
        ModuleTableCase{"Physics", &GetPhysicsScriptingClassesTable,
                        &RecordOf<PhysicsScriptingClasses, &GetPhysicsScriptingClasses>, 9, 6, 0,
                        "Unable to find type [TevraEngine.PhysicsModule.dll]TevraEngine.BoxCollider"},
        ModuleTableCase{"TevraWebRequest", &GetTevraWebRequestScriptingClassesTable,
                        &RecordOf<TevraWebRequestScriptingClasses, &GetTevraWebRequestScriptingClasses>, 7, 0, 2,
                        "Unable to find method RedirectTo in "
                        "[TevraEngine.TevraWebRequestModule.dll]TevraEngineInternal.WebRequestUtils"},
        ModuleTableCase{"AI", &GetAIScriptingClassesTable, &RecordOf<AIScriptingClasses, &GetAIScriptingClasses>, 3, 0,
                        1,
                        "Unable to find method Internal_CallOnNavMeshPreUpdate in "
                        "[TevraEngine.AIModule.dll]TevraEngine.AI.NavMesh"},
        ModuleTableCase{"InputLegacy", &GetInputLegacyScriptingClassesTable,
                        &RecordOf<InputLegacyScriptingClasses, &GetInputLegacyScriptingClasses>, 2, 0, 0, nullptr},
        // The analytics test image lacks "ContinuousEvent" only.
        ModuleTableCase{
            "TevraAnalytics", &GetTevraAnalyticsScriptingClassesTable,
            &RecordOf<TevraAnalyticsScriptingClasses, &GetTevraAnalyticsScriptingClasses>, 9, 1, 0,
            "Unable to find type [TevraEngine.TevraAnalyticsModule.dll]TevraEngine.Analytics.ContinuousEvent"},
        ModuleTableCase{"Animation", &GetAnimationScriptingClassesTable,
                        &RecordOf<AnimationScriptingClasses, &GetAnimationScriptingClasses>, 36, 20, 1,
                        "Unable to find method OnInvalidateOverrideController in "
                        "[TevraEngine.AnimationModule.dll]TevraEngine.AnimatorOverrideController"},
        ModuleTableCase{
            "XR", &GetXRScriptingClassesTable, &RecordOf<XRScriptingClasses, &GetXRScriptingClasses>, 80, 7, 25,
            "Unable to find method InvokeTrackingEvent in [TevraEngine.XRModule.dll]TevraEngine.XR.InputTracking"}),
    [](const testing::TestParamInfo<ModuleTableCase>& info) { return std::string(info.param.name); });

TEST_F(ModuleImagesTest, NestedPathsAndBaseClassMethodsAreFound)
{
    const TevraAnalyticsScriptingClasses& analytics = GetTevraAnalyticsScriptingClasses();
    osk::Class* helper = FindTestClass(kAnalyticsImage, "TevraEngine", "RemoteConfigSettingsHelper");
    ASSERT_NE(nullptr, helper);
    EXPECT_EQ(FindNested(helper, "Tag"), analytics.remoteConfigSettingsHelperTag);
    EXPECT_NE(nullptr, analytics.remoteConfigSettingsHelperTag);
    ASSERT_NE(nullptr, analytics.remoteSettingsRemoteSettingsUpdated);
    // The entry names RemoteSettings, but the handle must be the method as declared in the base
    // class, not a copy made for the derived one.
    EXPECT_EQ(FindTestClass(kAnalyticsImage, "TevraEngine", "RemoteSettingsBase"),
              Scripting::GetMethodClass(analytics.remoteSettingsRemoteSettingsUpdated));
    EXPECT_EQ(nullptr, analytics.continuousEvent);
}

TEST_F(ModuleImagesTest, ModuleCallsPassTheirArgumentsInOrderAndReturnTheScriptResult)
{
    // The values are chosen to expose mistakes: 1LL << 40 is lost if the id is cut to 32 bits, -7
    // checks the sign, and no two numbers are equal, so a swap is seen.
    ScriptingObjectPtr result =
        Scripting::TevraEngine::Analytics::AnalyticsSessionInfoProxy::CallSessionStateChanged(3, 1LL << 40, -7, true);
    EXPECT_EQ(3, s_Script.sessionState);
    EXPECT_EQ(1LL << 40, s_Script.sessionId);
    EXPECT_EQ(-7, s_Script.sessionElapsed);
    EXPECT_TRUE(s_Script.sessionChanged);
    ASSERT_NE(nullptr, result);
    // The result is a boxed bool, so it is unboxed to the address of its value and read as one
    // byte. It must not be null before that, hence the ASSERT above.
    EXPECT_EQ(1, *static_cast<const uint8_t*>(Scripting::UnboxObject(result)));

    Scripting::TevraEngine::RemoteSettingsProxy::RemoteSettingsUpdated(true);
    EXPECT_EQ(1, s_Script.remoteSettingsUpdated);
    Scripting::TevraEngine::SendMouseEventsProxy::DoSendMouseEvents(1);
    // Comparing the whole vector checks the argument and that there was a single call. It relies
    // on SetUp having emptied the vector.
    EXPECT_EQ(std::vector<int32_t>{1}, s_SendMouseEventsCalls);
}

TEST_F(ModuleImagesTest, AnExceptionSlotTakesTheExceptionUnloggedWithoutOneItIsLogged)
{
    // Needed for the second call below, where no slot takes the exception: with the fatal setting
    // on, the escaped exception would end the test process. The old setting returns when the test
    // leaves this scope.
    ScriptExceptionsFatalScope notFatal(false);
    SetSendMouseEventsRaises(true);
    {
        LogCapture capture;
        ScriptingExceptionPtr exception = SCRIPTING_NULL;
        // With a slot, the exception is handed to the caller, who then decides what to do with it,
        // so the call itself logs nothing.
        Scripting::TevraEngine::SendMouseEventsProxy::DoSendMouseEvents(1, &exception);
        EXPECT_NE(nullptr, exception);
        EXPECT_FALSE(capture.Contains("script failed")) << capture.Text();
    }
    {
        LogCapture capture;
        // Without a slot, nobody else would learn of the exception, so it must appear in the log,
        // and just once.
        Scripting::TevraEngine::SendMouseEventsProxy::DoSendMouseEvents(1);
        EXPECT_EQ(1u, Occurrences(capture.Text(), "script failed")) << capture.Text();
    }
    SetSendMouseEventsRaises(false);
    EXPECT_EQ(2u, s_SendMouseEventsCalls.size());
}

TEST_F(LoadedManagerTest, CallsWhoseMethodWasNotFoundAreRefusedWithAnError)
{
    // The test images have no XR or legacy input assembly.
    const struct
    {
        void (*call)();
        const char* line;
    } cases[] = {
        {[] { Scripting::TevraEngine::SendMouseEventsProxy::DoSendMouseEvents(1); },
         "Unable to invoke TevraEngine.SendMouseEvents.DoSendMouseEvents"},
        {[] { Scripting::TevraEngine::Internal_SubsystemInstancesProxy::Internal_ClearManagedInstances(); },
         "Unable to invoke TevraEngine.Internal_SubsystemInstances.Internal_ClearManagedInstances"},
        {[] { Scripting::TevraEngine::Internal_SubsystemDescriptorsProxy::Internal_ClearManagedDescriptors(); },
         "Unable to invoke TevraEngine.Internal_SubsystemDescriptors.Internal_ClearManagedDescriptors"},
        {[] { (void)Scripting::TevraEngine::RemoteSettingsProxy::RemoteSettingsBeforeFetchFromServer(); },
         "Unable to invoke TevraEngine.RemoteSettings.RemoteSettingsBeforeFetchFromServer"},
    };
    (void)GetXRScriptingClasses();
    (void)GetInputLegacyScriptingClasses();
    (void)GetTevraAnalyticsScriptingClasses();
    // Each call has a capture of its own, so the count of one refers to that call alone. The
    // tables were read just before the loop, so the refusals are about absent methods and not
    // about tables that do not exist yet.
    for (const auto& test : cases)
    {
        LogCapture capture;
        test.call();
        EXPECT_EQ(1u, Occurrences(capture.Text(), test.line)) << capture.Text();
    }
}

TEST(ScriptingClassTablesWithoutAManager, AccessorsGiveAnEmptyRecordAndReportNothing)
{
    StartObjectModelForTests();
    // The test means nothing if an earlier one left its manager behind, so it stops here in that
    // case.
    ASSERT_EQ(nullptr, GetScriptingManagerPtr());
    LogCapture capture;
    // The accessor returns a reference even without a manager, so a field can be read directly;
    // the fields are null and no lookup is tried or logged.
    EXPECT_EQ(nullptr, GetXRScriptingClasses().internal_SubsystemInstancesInternal_ClearManagedInstances);
    EXPECT_EQ(nullptr, GetGameCenterScriptingClasses().gameCenterPlatform);
    EXPECT_EQ(nullptr, GetCoreScriptingClasses().object);
    EXPECT_EQ("", capture.Text());
}

// --- Calls into core script methods ---

namespace
{
class CoreCallsTest : public LoadedManagerTest
{
protected:
    // The reset comes after the base SetUp, so any script calls made while the manager was created
    // are not counted in the test.
    void SetUp() override
    {
        LoadedManagerTest::SetUp();
        s_Script = ScriptSide();
    }
};
} // namespace

TEST_F(CoreCallsTest, TheQuitQuestionIsTheScriptsAnswerAndFalseWhenItRaises)
{
    ScriptExceptionsFatalScope notFatal(false);
    EXPECT_TRUE(Scripting::TevraEngine::ApplicationProxy::Internal_ApplicationWantsToQuit());
    s_Script.wantsToQuit = false;
    EXPECT_FALSE(Scripting::TevraEngine::ApplicationProxy::Internal_ApplicationWantsToQuit());

    // The answer is set back to true before the raise is switched on, so the false results that
    // follow can come only from the exception.
    s_Script.wantsToQuit = true;
    s_Script.raise = true;
    {
        LogCapture capture;
        EXPECT_FALSE(Scripting::TevraEngine::ApplicationProxy::Internal_ApplicationWantsToQuit());
        EXPECT_EQ(1u, Occurrences(capture.Text(), "script failed")) << capture.Text();
    }
    {
        LogCapture capture;
        ScriptingExceptionPtr exception = SCRIPTING_NULL;
        EXPECT_FALSE(Scripting::TevraEngine::ApplicationProxy::Internal_ApplicationWantsToQuit(&exception));
        EXPECT_NE(nullptr, exception);
        EXPECT_EQ("", capture.Text());
    }
    // Two calls that answered and two that raised. The raising ones count because the counter goes
    // up before the exception.
    EXPECT_EQ(4, s_Script.quitCalls);
}

TEST_F(CoreCallsTest, ArgumentsReachTheScriptAndByReferenceResultsComeBack)
{
    Scripting::TevraEngine::ApplicationProxy::InvokeFocusChanged(true);
    EXPECT_TRUE(s_Script.focus);
    Scripting::TevraEngine::ApplicationProxy::InvokeDeepLinkActivated(core::string("mechs://hangar/7"));
    EXPECT_EQ("mechs://hangar/7", s_Script.deepLink);
    Scripting::TevraEngine::TevraSynchronizationContextProxy::ExecuteTasks();
    EXPECT_EQ(1, s_Script.executeTasksCalls);

    // The by-reference flag: written back as the script left it.
    osk::Object* wrapper = osk::AllocateObject(FindTestClass(kCoreModuleImage, "TevraEngine.Experimental.Rendering",
                                                             "ScriptableRuntimeReflectionSystemWrapper"));
    // Covers the four combinations of what the caller passes in and what the script does. Only
    // false with false ends as false; a wrapper that dropped the incoming value would fail where
    // the script sets nothing and true was passed in.
    for (const bool setByScript : {false, true})
    {
        for (const bool passedIn : {false, true})
        {
            s_Script.probesSetChanged = setByScript;
            bool changed = passedIn;
            Scripting::TevraEngine::Experimental::Rendering::ScriptableRuntimeReflectionSystemWrapperProxy::
                Internal_ScriptableRuntimeReflectionSystemWrapper_TickRealtimeProbes(wrapper, changed);
            EXPECT_EQ(setByScript || passedIn, changed) << setByScript << passedIn;
        }
    }

    // The bake-type answer lands in the caller's bool; one the script does not write keeps its value.
    bool supported = false;
    s_Script.bakeTypeAnswer = true;
    // The variable starts as false and the script answers true, so the write is visible.
    Scripting::TevraEngine::Rendering::SupportedRenderingFeaturesProxy::IsLightmapBakeTypeSupportedByRef(4, &supported);
    EXPECT_EQ(4, s_Script.bakeTypeAsked);
    EXPECT_TRUE(supported);
    s_Script.bakeTypeWrites = false;
    // Starting from true shows that the call does not clear the variable before the script runs.
    bool untouched = true;
    Scripting::TevraEngine::Rendering::SupportedRenderingFeaturesProxy::IsLightmapBakeTypeSupportedByRef(4, &untouched);
    EXPECT_TRUE(untouched);
}

TEST_F(CoreCallsTest, EngineCodeBelowTheHostReachesItsMethodsWhileTheCoreTableExists)
{
    // These free functions return whether there was something to call, not what the script
    // answered. The handle and the mode show that the arguments arrived.
    EXPECT_TRUE(InvokeSceneLoaded(12, 1));
    EXPECT_EQ(12, s_Script.sceneLoadedHandle);
    EXPECT_EQ(1, s_Script.sceneLoadedMode);
    EXPECT_TRUE(InvokeDeepLinkActivated(core::string("mechs://arena")));
    EXPECT_EQ("mechs://arena", s_Script.deepLink);

    // Clearing the tables also takes away what the free functions call through. The false result
    // together with the handle still being 12, not 13, shows that the script was not reached; Init
    // makes the calls work again.
    m_Manager->GetCommonClasses().Cleanup();
    EXPECT_FALSE(InvokeSceneLoaded(13, 0)) << "nothing to call between a clear and the next build";
    EXPECT_EQ(12, s_Script.sceneLoadedHandle);
    m_Manager->GetCommonClasses().Init();
    EXPECT_TRUE(InvokeSceneLoaded(14, 0));
    EXPECT_EQ(14, s_Script.sceneLoadedHandle);
}

TEST_F(EngineImageOnlyTest, CoreCallsWithoutTheirMethodAreRefusedAndReportFalse)
{
    LogCapture capture;
    EXPECT_FALSE(Scripting::TevraEngine::ApplicationProxy::Internal_ApplicationWantsToQuit());
    EXPECT_FALSE(Scripting::TevraEngine::DebugProxy::CallOverridenDebugHandler(SCRIPTING_NULL, SCRIPTING_NULL));
    EXPECT_EQ(nullptr, Scripting::TevraEngine::Experimental::Rendering::BuiltinRuntimeReflectionSystemProxy::
                           Internal_BuiltinRuntimeReflectionSystem_New());
    // Starts as true so that a refused call that reset the flag to false would be noticed.
    bool changed = true;
    Scripting::TevraEngine::Experimental::Rendering::ScriptableRuntimeReflectionSystemWrapperProxy::
        Internal_ScriptableRuntimeReflectionSystemWrapper_TickRealtimeProbes(SCRIPTING_NULL, changed);
    EXPECT_TRUE(changed) << "left as passed in";
    EXPECT_TRUE(InvokeSceneUnloaded(3)) << "the hook is installed; the call itself is refused";
    const std::string text = capture.Text();
    for (const char* method : {"Application.Internal_ApplicationWantsToQuit", "Debug.CallOverridenDebugHandler",
                               "BuiltinRuntimeReflectionSystem.Internal_BuiltinRuntimeReflectionSystem_New",
                               "TickRealtimeProbes", "SceneManager.Internal_SceneUnloaded"})
        EXPECT_EQ(1u, Occurrences(text, method)) << method << "\n" << text;
    // Five calls were made above and each is refused with one line. The total shows that no
    // further refusal was logged beside the five named in the loop.
    EXPECT_EQ(5u, Occurrences(text, "Unable to invoke ")) << text;
}

namespace managertests
{
// Hands out the list itself, not a copy, so tests in other files can clear it as well as read it.
std::vector<int32_t>& GetSendMouseEventsCalls()
{
    return s_SendMouseEventsCalls;
}

void SetSendMouseEventsRaises(bool raises)
{
    // The setting stays until it is changed; ModuleImagesTest::SetUp turns it off for tests on
    // that fixture.
    s_SendMouseEventsRaises = raises;
}
} // namespace managertests

void ModuleImagesTest::SetUp()
{
    StartObjectModelForTests();
    dynamic_array<core::string> names(kMemTempAlloc);
    dynamic_array<int32_t> types(kMemTempAlloc);
    // Fills both lists with the usual test assemblies. The two modules are appended afterwards,
    // name and type together, because the lists must stay equal in length and the manager is made
    // from them.
    GetTestAssemblies(names, types);
    for (const char* module : {kInputLegacyImage, kAnalyticsImage})
    {
        names.push_back(core::string(module));
        types.push_back(4);
    }
    m_Manager = MakeManager(names, types);
    // Cleared after the manager is made, so tests start from defaults even if making it called
    // into script functions.
    s_Script = ScriptSide();
    s_SendMouseEventsCalls.clear();
    s_SendMouseEventsRaises = false;
}

namespace
{
// The probe callback stays registered after its test, so it also runs when later tests clear their
// tables. This flag limits its work to the one destruction under test.
bool s_ProbeDuringClear = false;
bool s_ProbeSawABuiltTable = false;
void ProbeTableDuringClear()
{
    if (!s_ProbeDuringClear)
        return;
    // Runs after the core table's destroy function: a read now must not build it again.
    (void)GetCoreScriptingClasses();
    s_ProbeSawABuiltTable = HasCoreScriptingClasses();
}
} // namespace

TEST_F(ModuleImagesTest, AManagerBeingDestroyedGetsNoTableBuiltAgain)
{
    // The table must exist beforehand; otherwise its absence at the end would prove nothing.
    ASSERT_TRUE(HasCoreScriptingClasses());
    // Registered now, after the core table's own callbacks, so that the probe runs once that table
    // is already gone. There is no build callback, hence the null.
    RegisterScriptingClassesCallbacks(nullptr, &ProbeTableDuringClear);
    s_ProbeDuringClear = true;
    DestroySingleObject(m_Manager);
    // The fixture must not keep a pointer to the manager that was just destroyed.
    m_Manager = nullptr;
    s_ProbeDuringClear = false;
    EXPECT_FALSE(s_ProbeSawABuiltTable);
    EXPECT_FALSE(HasCoreScriptingClasses());
}
