// The scripting manager over the engine-shaped test images: class lookups with the first
// assembly's search of the module assemblies, module classes, the assembly table, the type
// tables, and the script-cache registry.
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Managed/ScriptAssetCache.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/Tests/LoadedManagerFixture.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

using namespace managertests;

namespace
{
// One lookup and its expected source. The pointers are not owned and must outlive the test run,
// which string literals do. foundIn differs from assembly when the first assembly's search finds
// the class in a module.
struct LookupCase
{
    const char* name;
    const char* assembly;
    const char* namespaze;
    const char* className;
    const char* foundIn; // the image the class comes from; null: not found
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// LookupCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const LookupCase& test, std::ostream* out)
{
    *out << test.name;
}

// Joins the fixture, which gives each case a loaded manager, with the interface that supplies
// GetParam.
class ClassLookup : public LoadedManagerTest, public testing::WithParamInterface<LookupCase>
{
};
} // namespace

TEST_P(ClassLookup, FindsTheClassOrNothingWithoutALogEntry)
{
    const LookupCase& test = GetParam();
    // Made after the fixture's load and before the lookup, so what the load logged does not count.
    LogCapture capture;
    ScriptingClassPtr klass = Scripting::GetClassFromName(test.assembly, test.namespaze, test.className);
    if (test.foundIn == nullptr)
    {
        EXPECT_EQ(nullptr, klass);
    }
    else
    {
        // Needed next to the comparison: if the expected class were missing from its image, both
        // sides would be null and equal.
        EXPECT_NE(nullptr, klass);
        // The expected class is taken straight from the runtime's image, without the manager's
        // search, so the two ways check each other.
        EXPECT_EQ(osk::FindClass(osk::FindImage(test.foundIn), test.namespaze, test.className), klass);
    }
    EXPECT_EQ("", capture.Text());
}

// The lambda turns each case's name into part of the test name, so names must be unique and use
// only letters, digits and underscores. "Hidden" appears twice to separate two rules: the first
// assembly's search does not reach it, yet asking its own assembly finds it.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClassLookup,
    testing::Values(
        LookupCase{"OwnClassOfTheFirstAssembly", kEngineImage, "TevraEngine", "EngineOnly", kEngineImage},
        LookupCase{"FirstAssemblyFindsAModuleClass", kEngineImage, "TevraEngine", "Object", kCoreModuleImage},
        LookupCase{"FirstAssemblySearchesModulesWithBit2", kEngineImage, "TevraEngine", "Rigidbody",
                   kPhysicsModuleImage},
        LookupCase{"FirstAssemblySkipsModulesWithoutBit1Or2", kEngineImage, "TevraEngine", "Hidden", nullptr},
        LookupCase{"ModuleFoundDirectly", kHiddenModuleImage, "TevraEngine", "Hidden", kHiddenModuleImage},
        LookupCase{"ShortAssemblyName", "TevraEngine.CoreModule", "TevraEngine", "Transform", kCoreModuleImage},
        LookupCase{"OnlyTheFirstAssemblySearchesOthers", kCoreModuleImage, "TevraEngine", "EngineOnly", nullptr},
        LookupCase{"ClassLibrary", "mscorlib.dll", "System", "String", "mscorlib.dll"},
        LookupCase{"UnknownAssembly", "Nowhere.dll", "TevraEngine", "Object", nullptr},
        LookupCase{"WrongNamespace", kCoreModuleImage, "Tevra", "Object", nullptr}),
    [](const testing::TestParamInfo<LookupCase>& info) { return std::string(info.param.name); });

TEST_F(LoadedManagerTest, TheFirstAssemblySearchesTheModulesOnlyWhenItIsFirst)
{
    // The table order is fixed when the manager is made, so a different order needs a new manager.
    DestroySingleObject(m_Manager);
    dynamic_array<core::string> names(kMemTempAlloc);
    dynamic_array<int32_t> types(kMemTempAlloc);
    // Both entries get type 2, which leaves position as the one difference: the core module is at
    // index 0 and the engine assembly at 1.
    names.push_back(core::string(kCoreModuleImage));
    types.push_back(2);
    names.push_back(core::string(kEngineImage));
    types.push_back(2);
    m_Manager = MakeManager(names, types);
    EXPECT_NE(nullptr, Scripting::GetClassFromName(kEngineImage, "TevraEngine", "EngineOnly"));
    // Object is in the core module. The engine assembly is second now, so it answers for its own
    // classes only.
    EXPECT_EQ(nullptr, Scripting::GetClassFromName(kEngineImage, "TevraEngine", "Object"));
    // The core module is first now: it searches the engine assembly.
    EXPECT_NE(nullptr, Scripting::GetClassFromName(kCoreModuleImage, "TevraEngine", "EngineOnly"));
}

