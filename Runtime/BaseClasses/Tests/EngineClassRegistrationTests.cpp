// The engine's registry as the objects test executable sets it up: the build's classes, their
// numbering, attributes, modules and interface slots.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/EngineModules.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/TypeAttributes.h"

namespace
{
// Lookup is case-sensitive and gives null for a name no type is registered under. Several tests
// dereference the result directly, so those names must belong to registered classes.
const TypeRecord* Named(const char* name)
{
    return TypeManager::Get().FindTypeByName(name, false);
}

// The order that FindAllDerivedTypes delivers is kept, since the tests compare it as well as the
// names. The starting type itself is part of the result, unless onlyNonAbstract is set and it is
// abstract.
std::vector<std::string> DerivedNames(const char* name, bool onlyNonAbstract)
{
    dynamic_array<const TypeRecord*> derived(kMemTempAlloc);
    TypeManager::Get().FindAllDerivedTypes(Named(name), derived, onlyNonAbstract);
    std::vector<std::string> names;
    for (const TypeRecord* type : derived)
        names.push_back(type->className);
    return names;
}
} // namespace

TEST(EngineClassRegistration, ClassIDsAndNamesOfTheBuild)
{
    // Class IDs are sparse persistent numbers and can be very large, unlike runtimeTypeIndex,
    // which runs from 0 over the registered types.
    const TypeRecord* lowRes = TypeManager::Get().FindTypeByClassID(1480428607);
    ASSERT_NE(nullptr, lowRes);
    EXPECT_STREQ("LowerResBlitTexture", lowRes->className);
    // An ID or a name outside the build is answered with null, not with a placeholder record.
    EXPECT_EQ(nullptr, TypeManager::Get().FindTypeByClassID(212));
    EXPECT_EQ(nullptr, Named("Physics2DSettings"));
    EXPECT_EQ(TypeOf<Object>(), TypeManager::Get().FindTypeByClassID(0));

    uint32_t count = 0;
    const EngineClassDesc* table = GetEngineClassTable(count);
    // Object is not counted among these 81, which is why the total elsewhere is given as 82.
    ASSERT_EQ(81u, count);
    for (uint32_t i = 0; i < count; ++i)
    {
        const TypeRecord* type = TypeManager::Get().FindTypeByClassID(table[i].classID);
        ASSERT_NE(nullptr, type) << table[i].className;
        EXPECT_STREQ(table[i].className, type->className);
        // Looking up by name, without giving a namespace, must reach the very record found by ID.
        // A second type of the same name in another namespace could break this.
        EXPECT_EQ(type, Named(table[i].className));
        EXPECT_STREQ(table[i].module, type->module);
        EXPECT_STREQ(table[i].classNamespace, type->classNamespace);
        // The flags field holds several bits, so each is masked and turned into a bool before it
        // is compared with the record.
        EXPECT_EQ((table[i].flags & kTypeIsAbstract) != 0, type->isAbstract) << table[i].className;
        EXPECT_EQ((table[i].flags & kTypeIsSealed) != 0, type->isSealed) << table[i].className;
        // A record without a base compares as -1. For the others the link is checked through the
        // base's persistent ID, because the table stores IDs and the record stores a pointer.
        EXPECT_EQ(table[i].baseClassID, type->base != nullptr ? type->base->persistentTypeID : -1)
            << table[i].className;
        EXPECT_TRUE(type->IsDerivedFrom(TypeOf<Object>())) << table[i].className;
        EXPECT_FALSE(type->isStripped);
        // This holds in one direction only: a concrete class may lack a factory too, when its code
        // is not linked in.
        if (type->isAbstract)
        {
            EXPECT_EQ(nullptr, type->factory) << table[i].className;
        }
    }
    EXPECT_STREQ("Tevra", Named("Component")->classNamespace);
    EXPECT_STREQ("UI", Named("RectTransform")->classNamespace);
    EXPECT_STREQ("TevraConnect", Named("TevraConnectSettings")->module);
}

