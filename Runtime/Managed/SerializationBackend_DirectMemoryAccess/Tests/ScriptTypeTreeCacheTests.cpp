// The type-tree cache keeps one tree per script class for script behaviours: behaviours of one
// class share it, another class gets its own, a behaviour without a script instance is never
// kept, and reloading the script classes empties the cache.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Runtime/Managed/ScriptAsset.h"
#include "Runtime/Managed/ScriptBehaviour.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/Tests/ScriptFieldTestFixture.h"
#include "Runtime/Scripting/ScriptClassHash.h"
#include "Runtime/Scripting/ScriptingThreadAttachScope.h"
#include "Runtime/Scripting/Tests/ManagerTestImages.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeCache.h"
#include "Runtime/Testing/ThreadTestHelpers.h"

namespace
{
using namespace fieldtests;

// FieldTests.TreeCacheAlpha and FieldTests.TreeCacheBeta: two behaviour classes of different
// layouts.
struct TreeCacheAlphaObject : managertests::EngineObject
{
    float m_Speed;
};
OSK_SCRIPT_CLASS(TreeCacheAlphaObject);

struct TreeCacheBetaObject : managertests::EngineObject
{
    int32_t m_Count;
    osk::String* m_Label;
};
OSK_SCRIPT_CLASS(TreeCacheBetaObject);

// FieldTests.TreeCacheChanging: declares m_Speed only until a test adds m_Added (the space for it
// is in the instance from the start), as a changed assembly would.
struct TreeCacheChangingObject : managertests::EngineObject
{
    float m_Speed;
    int32_t m_Added;
};
OSK_SCRIPT_CLASS(TreeCacheChangingObject);

// The three classes derive from ScriptBehaviour, so their script fields come after the behaviour's
// own in a tree. The offsets are taken from the native structs above, which have to match the
// declared field types.
void DefineTreeCacheBehaviours(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    osk::Class* behaviour = osk::FindClass(osk::FindImage(kCoreModule), "TevraEngine", "ScriptBehaviour");
    osk::ClassBuilder(image, kNamespace, "TreeCacheAlpha", sizeof(TreeCacheAlphaObject))
        .Parent(behaviour)
        .Field("m_Speed", osk::ByVal(c.single), osk::OffsetOf(&TreeCacheAlphaObject::m_Speed))
        .Done();
    osk::ClassBuilder(image, kNamespace, "TreeCacheBeta", sizeof(TreeCacheBetaObject))
        .Parent(behaviour)
        .Field("m_Count", osk::ByVal(c.int32), osk::OffsetOf(&TreeCacheBetaObject::m_Count))
        .Field("m_Label", osk::ByVal(c.string), osk::OffsetOf(&TreeCacheBetaObject::m_Label))
        .Done();
    osk::ClassBuilder(image, kNamespace, "TreeCacheChanging", sizeof(TreeCacheChangingObject))
        .Parent(behaviour)
        .Field("m_Speed", osk::ByVal(c.single), osk::OffsetOf(&TreeCacheChangingObject::m_Speed))
        .Done();
}
osk::ImageRegistration s_TreeCacheBehaviours(kImage, &DefineTreeCacheBehaviours, 520);

// The options help decide which cached tree is served, so lookups that are meant to share a tree
// have to pass the same ones.
const uint32_t kFileOptions = kTransferPlayerFile | kTransferGeneratedTypeTree;

// Lists the top level only, in tree order. Script fields stand last, which is why the tests look
// at the end of the list and need not know the behaviour's own fields; without script fields the
// last one is "m_Name".
std::vector<std::string> FieldNames(const TypeTree& tree)
{
    std::vector<std::string> names;
    for (TypeTreeIterator it = tree.Root().Children(); !it.IsNull(); it = it.Next())
        names.push_back(it.Name());
    return names;
}

class ScriptTypeTreeCacheTest : public ScriptFieldTest
{
protected:
    void SetUp() override
    {
        ScriptFieldTest::SetUp();
        // The cache outlives a single test, and the counts checked below are only right if it
        // starts out empty.
        FlushTypeTreeCaches();
    }
    void TearDown() override
    {
        // Flushed before the base class tears down, so that no tree of this test's classes is left
        // for the next one.
        FlushTypeTreeCaches();
        ScriptFieldTest::TearDown();
    }

