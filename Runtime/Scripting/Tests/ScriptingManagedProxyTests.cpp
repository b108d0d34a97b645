// The script class proxies: their rows, their order in the proxy list, their lookups against
// assemblies that lack some classes, and the handles they hold across builds and clears.
#include <gtest/gtest.h>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Runtime/Scripting/ScriptingManagedProxy.h"
#include "Runtime/Scripting/Tests/LoadedManagerFixture.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"
#include "Runtime/Testing/LogCapture.h"

using namespace managertests;

namespace
{
// Left out by IsDefinedForTheseTests, so this file gives it no image and does not add it to a
// manager's assembly names. Its two proxies show what a lookup does when the whole assembly is
// absent.
constexpr const char* kAndroidJNIModule = "TevraEngine.AndroidJNIModule.dll";
constexpr const char* kProxyTestImage = "ProxyTests.dll";

// The assemblies that the module tests load besides the manager test images: every module
// assembly that a proxy names except the Android JNI one (absent) and the physics one (a shared
// test image of its own).
bool IsDefinedForTheseTests(const char* assembly)
{
    // strcmp gives 0 on equality, so the result is true when the name differs from all three. The
    // core assembly is excluded as well because ProxyImages registers it apart, with
    // DefineCoreModulePart instead of DefineProxyClasses.
    return strcmp(assembly, kAndroidJNIModule) != 0 && strcmp(assembly, kPhysicsModuleImage) != 0 &&
           strcmp(assembly, kCoreModuleImage) != 0;
}

// Instance layout shared by the classes that DefineProxyClasses and DefineProxyTestImage build.
// The tests compare resolved record offsets with the offsets of these members, so a renamed or
// moved member must stay in step with the Field calls that name it.
struct ProxyFieldsObject : osk::Object
{
    void* m_Text;
    void* m_Image;
    void* m_Tooltip;
};
OSK_SCRIPT_CLASS(ProxyFieldsObject);

// The images that DefineProxyClasses filled.
std::set<std::string>& OwnedImages()
{
    // A function-local static is built on the first call, so the set exists whichever image
    // definer runs first, even during static initialization.
    static std::set<std::string> s_Owned;
    return s_Owned;
}

// Every class of the image's proxies, as a top-level class: a nested one with an empty namespace
// and its inner name, which is how the proxies ask for it. An image that other tests define
// (an earlier part has classes) is theirs, with the classes they leave out on purpose.
void DefineProxyClasses(osk::Image& image)
{
    // Returning before the insert below matters: the image stays out of OwnedImages, and the
    // module test then does not expect each of its proxies to resolve.
    if (!image.classes.empty())
        return;
    OwnedImages().insert(image.name);
    for (const ScriptingManagedProxyUnit* unit : GetScriptingManagedProxyUnits())
    {
        for (const ScriptingManagedProxyInfo& info : unit->proxies)
        {
            // image.name is a std::string, so this compares text, not pointers. One definer serves
            // many assemblies and picks its own rows by this test.
            if (image.name != info.assembly)
                continue;
            const auto [namespaze, name] = GetScriptingManagedProxyLookupName(info);
            // Two rows can ask for the same pair, since nested classes lose their outer name:
            // Outer/Tag and Other/Tag would both look up an empty namespace and "Tag". The first
            // row defines the class and later ones reuse it, with whatever fields the first one
            // gave it.
            if (osk::FindClass(&image, namespaze, name) != nullptr)
                continue;
            osk::ClassBuilder builder(image, namespaze, name, sizeof(ProxyFieldsObject));
            // A class whose proxy has field records gets all three fields, whichever ones the
            // records name. A record in such an image that names some other field would log an
            // error and fail the empty-log check of the module test; its field would have to be
            // added here.
            if (info.fields != nullptr)
            {
                const osk::Type* object = osk::ByVal(osk::Corlib().object);
                builder.Field("m_Text", object, osk::OffsetOf(&ProxyFieldsObject::m_Text))
                    .Field("m_Image", object, osk::OffsetOf(&ProxyFieldsObject::m_Image))
                    .Field("m_Tooltip", object, osk::OffsetOf(&ProxyFieldsObject::m_Tooltip));
            }
            builder.Done();
        }
    }
}

// A class with one of two fields, for the field records' failure.
void DefineProxyTestImage(osk::Image& image)
{
    // m_Tooltip is left out on purpose. The failure test asks for m_Text and m_Tooltip and needs
    // the first to resolve and the second to be missing from the same class.
    osk::ClassBuilder(image, "Proxies", "Holder", sizeof(ProxyFieldsObject))
        .Field("m_Text", osk::ByVal(osk::Corlib().object), osk::OffsetOf(&ProxyFieldsObject::m_Text))
        .Done();
}

// A top-level class of the core assembly with an empty namespace and the inner name of a nested
// proxy class: what the nested proxy finds.
void DefineCoreModulePart(osk::Image& image)
{
    osk::ClassBuilder(image, "", "UpdatePreloading", sizeof(osk::Object)).Done();
}

// Registers the images from its constructor, so that a single static object is enough to have them
// known before the first test runs.
struct ProxyImages
{
    // Runs during static initialization, so GetScriptingManagedProxyUnits must already return
    // complete rows at that time, whatever the order in which other source files initialize their
    // statics.
    ProxyImages()
    {
        std::set<std::string> seen;
        for (const ScriptingManagedProxyUnit* unit : GetScriptingManagedProxyUnits())
        {
            for (const ScriptingManagedProxyInfo& info : unit->proxies)
            {
                // Many rows name the same assembly. insert().second is true for the first of them
                // only, which gives one registration per assembly; the && skips the insert for
                // excluded names. The ImageRegistration object is a temporary that ends with the
                // statement, so what it registers has to outlast it.
                if (IsDefinedForTheseTests(info.assembly) && seen.insert(info.assembly).second)
                    osk::ImageRegistration(info.assembly, &DefineProxyClasses, 500);
            }
        }
        osk::ImageRegistration(kProxyTestImage, &DefineProxyTestImage);
        osk::ImageRegistration(kCoreModuleImage, &DefineCoreModulePart, 500);
    }
};
// Nothing reads this object; it exists for its constructor's effect. Removing it would leave the
// module images undefined.
ProxyImages s_ProxyImages;

// Joins a proxy's constant row to its changing state. Both pointers lead into the unit's own
// storage and own nothing; the state is shared by the whole process, so a ProxyRef taken before a
// Cleanup shows the emptied state after it.
struct ProxyRef
{
    const ScriptingManagedProxyInfo* info;
    ScriptingManagedProxyState* state;
};

// Returns the proxies in unit order, then in row order. The registration test compares the proxy
// list with this order entry by entry, so it must not be sorted or filtered here.
std::vector<ProxyRef> AllProxies()
{
    std::vector<ProxyRef> proxies;
    for (const ScriptingManagedProxyUnit* unit : GetScriptingManagedProxyUnits())
    {
        // proxies and states are parallel: index i of one belongs to index i of the other, so
        // states must be at least as long as proxies.
        for (size_t i = 0; i < unit->proxies.size(); ++i)
            proxies.push_back({&unit->proxies[i], &unit->states[i]});
    }
    return proxies;
}

// Searches the rows by their full name text. An unknown name adds a non-fatal failure and yields
// an empty row and state instead of null pointers, so the caller can still read info and state and
// the test goes on to report the name.
ProxyRef FindProxy(const char* nameText)
{
    for (const ProxyRef& proxy : AllProxies())
    {
        if (strcmp(proxy.info->nameText, nameText) == 0)
            return proxy;
    }
    ADD_FAILURE() << "no proxy " << nameText;
    // Static because the returned ProxyRef holds their addresses after the function has returned.
    static ScriptingManagedProxyState s_None;
    static const ScriptingManagedProxyInfo s_NoInfo = {"", "", "", "", 0};
    return {&s_NoInfo, &s_None};
}

// The name text rule: "::Scripting::", the namespace with "::" for ".", "::", the class with
// "::" joining nested names and "_N" for a generic arity suffix, "Proxy".
std::string NameTextOf(const std::string& namespaze, const std::string& className)
{
    // Builds the expected text character by character. Namespace "Tevra.Profiling" with class
    // "ProfilerMarker/AutoScope" gives
    // "::Scripting::Tevra::Profiling::ProfilerMarker::AutoScopeProxy". For "TevraEvent`1" the
    // backtick turns into "_" and the digit is copied, which ends the text in "TevraEvent_1Proxy".
    std::string text = "::Scripting::";
    for (char c : namespaze)
        text += c == '.' ? std::string("::") : std::string(1, c);
    text += "::";
    for (char c : className)
        text += c == '/' ? std::string("::") : c == '`' ? std::string("_") : std::string(1, c);
    return text + "Proxy";
}

// Counts from the live state, so the result holds just until the next lookup or clear. The handle
// test takes it between Init and Cleanup.
size_t ResolvedCount()
{
    size_t resolved = 0;
    for (const ProxyRef& proxy : AllProxies())
        resolved += proxy.state->s_Class != nullptr ? 1 : 0;
    return resolved;
}

// The empty state has three parts: no class, a handle of -1 with kind none, and field records back
// at offset -1 with a null field. A reset that forgot one of them would leave a pointer or an
// offset from the earlier build. The checks are EXPECTs, so one run reports each proxy that fails.
void ExpectAllEmpty()
{
    for (const ProxyRef& proxy : AllProxies())
    {
        SCOPED_TRACE(proxy.info->nameText);
        EXPECT_EQ(nullptr, proxy.state->s_Class);
        EXPECT_EQ(-1, proxy.state->s_ArrayHandle.GetHandle());
        EXPECT_EQ(kGCHandleNone, proxy.state->s_ArrayHandle.GetKind());
        // fields is null for a proxy without field records.
        if (const ScriptingFieldProxySet* fields = proxy.info->fields)
        {
            for (uint32_t i = 0; i < fields->count; ++i)
            {
                EXPECT_EQ(-1, fields->records[i].offset);
                EXPECT_EQ(nullptr, fields->records[i].field);
            }
        }
    }
}

// The class a proxy holds, and the zero-length array of it that its handle keeps.
void ExpectResolvedTo(const char* nameText, osk::Class* klass)
{
    SCOPED_TRACE(nameText);
    // Without this, a class missing from the test image would compare null with a null s_Class and
    // pass. An ASSERT in a helper leaves the helper alone, so the calling test continues.
    ASSERT_NE(nullptr, klass);
    ProxyRef proxy = FindProxy(nameText);
    EXPECT_EQ(klass, proxy.state->s_Class);
    EXPECT_EQ(kGCHandleStrong, proxy.state->s_ArrayHandle.GetKind());
    // Stops before Resolve is called on an empty handle.
    ASSERT_NE(-1, proxy.state->s_ArrayHandle.GetHandle());
    // Reads the array through the handle, so a collected or wrong target shows up here. Its
    // element class must be the same class that s_Class holds.
    auto* array = static_cast<osk::Array*>(proxy.state->s_ArrayHandle.Resolve().Get());
    ASSERT_NE(nullptr, array);
    EXPECT_EQ(0u, array->length);
    EXPECT_EQ(klass, array->klass->elementClass);
}
} // namespace

