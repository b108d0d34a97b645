/*
 * Tests the registry's record list, its phases and the one-time initialisation. Most cases build a
 * registry of their own; the last one uses the process-wide registry and so must allow for what
 * ran before it. The callbacks take no test object, so they report through file-level variables,
 * and the fixture empties the shared call list before each test.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Runtime/Modules/ModuleRegistry.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
std::vector<std::string> s_Calls;

void SecondPhaseA()
{
    s_Calls.push_back("secondA");
}
void SecondPhaseB()
{
    s_Calls.push_back("secondB");
}

struct PhaseFixture : testing::Test
{
    void SetUp() override { s_Calls.clear(); }
};
} // namespace

using ModuleRegistryTests = PhaseFixture;

TEST_F(ModuleRegistryTests, RegisteredModulesAreFoundAndTheirFlagsFollowThePhases)
{
    ModuleRegistry registry;
    const ModuleRegistrationInfo physics = {nullptr, 0};
    // The table pointer is just some non-null address; the count of 3 is what the test reads back.
    const ModuleRegistrationInfo audio = {&physics, 3};
    // Holds the same values as physics, so the lookup below passes only if records are compared by
    // address.
    const ModuleRegistrationInfo absent = {nullptr, 0};
    bool physicsInitialized = false;
    bool audioInitialized = false;
    registry.RegisterModule(&physics, &SecondPhaseA, &physicsInitialized);
    registry.RegisterModule(&audio, &SecondPhaseB, &audioInitialized);

    EXPECT_TRUE(registry.ContainsModule(&physics));
    EXPECT_TRUE(registry.ContainsModule(&audio));
    EXPECT_FALSE(registry.ContainsModule(&absent));
    ASSERT_EQ(2u, registry.GetModules().size());
    EXPECT_EQ(&physics, registry.GetModules()[0]);
    EXPECT_EQ(3u, registry.GetModules()[1]->entryCount);
    EXPECT_EQ(2u, registry.GetInitializePhase().GetCount());
    EXPECT_EQ(2u, registry.GetCleanupPhase().GetCount());

    registry.RunInitializePhase();
    EXPECT_TRUE(physicsInitialized);
    EXPECT_TRUE(audioInitialized);
    registry.RunSecondPhase();
    // The second phase must run in registration order.
    EXPECT_EQ((std::vector<std::string>{"secondA", "secondB"}), s_Calls);
    registry.RunCleanupPhase();
    EXPECT_FALSE(physicsInitialized);
    EXPECT_FALSE(audioInitialized);
}

TEST_F(ModuleRegistryTests, ARecordIsListedOnce)
{
    ModuleRegistry registry;
    const ModuleRegistrationInfo module = {nullptr, 0};
    bool initialized = false;
    registry.RegisterModule(&module, nullptr, &initialized);
    // Capturing starts after the accepted registration, so the messages come from the two refused
    // calls.
    LogCapture capture;
    registry.RegisterModule(&module, nullptr, &initialized);
    registry.AddModuleRecord(&module);
    EXPECT_TRUE(capture.Contains("registered twice"));
    EXPECT_EQ(1u, registry.GetModules().size());
    // The first call's null second phase still counts as one callback, and the refused call must
    // not add another.
    EXPECT_EQ(1u, registry.GetSecondPhase().GetCount());
}

namespace
{
// Lets a callback without parameters reach the registry whose phase is running.
ModuleRegistry* s_Registry = nullptr;

void RemovesItself()
{
    s_Calls.push_back("removes itself");
    // Changes the callback list while it is being invoked; Last, registered after this one, must
    // still run.
    s_Registry->GetInitializePhase().Unregister(&RemovesItself);
}
void First()
{
    s_Calls.push_back("first");
}
void Last()
{
    s_Calls.push_back("last");
}
} // namespace

TEST_F(ModuleRegistryTests, ACallbackRemovingItselfDoesNotStopThePhase)
{
    ModuleRegistry registry;
    s_Registry = &registry;
    registry.GetInitializePhase().Register(&First);
    registry.GetInitializePhase().Register(&RemovesItself);
    registry.GetInitializePhase().Register(&Last);
    registry.RunInitializePhase();
    EXPECT_EQ((std::vector<std::string>{"first", "removes itself", "last"}), s_Calls);
    // Three were registered and one removed itself, leaving First and Last for the second run.
    EXPECT_EQ(2u, registry.GetInitializePhase().GetCount());

    s_Calls.clear();
    registry.RunInitializePhase();
    EXPECT_EQ((std::vector<std::string>{"first", "last"}), s_Calls);
    // The registry is local to this test, so the pointer must not outlive it.
    s_Registry = nullptr;
}

namespace
{
int s_EarlyCalls = 0;
ModuleRegistry* s_EarlyArgument = nullptr;
void OnEarly(ModuleRegistry& registry)
{
    ++s_EarlyCalls;
    s_EarlyArgument = &registry;
}
} // namespace

TEST_F(ModuleRegistryTests, InitializingModulesTwiceRegistersThemOnce)
{
    ModuleRegistry& registry = GetModuleRegistry();
    registry.GetEarlyPhase().Register(&OnEarly);
    // An earlier test in the same process may have initialised the modules, in which case OnEarly
    // is never called here.
    const bool alreadyInitialized = registry.AreModulesInitialized();
    // The engine's modules need the type registry, which this executable does not build.
    LogCapture capture;
    registry.InitializeModules(nullptr);
    // Counts taken after the first call are the baseline that the second call must leave
    // unchanged.
    const size_t modules = registry.GetModules().size();
    const uint32_t callbacks = registry.GetInitializePhase().GetCount();
    registry.InitializeModules(nullptr);
    EXPECT_TRUE(registry.AreModulesInitialized());
    EXPECT_EQ(modules, registry.GetModules().size());
    EXPECT_EQ(callbacks, registry.GetInitializePhase().GetCount());
    // The TLS module and the job system at least.
    EXPECT_GE(modules, 2u);
    if (!alreadyInitialized)
    {
        EXPECT_EQ(1, s_EarlyCalls);
        EXPECT_EQ(&registry, s_EarlyArgument);
    }
    // The registry outlives this test, so the callback is taken out again.
    registry.GetEarlyPhase().Unregister(&OnEarly);
}
