// The type registry on registries of its own (not the engine's): numbering, lookups, conflicts,
// placeholders, callbacks and attribute bits.
#include <gtest/gtest.h>
#include <atomic>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Each test gets a fresh registry over its own index table, so nothing registered here reaches the
// engine's registry. Tests follow one pattern: register classes, call AssignRuntimeTypeIndices,
// then check the records, because indices and descendant counts are written into the records
// themselves.
class LocalTypeManagerTest : public testing::Test
{
protected:
    // The false keeps the kind out of the global list of kinds. The manager starts with no kinds
    // at all, so numbering fills no attribute bits unless UseLocalAttributeKind is called.
    LocalTypeManagerTest()
        : m_Array(std::make_unique<RuntimeTypeArray>()),
          m_Kind(std::make_unique<TypeAttributeKind>(&m_KindKey, false)),
          m_Manager(std::make_unique<TypeManager>(*m_Array, nullptr))
    {
    }

    // Replaces the manager and drops whatever was registered with the old one, so it has to come
    // before the first Register of a test. The index table is kept and shared by the new manager.
    void UseLocalAttributeKind() { m_Manager = std::make_unique<TypeManager>(*m_Array, m_Kind.get()); }

    // Returns the record the registry points to, so a test can pass it as the base of a later
    // class and read its index after numbering. The base pointer is stored as given; it is first
    // followed when indices are assigned.
    TypeRecord* Register(const char* name, int32_t classID, const TypeRecord* base, bool isAbstract = false,
                         TypeCallback init = nullptr, TypeCallback postInit = nullptr, TypeCallback cleanup = nullptr,
                         const TypeAttribute* attributes = nullptr, uint64_t attributeCount = 0)
    {
        TypeRecord& record = m_Records.emplace_back();
        record = TEVRA_UNREGISTERED_TYPE_RECORD;
        TypeRegistrationDesc desc = {};
        desc.init = TEVRA_UNREGISTERED_TYPE_RECORD;
        desc.init.base = base;
        desc.init.className = name;
        desc.init.module = "Core";
        desc.init.persistentTypeID = classID;
        desc.init.size = 48;
        desc.init.isAbstract = isAbstract;
        desc.init.attributes = attributes;
        desc.init.attributeCount = attributeCount;
        desc.type = &record;
        desc.initCallback = init;
        desc.postInitCallback = postInit;
        desc.cleanupCallback = cleanup;
        m_Manager->RegisterType(desc);
        return &record;
    }

    // Names come back in runtime index order, which makes the result directly comparable with an
    // expected list. Before numbering the result is empty, since the index table then has a count
    // of zero.
    std::vector<std::string> DerivedNames(const TypeRecord* type, bool onlyNonAbstract)
    {
        dynamic_array<const TypeRecord*> derived(kMemTempAlloc);
        m_Manager->FindAllDerivedTypes(type, derived, onlyNonAbstract);
        std::vector<std::string> names;
        for (const TypeRecord* record : derived)
            names.push_back(record->className);
        return names;
    }

    // Only the address serves as the kind's key; the value does not matter.
    char m_KindKey = 0;
    // Declared before the manager, which keeps a reference to it and so has to be destroyed first.
    std::unique_ptr<RuntimeTypeArray> m_Array;
    std::unique_ptr<TypeAttributeKind> m_Kind;
    std::unique_ptr<TypeManager> m_Manager;
    // A deque, because emplace_back leaves existing elements where they are. The registry's maps
    // and the base pointers of derived classes hold the addresses of these records; a growing
    // vector would leave them dangling.
    std::deque<TypeRecord> m_Records;
};

// Callbacks are plain functions without arguments, so they report through this shared list: 1 and
// 2 for init, 20 for post-init, and negative numbers for cleanup.
std::vector<int> s_CallbackLog;
void InitA()
{
    s_CallbackLog.push_back(1);
}
void InitB()
{
    s_CallbackLog.push_back(2);
}
void PostInitB()
{
    s_CallbackLog.push_back(20);
}
void CleanupA()
{
    s_CallbackLog.push_back(-1);
}
void CleanupB()
{
    s_CallbackLog.push_back(-2);
}
} // namespace