// --- The rows ---

TEST(ScriptingManagedProxyRowsTest, UnitsHoldTheProxiesOfEachAssemblyInTheirCounts)
{
    const std::span<const ScriptingManagedProxyUnit* const> units = GetScriptingManagedProxyUnits();
    ASSERT_EQ(8u, units.size());
    // These sizes also fix the list positions tested further down. The first four add up to 12 +
    // 27 + 34 + 16 = 89, the core unit holds 314 + 5 + 7 = 326, and the last three hold 125, for
    // 540 in all.
    const size_t expectedSizes[] = {12, 27, 34, 16, 314 + 5 + 7, 10, 22, 93};
    for (size_t i = 0; i < units.size(); ++i)
        EXPECT_EQ(expectedSizes[i], units[i]->proxies.size()) << "unit " << i;
    // The core unit sits fifth, between the module batches, and its getter must return the same
    // object and not a copy.
    EXPECT_EQ(&GetCoreScriptingManagedProxyUnit(), units[4]);

    std::map<std::string, int> perAssembly;
    for (const ProxyRef& proxy : AllProxies())
        ++perAssembly[proxy.info->assembly];
    // operator[] adds a zero entry for an unknown name. The named assemblies are all expected to
    // exist, so these reads leave the size checked below unchanged.
    EXPECT_EQ(314, perAssembly["TevraEngine.CoreModule.dll"]);
    EXPECT_EQ(5, perAssembly["TevraEngine.GameCenterModule.dll"]);
    EXPECT_EQ(7, perAssembly["TevraEngine.Physics2DModule.dll"]);
    EXPECT_EQ(2, perAssembly[kAndroidJNIModule]);
    EXPECT_EQ(30u, perAssembly.size()) << "the core, Game Center, 2D physics and 27 other module assemblies";
}