// Uniqueness is checked within the table first, then between table and linked code, then within
// the linked code.
TEST(EngineClassRegistration, EveryClassIDNamesOneClass)
{
    // A class ID shared by two classes would load one as the other; the table and the linked
    // code must agree on every ID, and no two linked classes may share one.
    uint32_t count = 0;
    const EngineClassDesc* table = GetEngineClassTable(count);
    std::vector<int32_t> ids;
    for (uint32_t i = 0; i < count; ++i)
        ids.push_back(table[i].classID);
    // Sorting brings equal IDs together, so comparing neighbours is enough: 4, 20, 4 becomes 4, 4,
    // 20 and adjacent_find stops at the first 4. Reaching end() means no duplicate.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids.end(), std::adjacent_find(ids.begin(), ids.end()));

    std::vector<std::pair<int32_t, std::string>> linked;
    // Registrations form a chain through their next pointers. A linked class whose ID is not in
    // the table passes here without a check, which leaves room for classes that exist only in
    // tests.
    for (const ClassCodeRegistration* code = GetFirstClassCodeRegistration(); code != nullptr; code = code->next)
    {
        linked.emplace_back(code->classID, code->className);
        for (uint32_t i = 0; i < count; ++i)
        {
            if (table[i].classID == code->classID)
            {
                EXPECT_STREQ(table[i].className, code->className) << code->classID;
            }
        }
    }
    // Pairs order by ID first and by name second, so two classes with one ID end up side by side
    // and the failure message can name both.
    std::sort(linked.begin(), linked.end());
    // Starting at 1 gives each entry a predecessor and skips the loop for an empty or single-entry
    // list.
    for (size_t i = 1; i < linked.size(); ++i)
        EXPECT_NE(linked[i - 1].first, linked[i].first) << linked[i - 1].second << " and " << linked[i].second;

    // The navigation components load in the player, which registers only the table.
    for (const char* name : {"NavMeshAgent", "NavMeshObstacle", "OffMeshLinkComponent"})
    {
        const TypeRecord* type = Named(name);
        ASSERT_NE(nullptr, type) << name;
        // Having a record is not enough, since test code can register one as well; the ID must
        // also count as one of the engine's.
        EXPECT_TRUE(IsEngineClassID(type->persistentTypeID)) << name;
    }
}

TEST(EngineClassRegistration, ObjectRootsTheNumbering)
{
    const TypeRecord* object = TypeOf<Object>();
    // Index 0 together with descendantCount lets a subtree be treated as one run of indices: with
    // 90 object classes, Object covers 0 to 89 and the first value type can start at 90.
    EXPECT_EQ(0u, object->runtimeTypeIndex);
    EXPECT_STREQ("Object", object->className);
    EXPECT_STREQ("Core", object->module);
    EXPECT_TRUE(object->isAbstract);
    EXPECT_EQ(nullptr, object->base);
    EXPECT_EQ(48, object->size);

    // Object's subtree holds every object class; value types follow with one index each.
    dynamic_array<const TypeRecord*> all(kMemTempAlloc);
    TypeManager::Get().GetAllRegisteredTypes(all);
    uint32_t objectClasses = 0;
    for (const TypeRecord* type : all)
    {
        // Both ends are included, giving the twelve IDs that ValueTypesForMessages lists. A value
        // type added outside this range would be counted as an object class and fail the
        // derivation check below.
        if (type->persistentTypeID >= 100000 && type->persistentTypeID <= 100011)
        {
            // descendantCount includes the type itself, so 1 means a type with nothing derived
            // from it.
            EXPECT_EQ(1u, type->descendantCount) << type->className;
            EXPECT_GE(type->runtimeTypeIndex, object->descendantCount) << type->className;
            EXPECT_FALSE(type->IsDerivedFrom(object));
        }
        else
        {
            ++objectClasses;
            EXPECT_TRUE(type->IsDerivedFrom(object)) << type->className;
        }
        // The index must lead back to the same record, so two different records can never share an
        // index.
        EXPECT_EQ(type, GetRuntimeTypes().types[type->runtimeTypeIndex]);
    }
    // Object was counted in the loop too, which matches a descendantCount that includes the type
    // itself.
    EXPECT_EQ(objectClasses, object->descendantCount);
    EXPECT_EQ(all.size(), GetRuntimeTypes().count);
    // A lower bound rather than an exact number, because test classes linked into the executable
    // add to the count.
    EXPECT_GE(objectClasses, 82u); // Object, the 81 classes of the build, and test classes
}

