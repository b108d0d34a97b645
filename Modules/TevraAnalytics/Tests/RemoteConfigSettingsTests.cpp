#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Modules/TevraAnalytics/RemoteConfigSettings.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Jobs/JobSystem.h"

namespace
{
std::vector<std::string> s_SubscriptionHeard;

void SubscriptionTestUpdated(RemoteConfigSettings* settings)
{
    const ConfigEntry* mode = settings->GetConfigMap() != nullptr ? FindEntry(*settings->GetConfigMap(), "mode") : nullptr;
    s_SubscriptionHeard.push_back(std::string("updated ") + (settings->WasFromServer() ? "server " : "cache ") +
                                  (mode != nullptr ? mode->text.c_str() : "-"));
}

void SubscriptionTestBeforeFetch()
{
    s_SubscriptionHeard.push_back("before fetch");
}

void SubscriptionTestCompleted(bool fromServer, bool changed, int32_t response)
{
    s_SubscriptionHeard.push_back(std::string("completed ") + (fromServer ? "server " : "cache ") +
                                  (changed ? "changed " : "same ") + std::to_string(response));
}

class RemoteConfigSettingsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The main-thread list lives with the job system.
        m_OwnJobSystem = !IsJobSystemCreated();
        if (m_OwnJobSystem)
            CreateJobSystem(1);
        s_SubscriptionHeard.clear();
        RemoteConfigSettings::SetNotices({&SubscriptionTestBeforeFetch, &SubscriptionTestCompleted});
        m_Store = RemoteConfigStore::Create();
    }
    void TearDown() override
    {
        RunMainThreadJobs();
        RemoteConfigSettings::SetNotices(RemoteConfigSettings::GetDefaultNotices());
        RemoteConfigStore::Release(m_Store);
        if (m_OwnJobSystem)
            DestroyJobSystem();
    }
    static void RunMainThreadJobs() { GetBackgroundJobQueue()->ExecuteMainThreadJobs(); }
    RemoteConfigStore* m_Store = nullptr;
    bool m_OwnJobSystem = false;
};
} // namespace

TEST_F(RemoteConfigSettingsTest, MapsReachTheMainThreadOncePerChangeNumbersOnlyTheCompletion)
{
    RemoteConfigSettings prefs("prefs", &SubscriptionTestUpdated, 0);
    prefs.Attach(m_Store);
    EXPECT_EQ(2, m_Store->GetReferenceCount());
    RemoteConfigStore::ApplyConfig(m_Store, "{\"prefs\":{\"mode\":\"a\"}}", true, true, 200);
    RemoteConfigStore::ApplyConfig(m_Store, "{\"prefs\":{\"mode\":\"a\"}}", true, true, 304);
    RunMainThreadJobs();
    RemoteConfigStore::ApplyConfig(m_Store, "{\"prefs\":5}", false, true, 0);
    RunMainThreadJobs();
    EXPECT_EQ(nullptr, prefs.GetConfigMap());
    m_Store->GetBeforeRequestCallbacks().Invoke();
    // The store raises the notice on the thread that builds the request (a cloud job worker):
    // script code hears of it only when the main thread runs its jobs.
    const std::vector<std::string> beforeTheMainThreadRuns = {"updated server a", "completed server same 304",
                                                              "completed server same 304", "completed cache changed 0"};
    EXPECT_EQ(beforeTheMainThreadRuns, s_SubscriptionHeard);
    RunMainThreadJobs();
    const std::vector<std::string> expected = {"updated server a", "completed server same 304",
                                               "completed server same 304", "completed cache changed 0",
                                               "before fetch"};
    // The completion jobs read the values stored last: both of the first pair report the second.
    EXPECT_EQ(expected, s_SubscriptionHeard);

    prefs.Detach();
    prefs.Detach();
    EXPECT_EQ(1, m_Store->GetReferenceCount());
    RemoteConfigStore::ApplyConfig(m_Store, "{\"prefs\":{\"mode\":\"b\"}}", true, true, 200);
    RunMainThreadJobs();
    EXPECT_EQ(expected, s_SubscriptionHeard);
}

TEST_F(RemoteConfigSettingsTest, AttachingToAPresentMapTellsAtOnceAndServerEventsCanBeOff)
{
    RemoteConfigStore::ApplyConfig(m_Store, "{\"prefs\":{\"mode\":\"x\"}}", true, true, 200);
    RemoteConfigSettings quiet("prefs", &SubscriptionTestUpdated, 1);
    quiet.Attach(m_Store);
    quiet.Attach(m_Store); // once only
    EXPECT_EQ(2, m_Store->GetReferenceCount());
    RunMainThreadJobs();
    m_Store->GetBeforeRequestCallbacks().Invoke();
    RemoteConfigStore::ApplyConfig(m_Store, "{\"prefs\":{\"mode\":\"y\"}}", false, true, 200);
    RunMainThreadJobs();
    EXPECT_EQ((std::vector<std::string>{"updated server x", "updated cache y"}), s_SubscriptionHeard);
}

TEST_F(RemoteConfigSettingsTest, AJobQueuedForAGoneRecordDoesNothingAndDestroyFreesOnlyRecords)
{
    RemoteConfigStore::ApplyConfig(m_Store, "{\"prefs\":{\"mode\":\"x\"}}", true, true, 200);
    RemoteConfigSettings* record = TEVRA_NEW(RemoteConfigSettings, kMemDefault)("prefs", &SubscriptionTestUpdated, 0);
    record->Attach(m_Store);
    RemoteConfigSettings_CUSTOM_Internal_Destroy(record); // detaches; its queued job must not reach it
    RemoteConfigSettings_CUSTOM_Internal_Destroy(nullptr);
    RunMainThreadJobs();
    EXPECT_TRUE(s_SubscriptionHeard.empty());
    EXPECT_EQ(1, m_Store->GetReferenceCount());
}