TEST_F(LoadedManagerTest, MethodsAreFoundThroughTheManagersClassLookup)
{
    // "TevraEngine.dll" holds no Debug class of its own: the first assembly's search of the
    // modules finds the core module's.
    ScriptingMethodPtr viaEngine =
        Scripting::GetMethodFromName(kEngineImage, "TevraEngine", "Debug", "CallOverridenDebugHandler");
    // Without this, a method missing on both paths would compare null with null and pass.
    ASSERT_NE(nullptr, viaEngine);
    EXPECT_EQ(viaEngine,
              Scripting::GetMethodFromName(kCoreModuleImage, "TevraEngine", "Debug", "CallOverridenDebugHandler"));
    // Three ways to fail, each giving null: the class exists but has no such method, the class is
    // in a module that the search skips, and the assembly is unknown.
    EXPECT_EQ(nullptr, Scripting::GetMethodFromName(kEngineImage, "TevraEngine", "Debug", "NoSuchMethod"));
    EXPECT_EQ(nullptr, Scripting::GetMethodFromName(kEngineImage, "TevraEngine", "Hidden", "ToString"));
    EXPECT_EQ(nullptr,
              Scripting::GetMethodFromName("Nowhere.dll", "TevraEngine", "Debug", "CallOverridenDebugHandler"));
}

TEST_F(LoadedManagerTest, ModuleClassesAreFoundInTheEngineNamespacesInOrder)
{
    // The second argument is the bare module name, "Physics", not the assembly's file name.
    EXPECT_EQ(FindTestClass(kPhysicsModuleImage, "TevraEngine", "Rigidbody"),
              Scripting::GetModuleClass("Rigidbody", "Physics"));
    // "TevraEngine.AI" comes before "TevraEngine.Rendering".
    EXPECT_EQ(FindTestClass(kPhysicsModuleImage, "TevraEngine.AI", "Probe"),
              Scripting::GetModuleClass("Probe", "Physics"));
    EXPECT_EQ(FindTestClass(kCoreModuleImage, "TevraEngine", "Transform"),
              Scripting::GetModuleClass("Transform", "Core"));
    // Unlike the first assembly's lookup, this one stays in the module named: Rigidbody is in the
    // physics module, so asking the core gives null. The next two calls cover an unknown class and
    // an unknown module.
    EXPECT_EQ(nullptr, Scripting::GetModuleClass("Rigidbody", "Core"));
    EXPECT_EQ(nullptr, Scripting::GetModuleClass("Missing", "Physics"));
    EXPECT_EQ(nullptr, Scripting::GetModuleClass("Rigidbody", "Nowhere"));
}