TEST(EngineClassRegistration, ValueTypesForMessages)
{
    struct Case
    {
        int32_t classID;
        const char* name;
    };
    const Case cases[] = {{100000, "int"},
                          {100001, "bool"},
                          {100002, "float"},
                          {100003, "ManagedObject"},
                          {100004, "Collision"},
                          {100005, "Vector3f"},
                          {100006, "RootMotionData"},
                          {100007, "Collision2D"},
                          {100008, "AudioMixerLiveUpdateFloat"},
                          {100009, "AudioMixerLiveUpdateBool"},
                          {100010, "Polygon2D"},
                          {100011, "void"}};
    for (const Case& c : cases)
    {
        const TypeRecord* type = TypeManager::Get().FindTypeByClassID(c.classID);
        ASSERT_NE(nullptr, type) << c.name;
        EXPECT_STREQ(c.name, type->className);
        EXPECT_STREQ("", type->classNamespace);
        EXPECT_EQ(nullptr, type->factory);
    }
    // The compile-time route through TypeOf and the lookup by ID must meet in one record, since
    // types are compared by record address.
    EXPECT_EQ(TypeManager::Get().FindTypeByClassID(100000), TypeOf<int>());
    EXPECT_EQ(TypeManager::Get().FindTypeByClassID(100011), TypeOf<void>());
    EXPECT_EQ(TypeManager::Get().FindTypeByClassID(100005), TypeOf<Vector3f>());
}

TEST(EngineClassRegistration, TextureSubtreeIsNumberedAlphabetically)
{
    // Depth first, children in name order: the custom render texture sits under the render texture.
    const std::vector<std::string> expected = {"Texture",       "CubemapArray",        "LowerResBlitTexture",
                                               "RenderTexture", "CustomRenderTexture", "Texture2D",
                                               "Cubemap",       "Texture2DArray",      "Texture3D"};
    EXPECT_EQ(expected, DerivedNames("Texture", false));
    // Texture itself, its six direct children, and one grandchild each under RenderTexture and
    // Texture2D: 1 + 6 + 2 = 9.
    EXPECT_EQ(9u, Named("Texture")->descendantCount);
    const std::vector<std::string> concrete = {
        "CubemapArray", "LowerResBlitTexture", "RenderTexture", "CustomRenderTexture", "Texture2D",
        "Cubemap",      "Texture2DArray",      "Texture3D"};
    // Only Texture drops out, being abstract. The other eight keep their relative order, so
    // filtering does not disturb the numbering order.
    EXPECT_EQ(concrete, DerivedNames("Texture", true));
}

TEST(EngineClassRegistration, CaseInsensitiveNameLookup)
{
    // The second argument asks for case to be ignored; without it the lower-case spelling finds
    // nothing.
    EXPECT_EQ(Named("GameObject"), TypeManager::Get().FindTypeByName("gameobject", true));
    EXPECT_EQ(nullptr, TypeManager::Get().FindTypeByName("gameobject", false));
}

TEST(EngineClassRegistration, LinkedClassesAreRegisteredIntoTheirOwnRecords)
{
    EXPECT_EQ(EditorExtension::GetTypeStatic(), Named("EditorExtension"));
    EXPECT_EQ(NamedObject::GetTypeStatic(), Named("NamedObject"));
    // The size recorded for a linked class has to agree with what the compiler laid out for it.
    EXPECT_EQ(static_cast<int32_t>(sizeof(NamedObject)), NamedObject::GetTypeStatic()->size);
    EXPECT_EQ(EditorExtension::GetTypeStatic(), NamedObject::GetTypeStatic()->base);
    // A class of the build without linked code has a record, but no factory.
    const TypeRecord* camera = Named("Camera");
    ASSERT_NE(nullptr, camera);
    // The checks inside apply only while no Camera code is linked into this executable; once it
    // is, the record may have a factory and they are skipped.
    if (FindClassCodeRegistration(20) == nullptr)
    {
        EXPECT_EQ(nullptr, camera->factory);
        EXPECT_EQ(2288, camera->size);
        // Without a factory, creation reports failure by returning null, so callers have to test
        // the result.
        EXPECT_EQ(nullptr, Object::CreateByType(TypeOf<Object>(), camera, 0, kMemBaseObject, kCreateObjectDefault));
    }
}