// Numbering walks the tree depth first with siblings in strcmp order. Here that gives Object 0,
// NamedObject 1, Mesh 2, Texture 3, CubemapArray 4, LowerResBlitTexture 5, RenderTexture 6,
// Texture2D 7, Cubemap 8, Texture2DArray 9 and Texture3D 10.
TEST_F(LocalTypeManagerTest, SiblingsAreNumberedByNameWhateverTheRegistrationOrder)
{
    // Registered deliberately out of order, children before their bases.
    TypeRecord* object = Register("Object", 0, nullptr, true);
    TypeRecord* named = Register("NamedObject", 130, object, true);
    TypeRecord* texture = Register("Texture", 27, named, true);
    TypeRecord* texture3D = Register("Texture3D", 117, texture);
    TypeRecord* cubemap = Register("Cubemap", 89, nullptr);
    TypeRecord* texture2D = Register("Texture2D", 28, texture);
    cubemap->base = texture2D; // bases may be filled in before numbering
    TypeRecord* renderTexture = Register("RenderTexture", 84, texture);
    TypeRecord* array = Register("Texture2DArray", 187, texture);
    TypeRecord* lowRes = Register("LowerResBlitTexture", 1480428607, texture);
    TypeRecord* cubemapArray = Register("CubemapArray", 188, texture);
    TypeRecord* mesh = Register("Mesh", 43, named);
    m_Manager->AssignRuntimeTypeIndices();

    EXPECT_EQ(0u, object->runtimeTypeIndex);
    // A descendant count includes the class itself: 11 is the whole tree, and 8 is Texture with
    // its seven descendants.
    EXPECT_EQ(11u, object->descendantCount);
    EXPECT_EQ(8u, texture->descendantCount);
    // Cubemap stands between Texture2D and Texture2DArray because it is a child of Texture2D, and
    // a subtree is finished before the next sibling starts.
    const std::vector<std::string> expected = {"Texture",   "CubemapArray", "LowerResBlitTexture", "RenderTexture",
                                               "Texture2D", "Cubemap",      "Texture2DArray",      "Texture3D"};
    EXPECT_EQ(expected, DerivedNames(texture, false));
    // Consecutive indices in exactly that order.
    const TypeRecord* order[] = {texture, cubemapArray, lowRes, renderTexture, texture2D, cubemap, array, texture3D};
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(texture->runtimeTypeIndex + i, order[i]->runtimeTypeIndex) << order[i]->className;
    // Mesh sorts before NamedObject's other child Texture.
    EXPECT_LT(mesh->runtimeTypeIndex, texture->runtimeTypeIndex);
    EXPECT_EQ(11u, m_Array->count);
    for (const TypeRecord* record : order)
        EXPECT_EQ(record, m_Array->types[record->runtimeTypeIndex]);
}