TEST_F(LoadedManagerTest, TheAssemblyTableNamesOnlyLoadedAssemblies)
{
    DestroySingleObject(m_Manager);
    dynamic_array<core::string> names(kMemTempAlloc);
    dynamic_array<int32_t> types(kMemTempAlloc);
    // The second and third entries cannot load but keep their slots, so the core module stays at
    // index 3. Code that stores an assembly index relies on the slots not closing up.
    for (const char* name : {kEngineImage, "Absent.dll", "", kCoreModuleImage})
    {
        names.push_back(core::string(name));
        types.push_back(2);
    }
    m_Manager = MakeManager(names, types);
    ASSERT_EQ(4, m_Manager->GetAssemblyCount());
    EXPECT_EQ("TevraEngine.dll", m_Manager->GetAssemblyName(0));
    EXPECT_EQ("", m_Manager->GetAssemblyName(1)) << "did not load";
    EXPECT_EQ("", m_Manager->GetAssemblyName(2)) << "empty name";
    EXPECT_EQ("TevraEngine.CoreModule.dll", m_Manager->GetAssemblyName(3));
    // Indices outside 0 to 3 give an empty name or a null image, the same answers as for a slot
    // that did not load.
    EXPECT_EQ("", m_Manager->GetAssemblyName(-1));
    EXPECT_EQ("", m_Manager->GetAssemblyName(4));
    EXPECT_EQ(nullptr, m_Manager->GetAssemblyImage(1));
    EXPECT_EQ(nullptr, m_Manager->GetAssemblyImage(7));
    EXPECT_EQ(osk::FindImage(kCoreModuleImage), m_Manager->GetAssemblyImage(3));
    EXPECT_EQ(3, m_Manager->GetAssemblyIndexOfImage(osk::FindImage(kCoreModuleImage)));
    // -1 answers both for an image outside this table and for null.
    EXPECT_EQ(-1, m_Manager->GetAssemblyIndexOfImage(osk::FindImage(kScriptsImage)));
    EXPECT_EQ(-1, m_Manager->GetAssemblyIndexOfImage(nullptr));
    // Being listed in the table is not enough: a class lookup in an assembly that did not load
    // finds nothing.
    EXPECT_EQ(nullptr, Scripting::GetClassFromName("Absent.dll", "TevraEngine", "Object"));
}

TEST_F(LoadedManagerTest, EngineTypesMapToTheirOwnOrTheirNearestBasesClass)
{
    osk::Class* transform = FindTestClass(kCoreModuleImage, "TevraEngine", "Transform");
    osk::Class* component = FindTestClass(kCoreModuleImage, "TevraEngine", "Component");
    // The pair is kept both ways, type to class and class to type, and the class itself carries
    // the type in userData.
    EXPECT_EQ(transform, Scripting::GetScriptingClassForType(TypeOf<Transform>()));
    EXPECT_EQ(TypeOf<Transform>(), m_Manager->GetNativeTypeForClass(transform));
    EXPECT_EQ(TypeOf<Transform>(), transform->userData);

    // Behaviour has no class of its own: Component's, and no pair of its own.
    const TypeRecord* behaviour = TypeManager::Get().FindTypeByName("Behaviour");
    ASSERT_NE(nullptr, behaviour);
    // The forward direction falls back to the nearest base. The reverse one must not follow it:
    // Component's class has to give Component, although Behaviour maps to that class as well.
    EXPECT_EQ(component, Scripting::GetScriptingClassForType(behaviour));
    EXPECT_EQ(TypeManager::Get().FindTypeByName("Component"), m_Manager->GetNativeTypeForClass(component));

    // A class that is not an engine object is kept out of the class table.
    EXPECT_EQ(nullptr, m_Manager->GetNativeTypeForClass(FindTestClass(kEngineImage, "TevraEngine", "EngineOnly")));
    // Null gives null in both directions, and so does the type index kMaxRuntimeTypeCount.
    EXPECT_EQ(nullptr, m_Manager->GetNativeTypeForClass(nullptr));
    EXPECT_EQ(nullptr, Scripting::GetScriptingClassForType(nullptr));
    EXPECT_EQ(nullptr, m_Manager->GetScriptingClassForTypeIndex(kMaxRuntimeTypeCount));
}

TEST_F(LoadedManagerTest, MessageArgumentTypesArePairedWithTheirClasses)
{
    const CommonScriptingClasses& common = m_Manager->GetCommonClasses();
    // These classes are not engine objects, so they are paired with native types separately from
    // the engine's types.
    EXPECT_EQ(TypeOf<int>(), m_Manager->GetNativeTypeForClass(common.int32));
    EXPECT_EQ(TypeOf<bool>(), m_Manager->GetNativeTypeForClass(common.boolean));
    EXPECT_EQ(TypeOf<float>(), m_Manager->GetNativeTypeForClass(common.floatSingle));
    EXPECT_EQ(TypeManager::Get().FindTypeByName("Collision"),
              m_Manager->GetNativeTypeForClass(FindTestClass(kPhysicsModuleImage, "TevraEngine", "Collision")));
    // double has a common class but no native pair, so the reverse lookup gives null.
    EXPECT_EQ(nullptr, m_Manager->GetNativeTypeForClass(common.floatDouble));
}