// Checks the stored text against the text computed from the same row, and that no two rows share
// one. FindProxy returns the first match, so a duplicate would hide the second proxy from the
// other tests.
TEST(ScriptingManagedProxyRowsTest, EveryNameTextFollowsTheRuleAndIsUnique)
{
    std::set<std::string> names;
    for (const ProxyRef& proxy : AllProxies())
    {
        EXPECT_EQ(NameTextOf(proxy.info->namespaze, proxy.info->className), proxy.info->nameText);
        EXPECT_TRUE(names.insert(proxy.info->nameText).second) << "twice: " << proxy.info->nameText;
    }
    // Spelled out because the loop above derives its expectation from the row itself: a misspelled
    // class name would agree with its equally misspelled text. These literals do not depend on the
    // rows or on NameTextOf.
    for (const char* example :
         {"::Scripting::TevraEngine::ObjectProxy", "::Scripting::Tevra::Profiling::ProfilerMarker::AutoScopeProxy",
          "::Scripting::TevraEngine::Events::TevraEvent_1Proxy",
          "::Scripting::TevraEngine::Experimental::PlayerLoop::EarlyUpdate::UpdatePreloadingProxy",
          "::Scripting::TevraEngine::Audio::AudioClipPlayableProxy",
          "::Scripting::TevraEngineInternal::WebRequestUtilsProxy",
          "::Scripting::TevraEngine::IntegratedSubsystem_1Proxy",
          "::Scripting::TevraEngine::ParticleSystem::ParticleProxy",
          "::Scripting::TevraEngine::RemoteConfigSettingsHelper::TagProxy",
          "::Scripting::TevraEngine::SocialPlatforms::GameCenter::GcScoreDataProxy",
          "::Scripting::TevraEngine::RaycastHit2DProxy"})
        EXPECT_EQ(1u, names.count(example)) << example;
}

