/*
 * Checks that starting the particles module twice keeps one global interface, that stopping it
 * removes only the module's own, and that the registry's phases hold both functions. The interface
 * is shared by the whole process, so the fixture stops the module before each test and restores
 * its earlier state afterwards.
 */
#include <gtest/gtest.h>
#include "Modules/ParticleSystem/ParticlesModule.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Modules/ModuleRegistry.h"

namespace
{
// Leaves the module as the test found it.
class ParticlesModuleTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Has to be read before the cleanup below, which would otherwise make it false every time.
        m_WasInitialized = IsParticlesModuleInitialized();
        CleanupParticlesModule();
    }
    void TearDown() override
    {
        CleanupParticlesModule();
        if (m_WasInitialized)
            InitializeParticlesModule();
    }
    bool m_WasInitialized = false;
};
} // namespace

TEST_F(ParticlesModuleTest, StartUpTwiceInstallsOneInterface)
{
    EXPECT_EQ(GetParticlesInterface(), nullptr);
    InitializeParticlesModule();
    IParticleSystem* installed = GetParticlesInterface();
    ASSERT_NE(installed, nullptr);
    EXPECT_NE(dynamic_cast<ParticlesModule*>(installed), nullptr);
    InitializeParticlesModule();
    EXPECT_EQ(GetParticlesInterface(), installed);
    installed->SyncAllSystems(); // nothing runs: returns at once
    CleanupParticlesModule();
    EXPECT_EQ(GetParticlesInterface(), nullptr);
    EXPECT_FALSE(IsParticlesModuleInitialized());
}

TEST_F(ParticlesModuleTest, ShutDownWithoutStartUpDoesNothing)
{
    // An interface some other owner installed is left alone.
    class Other : public IParticleSystem
    {
    public:
        void SyncAllSystems() override {}
    } other;
    SetParticlesInterface(&other);
    CleanupParticlesModule();
    EXPECT_EQ(GetParticlesInterface(), &other);
    SetParticlesInterface(nullptr);
}

TEST_F(ParticlesModuleTest, TheRegistryPhasesStartAndStopTheModule)
{
    ModuleRegistry& registry = GetModuleRegistry();
    EXPECT_TRUE(registry.GetInitializePhase().Contains(&InitializeParticlesModule));
    EXPECT_TRUE(registry.GetCleanupPhase().Contains(&CleanupParticlesModule));
}