// The indices are Object 0, Component 1, Behaviour 2, Camera 3, Transform 4 and GameObject 5.
// Component has four classes in its subtree and so covers 1 to 4: Camera at 3 is inside,
// GameObject at 5 is not.
TEST_F(LocalTypeManagerTest, IsDerivedFromIsTheIndexRangeTest)
{
    TypeRecord* object = Register("Object", 0, nullptr, true);
    TypeRecord* component = Register("Component", 2, object);
    TypeRecord* behaviour = Register("Behaviour", 8, component, true);
    TypeRecord* camera = Register("Camera", 20, behaviour);
    TypeRecord* transform = Register("Transform", 4, component);
    TypeRecord* gameObject = Register("GameObject", 1, object);
    // This record is not handed to the registry, so it keeps the unassigned index. Such a class
    // derives from nothing, not even from itself, as the last case checks.
    TypeRecord* unnumbered = &m_Records.emplace_back();
    *unnumbered = TEVRA_UNREGISTERED_TYPE_RECORD;
    m_Manager->AssignRuntimeTypeIndices();

    struct Case
    {
        const TypeRecord* type;
        const TypeRecord* base;
        bool derived;
    };
    const Case cases[] = {
        {camera, camera, true},         {camera, behaviour, true},     {camera, component, true},
        {camera, object, true},         {transform, behaviour, false}, {behaviour, camera, false},
        {gameObject, component, false}, {object, component, false},    {component, gameObject, false},
        {unnumbered, object, false},    {object, unnumbered, false},   {unnumbered, unnumbered, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.derived, c.type->IsDerivedFrom(c.base)) << c.type->className << " from " << c.base->className;
}

// The starting class is part of its own result, but it is subject to the same filter: Texture is
// abstract and drops out when only non-abstract classes are wanted.
TEST_F(LocalTypeManagerTest, FindAllDerivedTypesCanLeaveOutAbstractClasses)
{
    TypeRecord* object = Register("Object", 0, nullptr, true);
    TypeRecord* texture = Register("Texture", 27, object, true);
    Register("Texture2D", 28, texture);
    Register("RenderTexture", 84, texture);
    Register("Mesh", 43, object);
    m_Manager->AssignRuntimeTypeIndices();

    EXPECT_EQ((std::vector<std::string>{"Texture", "RenderTexture", "Texture2D"}), DerivedNames(texture, false));
    EXPECT_EQ((std::vector<std::string>{"RenderTexture", "Texture2D"}), DerivedNames(texture, true));
    EXPECT_TRUE(DerivedNames(nullptr, false).empty());

    // Appends to what the array holds.
    dynamic_array<const TypeRecord*> result(kMemTempAlloc);
    // One entry is already there, so with RenderTexture and Texture2D added the size is 3 and the
    // first entry is untouched.
    result.push_back(object);
    m_Manager->FindAllDerivedTypes(texture, result, true);
    EXPECT_EQ(3u, result.size());
    EXPECT_EQ(object, result[0]);
}

// Value types have no base, so each becomes a root with a range of one. Object takes the range 0
// to 1 because class ID 0 is numbered first; int and void share 2 and 3, in an order the test
// leaves open because roots follow the order of the hash map.
TEST_F(LocalTypeManagerTest, ValueTypesAreRootsAfterTheObjectTree)
{
    TypeRecord* object = Register("Object", 0, nullptr, true);
    Register("GameObject", 1, object);
    TypeRecord intType = TEVRA_UNREGISTERED_TYPE_RECORD;
    TypeRecord voidType = TEVRA_UNREGISTERED_TYPE_RECORD;
    m_Manager->RegisterNonObjectType(100000, &intType, "int", "");
    m_Manager->RegisterNonObjectType(100011, &voidType, "void", "");
    m_Manager->AssignRuntimeTypeIndices();

    EXPECT_EQ(0u, object->runtimeTypeIndex);
    EXPECT_EQ(2u, object->descendantCount);
    for (const TypeRecord* value : {&intType, &voidType})
    {
        EXPECT_EQ(1u, value->descendantCount);
        EXPECT_GE(value->runtimeTypeIndex, object->descendantCount);
        EXPECT_EQ(nullptr, value->base);
        EXPECT_EQ(nullptr, value->factory);
        // The module is not set by RegisterNonObjectType, so this is the text of the unregistered
        // template.
        EXPECT_STREQ("undefined", value->module);
        EXPECT_EQ(0, value->size);
        EXPECT_FALSE(value->IsDerivedFrom(object));
    }
    EXPECT_EQ(&intType, m_Manager->FindTypeByName("int", false));
    EXPECT_EQ(4u, m_Array->count);
}

// A class ID maps to one record, so the second registration takes the ID over and the first class
// loses its name entry as well. The count of 2 after numbering is Object and SecondClass.
TEST_F(LocalTypeManagerTest, ConflictingClassIDsReportBothNamesAndTheLaterClassWins)
{
    TypeRecord* object = Register("Object", 0, nullptr, true);
    TypeRecord* first = Register("FirstClass", 500, object);
    LogCapture capture;
    TypeRecord* second = Register("SecondClass", 500, object);
    EXPECT_TRUE(capture.Contains(
        "ClassID 500 (SecondClass) conflicts with that of another class (FirstClass). Please resolve the conflict."))
        << capture.Text();
    EXPECT_EQ(second, m_Manager->FindTypeByClassID(500));
    EXPECT_EQ(second, m_Manager->FindTypeByName("SecondClass", false));
    // The replaced class is gone from both maps, so numbering does not give it an index.
    EXPECT_EQ(nullptr, m_Manager->FindTypeByName("FirstClass", false));
    m_Manager->AssignRuntimeTypeIndices();
    EXPECT_EQ(2u, m_Array->count);
    // Numbering reaches classes through the ID map, so a replaced record is not visited and keeps
    // the unassigned index it was registered with.
    EXPECT_FALSE(first->HasRuntimeTypeIndex());
}

// The exact lookup goes through the name hash, the other one compares every name without regard to
// case. Both need the full name, so the prefix GameObjec finds nothing, and a null name yields
// null instead of being hashed.
TEST_F(LocalTypeManagerTest, NameLookupIsExactUnlessAskedOtherwise)
{
    TypeRecord* object = Register("Object", 0, nullptr, true);
    TypeRecord* gameObject = Register("GameObject", 1, object);
    struct Case
    {
        const char* name;
        bool caseInsensitive;
        const TypeRecord* expected;
    };
    const Case cases[] = {
        {"GameObject", false, gameObject}, {"gameobject", false, nullptr},        {"gameobject", true, gameObject},
        {"GAMEOBJECT", true, gameObject},  {"GameObjec", true, nullptr},          {"", false, nullptr},
        {nullptr, true, nullptr},          {"Physics2DSettings", false, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, m_Manager->FindTypeByName(c.name, c.caseInsensitive)) << (c.name ? c.name : "null");
    EXPECT_EQ(nullptr, m_Manager->FindTypeByClassID(212));
}

// A stripped class stays known by its ID, so stored data that refers to it can still be
// recognised, but it gets neither a name entry nor an index. The count of 1 is Object alone.
TEST_F(LocalTypeManagerTest, StrippedClassesHaveNoNameAndNoIndex)
{
    TypeRecord* object = Register("Object", 0, nullptr, true);
    // The record needs no preparation, since RegisterType copies the whole of desc.init over it.
    TypeRecord& stripped = m_Records.emplace_back();
    TypeRegistrationDesc desc = {};
    desc.init = TEVRA_UNREGISTERED_TYPE_RECORD;
    desc.init.base = object;
    desc.init.className = "StrippedThing";
    desc.init.persistentTypeID = 77;
    desc.init.isStripped = true;
    desc.type = &stripped;
    m_Manager->RegisterType(desc);
    m_Manager->AssignRuntimeTypeIndices();
    EXPECT_EQ(&stripped, m_Manager->FindTypeByClassID(77));
    EXPECT_EQ(nullptr, m_Manager->FindTypeByName("StrippedThing", false));
    EXPECT_FALSE(stripped.HasRuntimeTypeIndex());
    EXPECT_EQ(1u, m_Array->count);
}

// A placeholder is a copy of the unregistered template with the requested ID filled in. Asking
// again returns the same pointer, so callers may compare placeholders by address.
TEST_F(LocalTypeManagerTest, PlaceholdersAreMadeOncePerClassID)
{
    const TypeRecord* first = m_Manager->GetPlaceholderType(212);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, m_Manager->GetPlaceholderType(212));
    EXPECT_NE(first, m_Manager->GetPlaceholderType(213));
    EXPECT_STREQ("[UNREGISTERED]", first->className);
    EXPECT_STREQ("", first->classNamespace);
    EXPECT_STREQ("undefined", first->module);
    EXPECT_EQ(212, first->persistentTypeID);
    EXPECT_EQ(-1, first->size);
    EXPECT_EQ(nullptr, first->factory);
    EXPECT_FALSE(first->HasRuntimeTypeIndex());
    // Placeholders are not registered classes.
    EXPECT_EQ(nullptr, m_Manager->FindTypeByClassID(212));
}

// Eight threads ask for the same 64 IDs, each in a different order, so that first requests for one
// ID collide. If two threads could both create a record, their pointers would differ.
TEST_F(LocalTypeManagerTest, PlaceholdersRequestedFromManyThreadsAgree)
{
    const int kThreads = 8;
    const int kIDs = 64;
    // Sized in full before the threads start. Each thread writes to its own inner vector, and the
    // results are read after the joins, so no lock is needed here.
    std::vector<std::vector<const TypeRecord*>> seen(kThreads, std::vector<const TypeRecord*>(kIDs));
    // Holds the threads back until all have been started; otherwise the first could finish before
    // the last begins.
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                while (!go.load())
                    std::this_thread::yield();
                for (int i = 0; i < kIDs; ++i)
                {
                    // 7 has no common factor with 64, so each thread visits every ID exactly once,
                    // starting at its own number. Thread 1 asks for 5001, 5008, 5015 and so on,
                    // and reaches 5000 at i = 9.
                    const int id = 5000 + (i * 7 + t) % kIDs;
                    seen[t][static_cast<size_t>(id - 5000)] = m_Manager->GetPlaceholderType(id);
                }
            });
    }
    go.store(true);
    for (std::thread& thread : threads)
        thread.join();
    for (int i = 0; i < kIDs; ++i)
    {
        for (int t = 1; t < kThreads; ++t)
            EXPECT_EQ(seen[0][static_cast<size_t>(i)], seen[t][static_cast<size_t>(i)]);
        EXPECT_EQ(5000 + i, seen[0][static_cast<size_t>(i)]->persistentTypeID);
    }
}