    // Makes a new script asset on every call, even for a class used before. Two behaviours of one
    // class thus have different scripts, and a tree they share must have been found by class and
    // not by asset.
    ScriptBehaviour& Behaviour(const char* className)
    {
        ScriptAsset* script = CreateEngineObject<ScriptAsset>();
        script->Init(core::string(), core::string(className), core::string(kNamespace), core::string(kImage));
        script->AwakeFromLoad(kAwakeFromLoadFromCode);
        ScriptBehaviour* behaviour = CreateEngineObject<ScriptBehaviour>();
        behaviour->GetManagedReference().SetScript(*behaviour, script->GetInstanceID());
        EXPECT_NE(behaviour->GetInstance(), SCRIPTING_NULL) << className;
        return *behaviour;
    }
};

TEST_F(ScriptTypeTreeCacheTest, BehavioursOfOneScriptClassShareOneCachedTree)
{
    ScriptBehaviour& first = Behaviour("TreeCacheAlpha");
    ScriptBehaviour& second = Behaviour("TreeCacheAlpha");
    TypeTree a;
    TypeTree b;
    ASSERT_TRUE(GenerateTypeTreeCached(&first, kFileOptions, a));
    ASSERT_TRUE(GenerateTypeTreeCached(&second, kFileOptions, b));
    // Compares addresses and not contents: two trees generated separately would look alike but
    // have their own data.
    EXPECT_EQ(&a.GetData(), &b.GetData()) << "the second behaviour is served the first one's tree";
    EXPECT_EQ(GetTypeTreeCacheCount(), 1u);
    EXPECT_EQ(FieldNames(a).back(), "m_Speed");
    // Other options are another layout.
    TypeTree c;
    ASSERT_TRUE(GenerateTypeTreeCached(&first, kTransferNoHierarchyLinks, c));
    EXPECT_NE(&a.GetData(), &c.GetData());
}

TEST_F(ScriptTypeTreeCacheTest, EachScriptClassGetsItsOwnTree)
{
    ScriptBehaviour& alpha = Behaviour("TreeCacheAlpha");
    ScriptBehaviour& beta = Behaviour("TreeCacheBeta");
    TypeTree a;
    TypeTree b;
    ASSERT_TRUE(GenerateTypeTreeCached(&alpha, kFileOptions, a));
    ASSERT_TRUE(GenerateTypeTreeCached(&beta, kFileOptions, b));
    EXPECT_NE(&a.GetData(), &b.GetData());
    EXPECT_EQ(GetTypeTreeCacheCount(), 2u);
    const std::vector<std::string> betaFields = FieldNames(b);
    // The size is unsigned, so size() - 2 would wrap round to a huge index for a shorter list.
    ASSERT_GE(betaFields.size(), 2u);
    EXPECT_EQ(betaFields[betaFields.size() - 2], "m_Count");
    EXPECT_EQ(betaFields.back(), "m_Label");

    // Behaviours of different script classes do not copy into each other; of one class they do.
    ScriptBehaviour& otherAlpha = Behaviour("TreeCacheAlpha");
    // Set to 2.5 so that the copy at the end has something to show; the copy to beta in between
    // has to be refused with a message.
    static_cast<TreeCacheAlphaObject*>(alpha.GetInstance().Get())->m_Speed = 2.5f;
    {
        LogCapture log;
        CopySerialized(alpha, beta);
        EXPECT_TRUE(log.Contains("Source and Destination Types do not match"));
    }
    CopySerialized(alpha, otherAlpha);
    EXPECT_EQ(static_cast<TreeCacheAlphaObject*>(otherAlpha.GetInstance().Get())->m_Speed, 2.5f);
}

TEST_F(ScriptTypeTreeCacheTest, ABehaviourWithoutAnInstanceIsGeneratedButNotKept)
{
    // No script is set, so this behaviour has no instance and no script class to keep a tree
    // under.
    ScriptBehaviour* bare = CreateEngineObject<ScriptBehaviour>();
    TypeTree first;
    TypeTree second;
    // False does not mean that there is no tree: the result is filled, as the field names below
    // show, but it was not put in the cache.
    EXPECT_FALSE(GenerateTypeTreeCached(bare, kFileOptions, first));
    EXPECT_FALSE(GenerateTypeTreeCached(bare, kFileOptions, second));
    EXPECT_EQ(GetTypeTreeCacheCount(), 0u);
    // Both calls generated a tree of their own, since the first was not kept.
    EXPECT_NE(&first.GetData(), &second.GetData());
    EXPECT_EQ(FieldNames(first).back(), "m_Name") << "no script fields without an instance";

    // The bare layout is not served to a behaviour that has an instance, nor the other way round.
    ScriptBehaviour& alpha = Behaviour("TreeCacheAlpha");
    TypeTree withInstance;
    ASSERT_TRUE(GenerateTypeTreeCached(&alpha, kFileOptions, withInstance));
    TypeTree bareAgain;
    // A tree for a ScriptBehaviour is in the cache by now, alpha's, and must not be taken for this
    // one: it would list m_Speed at the end.
    EXPECT_FALSE(GenerateTypeTreeCached(bare, kFileOptions, bareAgain));
    EXPECT_EQ(FieldNames(bareAgain).back(), "m_Name");
}

TEST_F(ScriptTypeTreeCacheTest, ReloadingTheScriptClassesFlushesTheCache)
{
    ScriptBehaviour& changing = Behaviour("TreeCacheChanging");
    TypeTree before;
    ASSERT_TRUE(GenerateTypeTreeCached(&changing, kFileOptions, before));
    ASSERT_EQ(GetTypeTreeCacheCount(), 1u);
    ASSERT_EQ(FieldNames(before).back(), "m_Speed");
    const uint64_t hash = GetScriptClassHash(Scripting::GetObjectClass(changing.GetInstance()));
    // The class's hash is the one that its image, namespace and name give, so a class changed
    // under the same name cannot be counted on to look new. A tree kept over the change would
    // describe the old fields.
    EXPECT_EQ(hash, GetScriptClassHash(kImage, kNamespace, "TreeCacheChanging"));

    // The class changes under the same name, then the scripting manager loads its assemblies
    // again. The field is taken away at the end, so the class is as defined for later tests.
    osk::Class* klass = GetClass("TreeCacheChanging");
    ASSERT_NE(klass, nullptr);
    // Building on an existing class appends to its fields, so m_Added ends up after m_Speed.
    osk::ClassBuilder(klass)
        .Field("m_Added", osk::ByVal(osk::Corlib().int32), osk::OffsetOf(&TreeCacheChangingObject::m_Added))
        .Done();
    // The destructor also runs when an ASSERT leaves the test early. It removes the last field,
    // which is m_Added as long as nothing else is appended to the class.
    struct Restore
    {
        osk::Class* klass;
        ~Restore() { klass->fields.pop_back(); }
    } restore{klass};
    {
        LogCapture quiet;
        // The reload under test: this call makes the manager load its assemblies again, which has
        // to empty the cache.
        m_Manager->AwakeFromLoad(kAwakeFromLoadFromCode);
    }
    // Has to be read before the next lookup, which fills the cache again.
    EXPECT_EQ(GetTypeTreeCacheCount(), 0u);
    EXPECT_EQ(FieldNames(before).back(), "m_Speed") << "a tree handed out earlier stays valid";

    // Behaviours of the same class, the one from before and a new one, get the layout as it is now.
    ScriptBehaviour& loadedAfter = Behaviour("TreeCacheChanging");
    // The first pass generates the new tree and the second is served from the cache, so the count
    // afterwards is 1 although two behaviours asked.
    for (ScriptBehaviour* behaviour : {&changing, &loadedAfter})
    {
        TypeTree after;
        ASSERT_TRUE(GenerateTypeTreeCached(behaviour, kFileOptions, after));
        EXPECT_NE(&before.GetData(), &after.GetData());
        const std::vector<std::string> fields = FieldNames(after);
        ASSERT_GE(fields.size(), 2u);
        EXPECT_EQ(fields[fields.size() - 2], "m_Speed");
        EXPECT_EQ(fields.back(), "m_Added");
    }
    EXPECT_EQ(GetTypeTreeCacheCount(), 1u);
}

TEST_F(ScriptTypeTreeCacheTest, ConcurrentLookupsShareOneTree)
{
    // Behaviours 0 and 2 are Alpha, 1 and 3 Beta, so for each class two threads compete to
    // generate its tree. They are made here, before the threads start.
    std::vector<ScriptBehaviour*> behaviours;
    for (int i = 0; i < 4; ++i)
        behaviours.push_back(&Behaviour(i % 2 == 0 ? "TreeCacheAlpha" : "TreeCacheBeta"));
    constexpr int kThreads = 4;
    constexpr int kRounds = 50;
    threadtests::RunConcurrently(kThreads,
                                 [&](int thread)
                                 {
                                     // A thread has to be attached to the scripting runtime while
                                     // it works with script classes; the scope covers all of its
                                     // rounds.
                                     ScriptingThreadAttachScope attach(Scripting::GetDomain());
                                     // The early rounds can race to generate a tree, the later
                                     // ones to look it up. Together the 4 threads make 200
                                     // lookups, which must leave only two trees.
                                     for (int round = 0; round < kRounds; ++round)
                                     {
                                         TypeTree tree;
                                         GenerateTypeTreeCached(behaviours[static_cast<size_t>(thread)], kFileOptions,
                                                                tree);
                                         EXPECT_GT(tree.GetNodeCount(), 0);
                                     }
                                 });
    EXPECT_EQ(GetTypeTreeCacheCount(), 2u) << "one tree per script class, whoever generated it first";
    TypeTree alpha;
    TypeTree beta;
    // Asked for again on this thread, to see that each class ended up with its own fields and not
    // the other's.
    ASSERT_TRUE(GenerateTypeTreeCached(behaviours[0], kFileOptions, alpha));
    ASSERT_TRUE(GenerateTypeTreeCached(behaviours[1], kFileOptions, beta));
    EXPECT_EQ(FieldNames(alpha).back(), "m_Speed");
    EXPECT_EQ(FieldNames(beta).back(), "m_Label");
}
} // namespace