TEST_F(LoadedManagerTest, WithoutTheEngineObjectClassNoTypeHasAClass)
{
    DestroySingleObject(m_Manager);
    dynamic_array<core::string> names(kMemTempAlloc);
    dynamic_array<int32_t> types(kMemTempAlloc);
    // With the physics module alone, the engine's Object class cannot be found. The type table
    // then stays empty, even for Transform.
    names.push_back(core::string(kPhysicsModuleImage));
    types.push_back(2);
    m_Manager = MakeManager(names, types);
    EXPECT_EQ(nullptr, Scripting::GetScriptingClassForType(TypeOf<Transform>()));
    // The argument types do not depend on the engine's Object class and are paired all the same.
    EXPECT_EQ(TypeOf<int>(), m_Manager->GetNativeTypeForClass(m_Manager->GetCommonClasses().int32));
}

// --- Script caches ---

TEST_F(LoadedManagerTest, TheRegistryHoldsOneReferenceAndLetsGoWhenOnlyItRemains)
{
    osk::Class* walker = FindTestClass(kScriptsImage, "Mechs", "Walker");
    // Create returns a record with one reference and does not register it, as the next line shows.
    ScriptAssetCache* cache = ScriptAssetCache::Create(walker);
    EXPECT_EQ(nullptr, m_Manager->FindScriptCache(cache->key));
    ScriptAssetCache::Retain(cache); // a second holder
    // The second holder's Retain is what put the record in the registry. The count is then 1 from
    // Create, 1 from Retain and 1 for the registry, so 3.
    EXPECT_EQ(cache, m_Manager->FindScriptCache(ScriptAssetCache::KeyOf(walker)));
    EXPECT_EQ(3, cache->references.load()) << "two holders and the registry";

    // Another record of the same class does not replace the registered one.
    ScriptAssetCache* other = ScriptAssetCache::Create(walker);
    // The key comes from the class, so this record has the key of the first. The registry keeps
    // the first and takes no reference on the newcomer, whose count stays at 1.
    m_Manager->RegisterScriptCache(other);
    EXPECT_EQ(cache, m_Manager->FindScriptCache(cache->key));
    EXPECT_EQ(1, other->references.load());
    // Drops the newcomer's one reference. The registered record with the same key must not be
    // affected.
    ScriptAssetCache::Release(other);

    // The count is 3 here, so the registry is not the last holder and the request changes nothing.
    m_Manager->UnregisterScriptCache(cache->key);
    EXPECT_EQ(cache, m_Manager->FindScriptCache(cache->key)) << "others still hold it";
    ScriptAssetCache::Release(cache);
    EXPECT_EQ(cache, m_Manager->FindScriptCache(cache->key));
    EXPECT_EQ(2, cache->references.load());
    // The last outside holder goes: the registry's reference goes with it, and the record.
    const uintptr_t key = cache->key;
    // The count goes from 2 to 1, which leaves the registry alone, so it lets go too and the
    // record is freed. The key was copied beforehand because cache must not be read after this
    // line.
    ScriptAssetCache::Release(cache);
    EXPECT_EQ(nullptr, m_Manager->FindScriptCache(key));
    EXPECT_EQ(0u, m_Manager->GetScriptCacheCount());
    // A key that is no longer registered must be accepted without effect.
    m_Manager->UnregisterScriptCache(key);
}

TEST_F(LoadedManagerTest, CachesRegisteredFromTwoThreadsAreAllKept)
{
    // A script may renew its cache on the loading thread while the main thread does the same.
    constexpr int kPerThread = 200;
    std::vector<ScriptAssetCache*> caches;
    // The class pointers are made up: 400 different non-null values from 0x1000 to 0x28F0. They
    // serve as keys, so Create, Retain and Release must not read through them.
    for (int i = 0; i < 2 * kPerThread; ++i)
        caches.push_back(ScriptAssetCache::Create(reinterpret_cast<ScriptingClassPtr>(uintptr_t(0x1000 + 16 * i))));
    auto retainRange = [&](int first)
    {
        for (int i = first; i < first + kPerThread; ++i)
            ScriptAssetCache::Retain(caches[static_cast<size_t>(i)]);
    };
    // The new thread takes records 200 to 399 and this one 0 to 199. The ranges do not overlap, so
    // what the threads share is the registry, not a record's count.
    std::thread loading(retainRange, kPerThread);
    retainRange(0);
    // Joined before the count is read, so all 400 registrations are complete.
    loading.join();
    EXPECT_EQ(size_t(2 * kPerThread), m_Manager->GetScriptCacheCount());

    auto releaseRange = [&](int first)
    {
        for (int i = first; i < first + kPerThread; ++i)
        {
            // Two releases per record, for Create and for Retain. They take the count from 3 to 1,
            // and the second one makes the registry drop its own reference.
            ScriptAssetCache::Release(caches[static_cast<size_t>(i)]);
            ScriptAssetCache::Release(caches[static_cast<size_t>(i)]);
        }
    };
    std::thread unloading(releaseRange, kPerThread);
    releaseRange(0);
    unloading.join();
    EXPECT_EQ(0u, m_Manager->GetScriptCacheCount());
}