// Early has ID 10 and Late has 30, so init logs 1 then 2. Post-init logs 20 for Late alone, since
// Early passes none, and cleanup walks backwards: -2, then -1.
TEST_F(LocalTypeManagerTest, CallbacksRunByClassIDAndCleanupInReverse)
{
    TypeRecord* object = Register("Object", 0, nullptr, true);
    // Registered in descending ID order to show the walk sorts.
    Register("Late", 30, object, false, &InitB, &PostInitB, &CleanupB);
    Register("NoCallbacks", 20, object);
    Register("Early", 10, object, false, &InitA, nullptr, &CleanupA);
    // The list outlives a single test, so entries from an earlier run in the same process have to
    // go first.
    s_CallbackLog.clear();
    m_Manager->CallInitCallbacks();
    m_Manager->CallPostInitCallbacks();
    m_Manager->CallCleanupCallbacks();
    EXPECT_EQ((std::vector<int>{1, 2, 20, -2, -1}), s_CallbackLog);
}

// Indices are Object 0, A 1, C 2 and B 3. A alone carries the kind's key, so one bit is set, at
// index 1.
TEST_F(LocalTypeManagerTest, AttributeBitsFollowTheRuntimeIndices)
{
    // Has to precede the registrations, which would otherwise go to the manager being replaced.
    UseLocalAttributeKind();
    const TypeAttribute marked[] = {{&m_KindKey, &m_KindKey}};
    char otherKey = 0;
    // A key that belongs to no kind in the manager's list is passed over when the bits are filled.
    const TypeAttribute other[] = {{&otherKey, nullptr}};
    TypeRecord* object = Register("Object", 0, nullptr, true);
    TypeRecord* a = Register("A", 1, object, false, nullptr, nullptr, nullptr, marked, 1);
    TypeRecord* b = Register("B", 2, object, false, nullptr, nullptr, nullptr, other, 1);
    TypeRecord* c = Register("C", 3, a);
    m_Manager->AssignRuntimeTypeIndices();
    EXPECT_TRUE(m_Kind->IsSet(a));
    EXPECT_FALSE(m_Kind->IsSet(b));
    // Attributes are per class, not inherited.
    EXPECT_FALSE(m_Kind->IsSet(c));
    EXPECT_FALSE(m_Kind->IsSet(object));
    EXPECT_FALSE(m_Kind->IsSet(static_cast<const TypeRecord*>(nullptr)));
    EXPECT_EQ(&m_KindKey, a->FindAttribute(&m_KindKey));
    EXPECT_EQ(nullptr, b->FindAttribute(&m_KindKey));
}

