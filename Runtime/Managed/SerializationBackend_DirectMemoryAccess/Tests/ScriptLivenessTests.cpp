// The unused-asset collection asks the scripting runtime which engine objects script objects
// still hold: an asset that only a script's static field names survives it.
#include <gtest/gtest.h>
#include <vector>
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Tests/ScriptingTestMain.h"
#include "Runtime/Scripting/Tests/ManagerTestImages.h"
#include "Runtime/Managed/ScriptAsset.h"
#include "Runtime/Managed/ScriptBehaviour.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/Tests/ScriptFieldTestFixture.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Scripting/ScriptingRuntimeStartup.h"
#include "Runtime/Scripting/ScriptingWrapperCreation.h"
#include "Runtime/Testing/UnloadTestFixture.h"

namespace
{
using namespace fieldtests;

// FieldTests.LivenessHolder.s_Held: a static field of type TevraEngine.Object.
osk::Object* s_Held = nullptr;

// FieldTests.LivenessBehaviour: a behaviour whose field m_Held names an engine object.
struct LivenessBehaviourObject : managertests::EngineObject
{
    osk::Object* m_Held;
};
OSK_SCRIPT_CLASS(LivenessBehaviourObject);

void DefineLivenessHolder(osk::Image& image)
{
    osk::Image* core = osk::FindImage(kCoreModule);
    osk::Class* engineObject = osk::FindClass(core, "TevraEngine", "Object");
    // The class adds no instance fields, so its size is that of a bare object. The static's
    // storage is the native variable s_Held, whose address goes to the builder; a test sets the
    // script's static by writing that variable.
    osk::ClassBuilder(image, kNamespace, "LivenessHolder", sizeof(osk::Object))
        .StaticField("s_Held", osk::ByVal(engineObject), &s_Held)
        .Done();
    osk::ClassBuilder(image, kNamespace, "LivenessBehaviour", sizeof(LivenessBehaviourObject))
        .Parent(osk::FindClass(core, "TevraEngine", "ScriptBehaviour"))
        .Field("m_Held", osk::ByVal(engineObject), osk::OffsetOf(&LivenessBehaviourObject::m_Held))
        .Done();
}
osk::ImageRegistration s_LivenessHolder(kImage, &DefineLivenessHolder, 700);

class ScriptLivenessTest : public ScriptFieldTest
{
protected:
    // The runtime started the player's way (the test executable starts it bare); everything
    // already in memory stays whatever the collection decides.
    void SetUp() override
    {
        // The count passed below is 1, as the closing nullptr is not counted.
        const char* const arguments[] = {"ScriptingTests", nullptr};
        CleanupScriptingRuntime();
        ASSERT_TRUE(InitializeScriptingRuntime(GetTestManagedFolder(), GetTestManagedFolder(), 1, arguments));
        ScriptFieldTest::SetUp();
        // Comes after the base SetUp, so that objects made there are protected too. Assets that a
        // test makes later are not, which leaves them to the collection.
        m_Protection.Protect();
    }
    void TearDown() override
    {
        // Let go of first, so that the static does not name an object destroyed below.
        s_Held = nullptr;
        for (int32_t id : m_Made)
        {
            // The collection may have destroyed the object already, in which case its ID leads to
            // null.
            if (Object* object = Object::IDToPointer(id))
                DestroySingleObject(object);
        }
        m_Protection.Restore();
        ScriptFieldTest::TearDown();
    }
    // Hands out the ID and not the pointer: after a collection the object may be gone, and only
    // the ID can still be asked about.
    int32_t MakeAsset()
    {
        ScriptAsset* asset = CreateObjectFromCode<ScriptAsset>();
        asset->SetIsPersistent(true);
        m_Made.push_back(asset->GetInstanceID());
        return asset->GetInstanceID();
    }
    static bool Alive(int32_t id) { return Object::IDToPointer(id) != nullptr; }

    std::vector<int32_t> m_Made;
    ExistingObjectsProtection m_Protection;
};
} // namespace

TEST_F(ScriptLivenessTest, AnAssetThatOnlyAScriptStaticHoldsSurvivesTheCollection)
{
    const int32_t held = MakeAsset();
    const int32_t loose = MakeAsset();
    // The static holds the asset's script-side wrapper, so the collection has to get from that
    // wrapper back to the engine object.
    osk::StoreReference(&s_Held, Scripting::GetOrCreateScriptingWrapper(Object::IDToPointer(held)).Get());

    UnloadUnusedAssets(true, false);
    EXPECT_TRUE(Alive(held)) << "held by a script";
    // The control: without it, a collection that removes nothing would pass the check above.
    EXPECT_FALSE(Alive(loose));

    // With the static cleared, the same asset goes, which proves that nothing else had kept it.
    s_Held = nullptr;
    UnloadUnusedAssets(true, false);
    EXPECT_FALSE(Alive(held)) << "let go";
}