TEST(ScriptingManagedProxyRowsTest, ElementSizesFollowTheKindOfClass)
{
    // The sizes are read from the rows, so no assembly has to be loaded. They cannot be worked out
    // from a class's name: Vector4 has 16 here, while Quaternion has 1. A row whose size changes
    // needs the same change in this table.
    const std::pair<const char*, int32_t> cases[] = {
        {"::Scripting::TevraEngine::LayerMaskProxy", 4},
        {"::Scripting::TevraEngine::Vector2Proxy", 8},
        {"::Scripting::TevraEngine::Vector3Proxy", 12},
        {"::Scripting::TevraEngine::Vector4Proxy", 16},
        {"::Scripting::TevraEngine::ColorProxy", 16},
        {"::Scripting::TevraEngine::RectProxy", 16},
        {"::Scripting::TevraEngine::BoundsProxy", 24},
        {"::Scripting::TevraEngine::Matrix4x4Proxy", 64},
        {"::Scripting::TevraEngine::ObjectProxy", 8},
        {"::Scripting::TevraEngine::QuaternionProxy", 1},
        {"::Scripting::TevraEngine::Experimental::PlayerLoop::EarlyUpdateProxy", 1},
        {"::Scripting::TevraEngine::Experimental::PlayerLoop::EarlyUpdate::UpdatePreloadingProxy", 1},
        {"::Scripting::TevraEngine::SocialPlatforms::GameCenter::GameCenterPlatformProxy", 8},
        {"::Scripting::TevraEngine::SocialPlatforms::GameCenter::GcScoreDataProxy", 1},
        {"::Scripting::TevraEngine::ContactFilter2DProxy", 28},
        {"::Scripting::TevraEngine::ContactPoint2DProxy", 56},
        {"::Scripting::TevraEngine::PhysicsJobOptions2DProxy", 64},
        {"::Scripting::TevraEngine::RaycastHit2DProxy", 36},
        {"::Scripting::TevraEngine::ContactPointProxy", 1},
        {"::Scripting::TevraEngine::ColliderProxy", 8},
        {"::Scripting::TevraEngine::ParticleSystem::ParticleProxy", 1},
        {"::Scripting::TevraEngine::XR::XRNodeStateProxy", 1},
        {"::Scripting::TevraEngine::XR::XRInputSubsystemProxy", 8},
    };
    for (const auto& [name, size] : cases)
        EXPECT_EQ(size, FindProxy(name).info->elementSize) << name;
}