TEST_F(LoadedManagerTest, TheManagersEndReleasesTheRegistrysReferences)
{
    ScriptAssetCache* cache = ScriptAssetCache::Create(FindTestClass(kScriptsImage, "Mechs", "Walker"));
    ScriptAssetCache::Retain(cache);
    // The manager's end takes the count from 3 to 2 and must not free a record that others still
    // hold.
    DestroySingleObject(m_Manager);
    // The fixture would otherwise be left with a pointer to the destroyed manager.
    m_Manager = nullptr;
    EXPECT_EQ(2, cache->references.load()) << "the creator's and the retainer's";
    // No manager exists at this point, so these releases must also work without a registry to
    // tell.
    ScriptAssetCache::Release(cache);
    ScriptAssetCache::Release(cache); // frees it; the leak checker sees the rest
}

// --- The script side's start-up ---

TEST_F(LoadedManagerTest, LoadingRunsTheScriptSidesStartUpAndInstallsTheStackTraceProvider)
{
    // The counters add up over the whole process, so the test compares differences and not fixed
    // totals.
    const int contexts = GetSynchronizationContextCalls();
    const int catchers = GetUnhandledExceptionCatcherCalls();
    EXPECT_LE(1, contexts) << "the fixture's load ran them";
    // A second call on a manager that is already loaded must run both start-up functions again,
    // once each.
    m_Manager->AwakeFromLoad(kAwakeFromLoadFromFile);
    EXPECT_EQ(contexts + 1, GetSynchronizationContextCalls());
    EXPECT_EQ(catchers + 1, GetUnhandledExceptionCatcherCalls());
    const core::string current = GetCurrentDirectory();
    // The project folder is the current directory with a slash added: "/work/game" gives
    // "/work/game/". An empty directory stays empty and does not become "/", which would name the
    // root.
    EXPECT_EQ(current.empty() ? std::string() : std::string(current.c_str()) + "/", GetProjectFolder());
    EXPECT_EQ(&Scripting::LogStackTraceCallback, GetStackTraceCallback());

    DestroySingleObject(m_Manager);
    m_Manager = nullptr;
    EXPECT_EQ(nullptr, GetStackTraceCallback()) << "the manager's end removes the provider";
}

TEST_F(LoadedManagerTest, AssembliesWithoutTheScriptSidesStartUpLoadQuietly)
{
    DestroySingleObject(m_Manager);
    // Read after the old manager is gone and before the new one loads, so the comparison covers
    // the new load alone.
    const int contexts = GetSynchronizationContextCalls();
    const int catchers = GetUnhandledExceptionCatcherCalls();
    dynamic_array<core::string> names(kMemTempAlloc);
    dynamic_array<int32_t> types(kMemTempAlloc);
    names.push_back(core::string(kHiddenModuleImage));
    types.push_back(2);
    LogCapture capture;
    m_Manager = MakeManager(names, types);
    EXPECT_EQ(contexts, GetSynchronizationContextCalls());
    EXPECT_EQ(catchers, GetUnhandledExceptionCatcherCalls());
    // Looks for this one message instead of an empty log, because the class tables may log the
    // common classes they miss in such a small assembly set.
    EXPECT_FALSE(capture.Contains("Failed to call function")) << capture.Text();
    // Shows that the assembly did load, so the silence does not come from an empty manager.
    EXPECT_NE(nullptr, Scripting::GetClassFromName(kHiddenModuleImage, "TevraEngine", "Hidden"));
}