// The class is still numbered, but as a root: Object has the range 0 to 0 and Orphan gets 1,
// outside it. The error appears during numbering, not at registration, because bases are not
// looked at before then.
TEST_F(LocalTypeManagerTest, ABaseThatIsNotRegisteredMakesTheClassARoot)
{
    TypeRecord* object = Register("Object", 0, nullptr, true);
    TypeRecord missingBase = TEVRA_UNREGISTERED_TYPE_RECORD;
    missingBase.className = "MissingBase";
    TypeRecord* orphan = Register("Orphan", 9, &missingBase);
    LogCapture capture;
    m_Manager->AssignRuntimeTypeIndices();
    EXPECT_TRUE(capture.Contains("Orphan derives from MissingBase, which is not registered")) << capture.Text();
    EXPECT_TRUE(orphan->HasRuntimeTypeIndex());
    EXPECT_FALSE(orphan->IsDerivedFrom(object));
    EXPECT_FALSE(missingBase.HasRuntimeTypeIndex());
}

// B is registered before A, yet A gets 1 and B gets 2. A second pass clears all indices first and
// so arrives at the same numbers instead of continuing from the old ones.
TEST_F(LocalTypeManagerTest, NumberingTwiceGivesTheSameIndices)
{
    TypeRecord* object = Register("Object", 0, nullptr, true);
    TypeRecord* b = Register("B", 2, object);
    TypeRecord* a = Register("A", 1, object);
    m_Manager->AssignRuntimeTypeIndices();
    const uint32_t first[] = {object->runtimeTypeIndex, a->runtimeTypeIndex, b->runtimeTypeIndex};
    m_Manager->AssignRuntimeTypeIndices();
    EXPECT_EQ(first[0], object->runtimeTypeIndex);
    EXPECT_EQ(first[1], a->runtimeTypeIndex);
    EXPECT_EQ(first[2], b->runtimeTypeIndex);
    EXPECT_EQ(3u, object->descendantCount);
    EXPECT_EQ(3u, m_Array->count);
}