TEST(ScriptingManagedProxyRowsTest, NestedClassesAreAskedForWithAnEmptyNamespaceAndTheirInnerName)
{
    const std::pair<const char*, const char*> cases[] = {
        {"::Scripting::Tevra::Profiling::ProfilerMarker::AutoScopeProxy", "AutoScope"},
        {"::Scripting::TevraEngine::Experimental::PlayerLoop::EarlyUpdate::UpdatePreloadingProxy", "UpdatePreloading"},
        {"::Scripting::TevraEngine::ParticleSystem::ParticleProxy", "Particle"},
        {"::Scripting::TevraEngine::RemoteConfigSettingsHelper::TagProxy", "Tag"},
    };
    for (const auto& [nameText, inner] : cases)
    {
        // For example, namespace "Tevra.Profiling" with "ProfilerMarker/AutoScope" becomes the
        // pair "" and "AutoScope". The outer class is lost, which is why two nested classes with
        // the same inner name find the same class.
        const auto [namespaze, name] = GetScriptingManagedProxyLookupName(*FindProxy(nameText).info);
        EXPECT_STREQ("", namespaze) << nameText;
        EXPECT_STREQ(inner, name) << nameText;
    }
    const auto [namespaze, name] =
        GetScriptingManagedProxyLookupName(*FindProxy("::Scripting::TevraEngine::Events::TevraEvent_2Proxy").info);
    // A class without "/" keeps its namespace. Its backtick stays as well, unlike in the name
    // text, where "TevraEvent`2" is written "TevraEvent_2": the lookup needs the name that the
    // assembly uses.
    EXPECT_STREQ("TevraEngine.Events", namespaze);
    EXPECT_STREQ("TevraEvent`2", name) << "a generic class by its name with the arity suffix";
}

// --- Registration ---

TEST(ScriptingManagedProxyRegistrationTest, TheListHoldsEveryProxyOnceInUnitOrderFromItsStart)
{
    const ScriptingManagedProxyList* list = GetScriptingManagedProxyList();
    ASSERT_NE(nullptr, list) << "made at start-up";
    const std::vector<ProxyRef> proxies = AllProxies();
    ASSERT_EQ(540u, proxies.size());
    // At least, not exactly: entries registered by others may follow, but the first 540 must be
    // these proxies.
    ASSERT_GE(list->GetEntries().size(), proxies.size());
    // Lookup and reset functions go into one set, so 540 proxies must bring 1080 different
    // functions. A function shared by two entries fails, and so does one that serves as both
    // lookup and reset of the same entry.
    std::set<ScriptingManagedProxyFunction> functions;
    for (size_t i = 0; i < proxies.size(); ++i)
    {
        // The entry and the row must agree at the same index, which tests the order as well as the
        // content.
        const ScriptingManagedProxyEntry& entry = list->GetEntries()[i];
        ASSERT_STREQ(proxies[i].info->nameText, entry.name) << "entry " << i;
        EXPECT_TRUE(functions.insert(entry.lookup).second && functions.insert(entry.reset).second)
            << "every proxy has its own functions: " << entry.name;
    }
    // Anchors of the order: module batches 1 to 4, the core run from its first to its last
    // class, Game Center, 2D physics, then batches 5 to 7.
    auto indexOf = [&](const char* name)
    {
        for (size_t i = 0; i < list->GetEntries().size(); ++i)
        {
            if (strcmp(list->GetEntries()[i].name, name) == 0)
                return i;
        }
        // The cast gives both returns the type size_t, as a lambda with a deduced return type
        // requires. The value is the largest size_t, so a missing name cannot match an expected
        // index.
        return size_t(-1);
    };
    EXPECT_EQ(0u, indexOf("::Scripting::TevraEngine::DetailPrototypeProxy"));
    // 89 proxies of the first four units come first, so the core run covers 89 to 402, Game Center
    // 403 to 407, 2D physics 408 to 414, and the later batches 415 to 539.
    EXPECT_EQ(89u, indexOf("::Scripting::Tevra::Collections::AllocatorProxy"));
    EXPECT_EQ(89u + 313, indexOf("::Scripting::TevraEngine::WaitForSecondsProxy"));
    EXPECT_EQ(89u + 314, indexOf("::Scripting::TevraEngine::SocialPlatforms::GameCenter::GameCenterPlatformProxy"));
    EXPECT_EQ(89u + 319, indexOf("::Scripting::TevraEngine::Collider2DProxy"));
    EXPECT_EQ(89u + 326, indexOf("::Scripting::TevraEngine::AI::NavMeshProxy"));
    EXPECT_EQ(539u, indexOf("::Scripting::TevraEngine::XR::XRNodeStateProxy"));
}

// --- Lookups ---