TEST(EngineClassRegistration, AttributeBits)
{
    const char* noReferences[] = {"Texture",        "Texture2D",    "Cubemap",       "Texture3D",
                                  "Texture2DArray", "CubemapArray", "RenderTexture", "LowerResBlitTexture",
                                  "Mesh",           "TagManager",   "ScriptAsset"};
    // The attribute belongs to the single class: NamedObject, in the second list, does not have
    // it.
    for (const char* name : noReferences)
        EXPECT_TRUE(HasNoObjectReferencesAttribute(Named(name))) << name;
    const char* withReferences[] = {"GameObject",  "Material",        "TextAsset",
                                    "NamedObject", "ScriptBehaviour", "Transform"};
    for (const char* name : withReferences)
        EXPECT_FALSE(HasNoObjectReferencesAttribute(Named(name))) << name;

    EXPECT_TRUE(IsManagedObjectHostType(Named("ScriptBehaviour")));
    // The predicate and the host getter must agree: a host type yields a non-null host, and any
    // type failing the predicate here yields null.
    EXPECT_NE(nullptr, GetManagedObjectHost(Named("ScriptBehaviour")));
    EXPECT_FALSE(IsManagedObjectHostType(Named("Behaviour")));
    EXPECT_EQ(nullptr, GetManagedObjectHost(Named("Behaviour")));
}

TEST(EngineClassRegistration, EngineModulesRecordTheirRequirementTables)
{
    const dynamic_array<const ModuleRegistrationInfo*>& modules = GetModuleRegistry().GetModules();
    int engineModules = 0;
    int firstEngineModule = -1;
    for (size_t i = 0; i < modules.size(); ++i)
    {
        // The registry also holds records of other modules, so positions in it cannot be used
        // directly as engine module numbers.
        if (IsEngineModuleRegistration(modules[i]))
        {
            if (firstEngineModule < 0)
                firstEngineModule = static_cast<int>(i);
            // engineModules counts those met so far and therefore doubles as the expected
            // position: the third engine module found must be registration 2, even with foreign
            // records in between.
            EXPECT_EQ(GetEngineModuleRegistration(engineModules), modules[i]) << "modules register in a fixed order";
            ++engineModules;
        }
    }
    // Stopping here also protects the next line, where a firstEngineModule still at -1 would
    // become a huge index.
    ASSERT_EQ(kEngineModuleCount, engineModules);
    EXPECT_EQ(&GetCoreModuleRegistration(), modules[static_cast<size_t>(firstEngineModule)]);

    // Core pairs resolve to the registered class records, in declaration order; pairs naming a
    // class the engine does not register keep their place over a record that stays unregistered.
    std::vector<std::string> core;
    // Duplicates are kept, so a class that declares the same requirement twice, like Light, shows
    // up twice.
    for (const ComponentRequirementPair& pair : RequirementPairsOf(GetCoreModuleRegistration()))
        core.push_back(std::string(pair.component->className) + ">" + pair.required->className);
    // Unregistered records share this one name, so this comparison cannot tell them apart. The
    // requirement getter test does so by record address.
    const std::string u = "[UNREGISTERED]";
    const std::vector<std::string> expected = {
        "Camera>Transform",       u + ">Camera",        u + ">Transform",  "TrailRenderer>Transform",
        "LineRenderer>Transform", "Renderer>Transform", "Light>Transform", "Light>Transform",
        "MeshFilter>Transform",   u + ">Transform",     u + ">Transform",  "MeshRenderer>Transform",
        "GUIElement>Transform",   u + ">Transform",     "GUILayer>Camera", u + ">Transform",
        u + ">Transform",         u + ">Transform"};
    EXPECT_EQ(expected, core);

    // Every pair of every module names either two registered classes or an unregistered one,
    // which has no runtime type index.
    int pairs = 0;
    int registeredPairs = 0;
    for (int m = 0; m < kEngineModuleCount; ++m)
    {
        for (const ComponentRequirementPair& pair : RequirementPairsOf(*GetEngineModuleRegistration(m)))
        {
            ++pairs;
            // Both sides must be registered to count: a pair with an unregistered component that
            // requires Rigidbody falls through to the last branch.
            if (pair.component->HasRuntimeTypeIndex() && pair.required->HasRuntimeTypeIndex())
            {
                ++registeredPairs;
                EXPECT_EQ(TypeManager::Get().FindTypeByClassID(pair.component->persistentTypeID), pair.component);
            }
            else if (pair.component->HasRuntimeTypeIndex())
                EXPECT_EQ(std::string(pair.required->className), u);
            else
                EXPECT_EQ(std::string(pair.component->className), u);
        }
    }
    // Pairs of Core, Animation, Audio, ParticleSystem and Physics in that order, 51 in total; the
    // remaining modules add nothing.
    EXPECT_EQ(18 + 6 + 9 + 4 + 14, pairs);
    // Core, Audio, ParticleSystem and Physics, 19 in total. Animation has no term because none of
    // its six components is registered.
    EXPECT_EQ(10 + 2 + 3 + 4, registeredPairs);
    // Other modules' records are not read as requirement tables.
    ModuleRegistrationInfo foreign = {nullptr, 3};
    // The record states a count of 3 over a null pointer, yet the range must come out empty.
    EXPECT_EQ(RequirementPairsOf(foreign).begin(), RequirementPairsOf(foreign).end());
}