// The replaced record and the new one are the same object here, so its name entry must survive the
// conflict handling.
TEST_F(LocalTypeManagerTest, RegisteringTheSameClassTwiceIsAConflictToo)
{
    TypeRecord* object = Register("Object", 0, nullptr, true);
    TypeRegistrationDesc desc = {};
    // A copy, because RegisterType writes desc.init into the very record it was taken from.
    desc.init = *object;
    desc.type = object;
    LogCapture capture;
    m_Manager->RegisterType(desc);
    EXPECT_TRUE(capture.Contains("ClassID 0 (Object) conflicts with that of another class (Object)")) << capture.Text();
    EXPECT_EQ(object, m_Manager->FindTypeByName("Object", false));
    EXPECT_EQ(object, m_Manager->FindTypeByClassID(0));
}

// The late class is entered in both maps and can be found by name, but no index is handed out
// until numbering runs again. Without an index it does not count as derived from its own base.
TEST_F(LocalTypeManagerTest, RegisteringAfterNumberingIsReported)
{
    TypeRecord* object = Register("Object", 0, nullptr, true);
    m_Manager->AssignRuntimeTypeIndices();
    LogCapture capture;
    TypeRecord* late = Register("Late", 5, object);
    EXPECT_TRUE(capture.Contains("registered after runtime type indices were assigned")) << capture.Text();
    EXPECT_FALSE(late->HasRuntimeTypeIndex());
    EXPECT_FALSE(late->IsDerivedFrom(object));
    EXPECT_EQ(late, m_Manager->FindTypeByName("Late", false));
}