TEST_F(LoadedManagerTest, ACoreAssemblyWithoutSomeClassesResolvesTheOthersAndLogsNothing)
{
    // A precondition: if the test image gained this class, the checks for an empty proxy below
    // would no longer test a missing one.
    ASSERT_EQ(nullptr, FindTestClass(kCoreModuleImage, "TevraEngine.Android", "Permission"));
    // Clears what the fixture's load resolved, so the results below come from the lookup made
    // under the capture.
    ResetScriptingManagedProxies(GetScriptingManagedProxyList());
    LogCapture capture;
    // A class that is not there is an ordinary outcome for a proxy: it stays empty and the run
    // goes on with the next one.
    LookupScriptingManagedProxies(GetScriptingManagedProxyList());

    ProxyRef permission = FindProxy("::Scripting::TevraEngine::Android::PermissionProxy");
    EXPECT_EQ(nullptr, permission.state->s_Class);
    EXPECT_EQ(-1, permission.state->s_ArrayHandle.GetHandle());
    for (const char* name : {"Object", "Component", "GameObject", "Transform", "ScriptBehaviour", "Debug",
                             "StackTraceUtility", "TevraException", "TevraSynchronizationContext"})
        ExpectResolvedTo(NameTextOf("TevraEngine", name).c_str(), FindTestClass(kCoreModuleImage, "TevraEngine", name));
    ExpectResolvedTo("::Scripting::Tevra::Profiling::ProfilerMarkerProxy",
                     FindTestClass(kCoreModuleImage, "Tevra.Profiling", "ProfilerMarker"));
    // Other tests add classes to the test image; whichever of these it holds resolve, the others
    // stay empty.
    for (const char* name : {"Behaviour", "DisallowMultipleComponent", "Vector3", "Coroutine", "Sprite"})
        EXPECT_EQ(FindTestClass(kCoreModuleImage, "TevraEngine", name),
                  FindProxy(NameTextOf("TevraEngine", name).c_str()).state->s_Class)
            << name;

    // The Object proxy knows where a wrapper keeps its native object.
    const ScriptingFieldProxySet* fields = FindProxy("::Scripting::TevraEngine::ObjectProxy").info->fields;
    // Asserted along with the count because the lines below index records[0].
    ASSERT_NE(nullptr, fields);
    ASSERT_EQ(1u, fields->count);
    // The record carries the name without its "m_" prefix, while the offset is that of the member
    // m_CachedPtr.
    EXPECT_STREQ("CachedPtr", fields->records[0].name);
    EXPECT_NE(nullptr, fields->records[0].field);
    // Record offsets are signed because -1 means unresolved, hence the cast.
    EXPECT_EQ(static_cast<int32_t>(osk::OffsetOf(&EngineObject::m_CachedPtr)), fields->records[0].offset);

    EXPECT_EQ("", capture.Text()) << "proxies never log";
}

TEST_F(LoadedManagerTest, ANestedProxyFindsATopLevelClassOfItsInnerNameWithAnEmptyNamespace)
{
    // The test image's ProfilerMarker/AutoScope is nested: the runtime's lookup by namespace and
    // name sees top-level classes only, so that proxy stays empty.
    EXPECT_EQ(nullptr, FindProxy("::Scripting::Tevra::Profiling::ProfilerMarker::AutoScopeProxy").state->s_Class);
    // The row's class "EarlyUpdate/UpdatePreloading" is looked up as "" and "UpdatePreloading",
    // which matches the top-level class from DefineCoreModulePart.
    ExpectResolvedTo("::Scripting::TevraEngine::Experimental::PlayerLoop::EarlyUpdate::UpdatePreloadingProxy",
                     FindTestClass(kCoreModuleImage, "", "UpdatePreloading"));
}

TEST_F(LoadedManagerTest, AClearEmptiesEveryProxyAndTheNextBuildRestoresThem)
{
    const ProxyRef object = FindProxy("::Scripting::TevraEngine::ObjectProxy");
    ASSERT_NE(nullptr, object.state->s_Class);
    // Copied before the Cleanup, which sets the record back to -1. After the rebuild the record
    // must hold this value again.
    const int32_t offset = object.info->fields->records[0].offset;

    // The proxies are emptied and filled as part of the common classes' Cleanup and Init, not by
    // calls of their own.
    m_Manager->GetCommonClasses().Cleanup();
    ExpectAllEmpty();

    m_Manager->GetCommonClasses().Init();
    ExpectResolvedTo("::Scripting::TevraEngine::ObjectProxy", FindTestClass(kCoreModuleImage, "TevraEngine", "Object"));
    EXPECT_EQ(offset, object.info->fields->records[0].offset);
    EXPECT_NE(nullptr, object.info->fields->records[0].field);
}