TEST_F(ScriptLivenessTest, ABehaviourKeepsItsScriptAndWhatItsInstanceHolds)
{
    ScriptAsset* script = CreateObjectFromCode<ScriptAsset>();
    m_Made.push_back(script->GetInstanceID());
    // The script finds its class by name, namespace and image, so these are set before
    // AwakeFromLoad.
    script->Init(core::string(), core::string("LivenessBehaviour"), core::string(kNamespace), core::string(kImage));
    script->AwakeFromLoad(kAwakeFromLoadFromCode);
    ScriptBehaviour* behaviour = CreateObjectFromCode<ScriptBehaviour>();
    // Put in front of the script, because TearDown destroys in list order and the behaviour should
    // go before the script it uses.
    m_Made.insert(m_Made.begin(), behaviour->GetInstanceID());
    // Gives the behaviour its script, and with it the instance fetched on the next line.
    behaviour->GetManagedReference().SetScript(*behaviour, script->GetInstanceID());
    auto* instance = static_cast<LivenessBehaviourObject*>(behaviour->GetInstance().Get());
    ASSERT_NE(instance, nullptr);
    const int32_t held = MakeAsset();
    osk::StoreReference(&instance->m_Held, Scripting::GetOrCreateScriptingWrapper(Object::IDToPointer(held)).Get());
    behaviour->SetHideFlags(behaviour->GetHideFlags() | 32); // kept, so traced
    // Taken before the collection, since the pointer could not be used afterwards if the script
    // were destroyed.
    const int32_t scriptID = script->GetInstanceID();

    UnloadUnusedAssets(true, false);
    EXPECT_TRUE(Alive(scriptID)) << "the behaviour's script";
    EXPECT_TRUE(Alive(held)) << "held by the behaviour's instance";
}

// What a script field reaches is traced in turn, within the same collection: a persistent
// behaviour that only another behaviour's field holds keeps its own script, as a prefab held by a
// script keeps its game object.
TEST_F(ScriptLivenessTest, WhatAScriptFieldReachesKeepsWhatItReferencesInTurn)
{
    // Makes a behaviour with a script asset of its own, so that the survival of each script can be
    // told apart. The script's ID comes back through scriptID, and the behaviour goes to the front
    // of m_Made, to be destroyed before the scripts.
    auto makeBehaviour = [this](bool persistent, int32_t& scriptID)
    {
        ScriptAsset* script = CreateObjectFromCode<ScriptAsset>();
        m_Made.push_back(script->GetInstanceID());
        script->Init(core::string(), core::string("LivenessBehaviour"), core::string(kNamespace), core::string(kImage));
        script->AwakeFromLoad(kAwakeFromLoadFromCode);
        script->SetIsPersistent(true);
        ScriptBehaviour* behaviour = CreateObjectFromCode<ScriptBehaviour>();
        m_Made.insert(m_Made.begin(), behaviour->GetInstanceID());
        behaviour->GetManagedReference().SetScript(*behaviour, script->GetInstanceID());
        behaviour->SetIsPersistent(persistent);
        scriptID = script->GetInstanceID();
        return behaviour;
    };
    int32_t holderScript = 0;
    int32_t heldScript = 0;
    // The holder is kept by its hide flags, set below. The held behaviour is persistent and gets
    // no such flag, so it depends on the holder's field.
    ScriptBehaviour* holder = makeBehaviour(false, holderScript);
    ScriptBehaviour* held = makeBehaviour(true, heldScript);
    auto* instance = static_cast<LivenessBehaviourObject*>(holder->GetInstance().Get());
    ASSERT_NE(instance, nullptr);
    ASSERT_NE(held->GetInstance().Get(), nullptr);
    osk::StoreReference(&instance->m_Held, Scripting::GetOrCreateScriptingWrapper(held).Get());
    holder->SetHideFlags(holder->GetHideFlags() | 32); // kept, so traced
    const int32_t heldID = held->GetInstanceID();

    UnloadUnusedAssets(true, false);
    EXPECT_TRUE(Alive(heldID)) << "held by the holder's instance";
    // The path is holder, its instance, m_Held, the held behaviour, then that behaviour's script.
    // If an object found through a script field were marked but not traced further, heldID would
    // survive and heldScript would not.
    EXPECT_TRUE(Alive(heldScript)) << "the held behaviour's script, reached through it";
    EXPECT_TRUE(Alive(holderScript));
}