TEST(EngineClassRegistration, InterfaceSlotsStayEmptyWithoutTheirModules)
{
    EXPECT_EQ(nullptr, GetPhysicsInterface());
    EXPECT_EQ(nullptr, GetPhysics2DInterface());
    EXPECT_EQ(nullptr, GetIAudio());
    EXPECT_EQ(nullptr, GetAnimationInterface());
    EXPECT_EQ(nullptr, GetCullingInterface());
    // Setting a slot is a plain store.
    IAudio* fake = reinterpret_cast<IAudio*>(static_cast<uintptr_t>(0x1000));
    // The address is made up and must never be dereferenced; it is only stored and compared.
    SetIAudio(fake);
    EXPECT_EQ(fake, GetIAudio());
    // The slot outlives this test, so it is emptied again. Otherwise a repeated run in the same
    // process would fail the null check on GetIAudio above.
    SetIAudio(nullptr);
}

TEST(EngineClassRegistration, ModulesListTheirRequirementTablesInTheFixedOrder)
{
    std::vector<std::string> names;
    std::vector<size_t> pairCounts;
    for (const ModuleRegistrationInfo* module : GetModuleRegistry().GetModules())
    {
        // The name is null for records that are not engine modules, which leaves them out of both
        // lists and keeps names and pairCounts aligned.
        if (const char* name = GetEngineModuleName(module))
        {
            names.push_back(name);
            pairCounts.push_back(module->entryCount);
        }
    }
    const std::vector<std::string> expected = {
        "Core",       "AI",           "Animation",     "Audio",           "ParticleSystem",
        "Physics",    "TevraConnect", "InputLegacy",   "TevraWebRequest", "TevraAnalytics",
        "GameCenter", "TLS",          "JSONSerialize", "ImageConversion"};
    EXPECT_EQ(expected, names);
    // Modules without requirements are listed all the same, with empty tables.
    const std::vector<size_t> expectedCounts = {18, 0, 6, 9, 4, 14, 0, 0, 0, 0, 0, 0, 0, 0};
    // Counts match the names by position: 0 for AI, 6 for Animation, 9 for Audio.
    EXPECT_EQ(expectedCounts, pairCounts);
    // The TLS module's first registration precedes every engine module.
    const dynamic_array<const ModuleRegistrationInfo*>& modules = GetModuleRegistry().GetModules();
    ASSERT_FALSE(modules.empty());
    EXPECT_FALSE(IsEngineModuleRegistration(modules[0]));
}