TEST_F(LoadedManagerTest, EachBuildHoldsExactlyOneArrayHandlePerResolvedProxy)
{
    m_Manager->GetCommonClasses().Cleanup();
    // The live handle count covers the whole process, so it is taken as a starting value after the
    // Cleanup. The equality below also requires that the rest of Init leaves no handles of its own
    // behind.
    const uint32_t baseline = ScriptingGCHandle::GetLiveHandleCount();
    // The second build shows a handle that the first one failed to free: the count would end above
    // the baseline.
    for (int build = 0; build < 2; ++build)
    {
        m_Manager->GetCommonClasses().Init();
        // Collects before the arrays are read, so an array that its strong handle did not keep
        // alive would be noticed.
        Scripting::GCCollect();
        const size_t resolved = ResolvedCount();
        // A lower bound that keeps the count from passing with few or no resolved proxies.
        EXPECT_LT(10u, resolved);
        EXPECT_EQ(baseline + resolved, ScriptingGCHandle::GetLiveHandleCount()) << "build " << build;
        for (const ProxyRef& proxy : AllProxies())
        {
            if (proxy.state->s_Class != nullptr)
                ExpectResolvedTo(proxy.info->nameText, proxy.state->s_Class);
        }
        m_Manager->GetCommonClasses().Cleanup();
        EXPECT_EQ(baseline, ScriptingGCHandle::GetLiveHandleCount()) << "build " << build;
    }
    // Leaves the manager with its common classes built, as the fixture handed it over.
    m_Manager->GetCommonClasses().Init();
}

TEST_F(LoadedManagerTest, AMissingFieldOfAFieldRecordIsAnErrorAndLeavesTheRecordUnresolved)
{
    // names and types are parallel, so each added assembly needs one push to both.
    dynamic_array<core::string> names(kMemTempAlloc);
    dynamic_array<int32_t> types(kMemTempAlloc);
    GetTestAssemblies(names, types);
    names.push_back(core::string(kProxyTestImage));
    types.push_back(0);
    // The old manager goes before the new one is made, and m_Manager is then set to the new one
    // for the fixture.
    DestroySingleObject(m_Manager);
    m_Manager = MakeManager(names, types);

    // The records start unresolved and the lookup writes into them. Being static, they keep their
    // values if the test is repeated in one process, so the reset at the end also restores the
    // starting state.
    static ScriptingFieldProxy s_Records[] = {{-1, "Text", nullptr}, {-1, "Tooltip", nullptr}};
    // The lookup uses these names, parallel to s_Records; the records themselves hold the form
    // without "m_".
    static const char* const kNames[] = {"m_Text", "m_Tooltip"};
    static const ScriptingFieldProxySet kFields = {s_Records, kNames, 2};
    const ScriptingManagedProxyInfo info = {
        kProxyTestImage, "Proxies", "Holder", "::Scripting::Proxies::HolderProxy", 8, &kFields};
    ScriptingManagedProxyState state;
    LogCapture capture;
    // This row and state are the test's own and not in the proxy list, so the manager's Cleanup
    // does not reach them. The test must reset them itself or the strong handle would stay.
    LookupScriptingManagedProxy(info, state);
    EXPECT_NE(nullptr, state.s_Class);
    EXPECT_EQ(kGCHandleStrong, state.s_ArrayHandle.GetKind());
    EXPECT_EQ(static_cast<int32_t>(osk::OffsetOf(&ProxyFieldsObject::m_Text)), s_Records[0].offset);
    EXPECT_NE(nullptr, s_Records[0].field);
    // The missing second field undoes neither the class, nor the handle, nor the first record.
    EXPECT_EQ(-1, s_Records[1].offset);
    EXPECT_EQ(nullptr, s_Records[1].field);
    EXPECT_TRUE(capture.Contains("Unable to find field m_Tooltip in [ProxyTests.dll]Proxies.Holder")) << capture.Text();

    ResetScriptingManagedProxy(info, state);
    EXPECT_EQ(-1, state.s_ArrayHandle.GetHandle());
    EXPECT_EQ(-1, s_Records[0].offset);
    EXPECT_EQ(nullptr, s_Records[0].field);
}

