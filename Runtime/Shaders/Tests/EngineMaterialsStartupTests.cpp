// The engine's own materials across start-up: the material for empty renderer slots is made by
// the graphics start-up's callback list, once however often graphics start, and the class
// clean-up takes the callback off the list and forgets the cached materials.
#include <gtest/gtest.h>
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

namespace
{
class EngineMaterialsStartupTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // This fixture brings the engine up itself: the tests' shared object model goes first.
        StopObjectModelForTests();
        ASSERT_TRUE(StartEngine());
        ASSERT_TRUE(CreateNullGfxDevice());
    }
    void TearDown() override
    {
        CleanupEngine();
        DestroyGfxDevice();
    }

    static bool StartEngine()
    {
        EngineInitializationOptions options;
        options.linkedClassModule = "Tests";
        return InitializeEngineNoGraphics(options);
    }

    static bool StartupListHoldsTheMaker()
    {
        return GlobalCallbacks::Get().afterEngineGraphicsInit.Contains(&Material::MakeDefaultMaterialForEmptySlots);
    }
};
} // namespace

TEST_F(EngineMaterialsStartupTest, GraphicsStartUpMakesTheEmptySlotMaterialOnce)
{
    EXPECT_TRUE(StartupListHoldsTheMaker()) << "registered by the class set-up";
    EXPECT_EQ(nullptr, Material::GetDefaultMaterialForEmptySlots()) << "not before graphics start";
    ASSERT_TRUE(InitializeEngineGraphics());
    Material* made = Material::GetDefaultMaterialForEmptySlots();
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(0, made->GetShaderPPtr().GetInstanceID()) << "no shader: drawn with the error shader";
    EXPECT_EQ(Material::kEngineMaterialHideFlags, made->GetHideFlags());
    EXPECT_EQ(made, Object::IDToPointer(made->GetInstanceID()));
    for (int restart = 0; restart < 2; ++restart)
    {
        ASSERT_TRUE(CleanupEngineGraphics());
        ASSERT_TRUE(InitializeEngineGraphics());
        EXPECT_EQ(made, Material::GetDefaultMaterialForEmptySlots()) << restart;
    }
}

TEST_F(EngineMaterialsStartupTest, TheClassCleanUpTakesTheMakerOffTheListAndForgetsTheMaterials)
{
    ASSERT_TRUE(InitializeEngineGraphics());
    ASSERT_NE(nullptr, Material::GetDefaultMaterialForEmptySlots());
    ASSERT_NE(nullptr, Material::GetStencilWriteMaterial());
    CleanupEngine();
    EXPECT_FALSE(StartupListHoldsTheMaker());
    EXPECT_EQ(nullptr, Material::GetDefaultMaterialForEmptySlots());
    // The next engine registers it again, and its graphics start-up makes a new one.
    ASSERT_TRUE(StartEngine());
    EXPECT_TRUE(StartupListHoldsTheMaker());
    EXPECT_EQ(nullptr, Material::GetDefaultMaterialForEmptySlots());
    ASSERT_TRUE(InitializeEngineGraphics());
    EXPECT_NE(nullptr, Material::GetDefaultMaterialForEmptySlots());
}