TEST(EngineClassRegistration, RequirementGettersGiveTheSameTableEveryTimeOverTheRegisteredRecords)
{
    // "?N" is the N-th distinct class of the table that the engine does not register.
    const struct
    {
        const ComponentRequirementTable* (*getter)();
        std::vector<std::string> pairs;
    } cases[] = {
        {&GetCoreComponentRequirements,
         {"Camera>Transform", "?1>Camera", "?2>Transform", "TrailRenderer>Transform", "LineRenderer>Transform",
          "Renderer>Transform", "Light>Transform", "Light>Transform", "MeshFilter>Transform", "?3>Transform",
          "?4>Transform", "MeshRenderer>Transform", "GUIElement>Transform", "?5>Transform", "GUILayer>Camera",
          "?6>Transform", "?6>Transform", "?7>Transform"}},
        {&GetAnimationComponentRequirements,
         {"?1>Transform", "?2>Transform", "?3>Transform", "?4>Transform", "?5>Transform", "?6>Transform"}},
        {&GetAudioComponentRequirements,
         {"AudioListener>Transform", "AudioSource>Transform", "?1>Transform", "?2>?3", "?4>?3", "?5>?3", "?6>?3",
          "?7>?3", "?8>?3"}},
        {&GetParticleSystemComponentRequirements,
         {"ParticleSystem>Transform", "ParticleSystemRenderer>Transform", "ParticleSystemRenderer>Transform",
          "?1>Transform"}},
        {&GetPhysicsComponentRequirements,
         {"Rigidbody>Transform", "Collider>Transform", "?1>Transform", "?2>Transform", "?3>Transform",
          "BoxCollider>Transform", "SphereCollider>Transform", "?4>Rigidbody", "?5>Rigidbody", "?6>Rigidbody",
          "?7>Rigidbody", "?8>Rigidbody", "?9>Rigidbody", "?10>Rigidbody"}},
    };
    for (const auto& test : cases)
    {
        const ComponentRequirementTable* table = test.getter();
        // Asking twice must give the same address, so the getter cannot build a new table per
        // call.
        EXPECT_EQ(table, test.getter());
        // An assertion rather than an expectation, because the loop below runs to table->count
        // while indexing test.pairs.
        ASSERT_EQ(test.pairs.size(), table->count);
        // An empty table is expressed by a null pairs pointer, and a filled one must have a real
        // pointer.
        EXPECT_EQ(table->count == 0, table->pairs == nullptr);
        // Created anew for each table, so numbering restarts at ?1 and the same label in two
        // tables says nothing about the classes being the same.
        std::vector<const TypeRecord*> unregistered;
        const auto nameOf = [&](const TypeRecord* record)
        {
            if (record->HasRuntimeTypeIndex())
            {
                // The record the class registered into.
                EXPECT_EQ(TypeManager::Get().FindTypeByClassID(record->persistentTypeID), record);
                // The explicit std::string gives this return the same type as the one below, which
                // the lambda's deduced return type requires.
                return std::string(record->className);
            }
            // Records are told apart by address, and the list keeps the order in which they were
            // first met.
            auto found = std::find(unregistered.begin(), unregistered.end(), record);
            if (found == unregistered.end())
                found = unregistered.insert(found, record);
            // The position counts from zero and the label from one. Since insert returns the new
            // element, found is valid whether the record was known or just added.
            return "?" + std::to_string(found - unregistered.begin() + 1);
        };
        for (uint64_t i = 0; i < table->count; ++i)
        {
            const ComponentRequirementPair& pair = table->pairs[i];
            // The component is named in its own statement because nameOf hands out numbers as it
            // goes, and the operands of one expression have no guaranteed order. In the audio
            // table the fourth pair must number its component ?2 before its required class ?3; the
            // fifth then gives ?4>?3.
            const std::string component = nameOf(pair.component);
            EXPECT_EQ(test.pairs[i], component + ">" + nameOf(pair.required));
        }
    }
    EXPECT_EQ(nullptr, GetEngineClassRecord(212)) << "not a class of the build";
}