TEST_F(LoadedManagerTest, ModuleProxiesResolveFromTheirAssembliesAndAnAbsentAssemblyLeavesItsOwnEmpty)
{
    dynamic_array<core::string> names(kMemTempAlloc);
    dynamic_array<int32_t> types(kMemTempAlloc);
    GetTestAssemblies(names, types);
    std::set<std::string> added;
    for (const ProxyRef& proxy : AllProxies())
    {
        // As in ProxyImages, the insert lets an assembly through once. The manager must be given
        // the same set of assemblies that was registered, or their proxies would find nothing.
        if (IsDefinedForTheseTests(proxy.info->assembly) && added.insert(proxy.info->assembly).second)
        {
            names.push_back(core::string(proxy.info->assembly));
            types.push_back(0);
        }
    }
    DestroySingleObject(m_Manager);
    m_Manager = MakeManager(names, types);
    // Only the proxies' part of the build: the class tables log their own missing classes.
    ResetScriptingManagedProxies(GetScriptingManagedProxyList());
    LogCapture capture;
    LookupScriptingManagedProxies(GetScriptingManagedProxyList());

    for (const ProxyRef& proxy : AllProxies())
    {
        SCOPED_TRACE(proxy.info->nameText);
        // This assembly was not passed to the manager, so its proxies take the path of a missing
        // assembly and must still log nothing.
        if (strcmp(proxy.info->assembly, kAndroidJNIModule) == 0)
        {
            EXPECT_EQ(nullptr, proxy.state->s_Class);
            EXPECT_EQ(-1, proxy.state->s_ArrayHandle.GetHandle());
        }
        else if (OwnedImages().count(proxy.info->assembly) != 0)
        {
            // Proxies of the core, physics and other tests' images are passed over, since those
            // leave classes out. For an owned image the definer created a class for each row, so
            // each one has to resolve.
            const auto [namespaze, name] = GetScriptingManagedProxyLookupName(*proxy.info);
            ExpectResolvedTo(proxy.info->nameText, FindTestClass(proxy.info->assembly, namespaze, name));
        }
    }
    // Guards the loop above: with OwnedImages empty it would check no module proxy and still pass.
    EXPECT_LT(20u, OwnedImages().size());
    ExpectResolvedTo("::Scripting::TevraEngine::CollisionProxy",
                     FindTestClass(kPhysicsModuleImage, "TevraEngine", "Collision"));
    // The physics assembly is loaded but has no Collider class, so one proxy of an assembly can be
    // empty while another resolves.
    EXPECT_EQ(nullptr, FindProxy("::Scripting::TevraEngine::ColliderProxy").state->s_Class);

    // Particle by its bare name, not through its outer class.
    ASSERT_EQ(1u, OwnedImages().count("TevraEngine.ParticleSystemModule.dll"));
    ExpectResolvedTo("::Scripting::TevraEngine::ParticleSystem::ParticleProxy",
                     FindTestClass("TevraEngine.ParticleSystemModule.dll", "", "Particle"));

    // GUIContent's records name its three fields.
    ASSERT_EQ(1u, OwnedImages().count("TevraEngine.IMGUIModule.dll"));
    const ScriptingFieldProxySet* fields = FindProxy("::Scripting::TevraEngine::GUIContentProxy").info->fields;
    ASSERT_NE(nullptr, fields);
    // Asserted because the loop below reads three records by index.
    ASSERT_EQ(3u, fields->count);
    const std::pair<const char*, int32_t> expected[] = {
        {"Text", static_cast<int32_t>(osk::OffsetOf(&ProxyFieldsObject::m_Text))},
        {"Image", static_cast<int32_t>(osk::OffsetOf(&ProxyFieldsObject::m_Image))},
        {"Tooltip", static_cast<int32_t>(osk::OffsetOf(&ProxyFieldsObject::m_Tooltip))},
    };
    for (uint32_t i = 0; i < 3; ++i)
    {
        EXPECT_STREQ(expected[i].first, fields->records[i].name);
        EXPECT_EQ(expected[i].second, fields->records[i].offset) << expected[i].first;
        EXPECT_NE(nullptr, fields->records[i].field) << expected[i].first;
    }
    // Covers the entire lookup, including the absent assembly and the classes that the loaded ones
    // lack.
    EXPECT_EQ("", capture.Text());

    m_Manager->GetCommonClasses().Cleanup();
    ExpectAllEmpty();
    m_Manager->GetCommonClasses().Init();
}

TEST_F(LoadedManagerTest, WithoutTheGameCenterAndTwoDPhysicsAssembliesTheirProxiesStayEmpty)
{
    // The fixture's own assembly set lacks both. The row counts tested above, 5 and 7, mean that
    // this loop checks 12 proxies.
    for (const ProxyRef& proxy : AllProxies())
    {
        if (strcmp(proxy.info->assembly, "TevraEngine.GameCenterModule.dll") == 0 ||
            strcmp(proxy.info->assembly, "TevraEngine.Physics2DModule.dll") == 0)
        {
            EXPECT_EQ(nullptr, proxy.state->s_Class) << proxy.info->nameText;
            EXPECT_EQ(-1, proxy.state->s_ArrayHandle.GetHandle()) << proxy.info->nameText;
        }
    }
}
