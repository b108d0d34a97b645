// The unused-asset collection asks the scripting runtime which engine objects script objects
// still hold: an asset that only a script's static field names survives it.
#include <gtest/gtest.h>
#include <vector>
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Tests/ScriptingTestMain.h"
#include "Runtime/Managed/ScriptAsset.h"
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

void DefineLivenessHolder(osk::Image& image)
{
    osk::Class* engineObject = osk::FindClass(osk::FindImage(kCoreModule), "TevraEngine", "Object");
    osk::ClassBuilder(image, kNamespace, "LivenessHolder", sizeof(osk::Object))
        .StaticField("s_Held", osk::ByVal(engineObject), &s_Held)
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
        const char* const arguments[] = {"ScriptingTests", nullptr};
        CleanupScriptingRuntime();
        ASSERT_TRUE(InitializeScriptingRuntime(GetTestManagedFolder(), GetTestManagedFolder(), 1, arguments));
        ScriptFieldTest::SetUp();
        m_Protection.Protect();
    }
    void TearDown() override
    {
        s_Held = nullptr;
        for (int32_t id : m_Made)
        {
            if (Object* object = Object::IDToPointer(id))
                DestroySingleObject(object);
        }
        m_Protection.Restore();
        ScriptFieldTest::TearDown();
    }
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
    osk::StoreReference(&s_Held, Scripting::GetOrCreateScriptingWrapper(Object::IDToPointer(held)).Get());

    UnloadUnusedAssets(true, false);
    EXPECT_TRUE(Alive(held)) << "held by a script";
    EXPECT_FALSE(Alive(loose));

    s_Held = nullptr;
    UnloadUnusedAssets(true, false);
    EXPECT_FALSE(Alive(held)) << "let go";
}
