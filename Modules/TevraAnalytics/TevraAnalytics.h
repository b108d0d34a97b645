#pragma once
// The analytics service: one per process. Session changes drive its states (initialised,
// requesting the configuration, running, paused, stopped); it loads the cached remote
// configuration and asks the configured endpoint for a new one, sends the life-cycle events
// ("appStart", "appInstall", "appResume", "appPause", "appStop", "appRunning") and the device
// information, and hands every event to the dispatcher service once running (until then events
// wait in the pending list).
//
//   CreateAnalyticsService();       // module initialisation, after the session service
//   GetAnalyticsService()->FrameUpdate(); // every frame, from the player loop
//   DestroyAnalyticsService();
//
// State changes run on the main thread; configuration files are read and downloaded on the
// dispatcher service's worker, which hands the start request back to the next frame update.
#include <atomic>
#include <cstdint>
#include "Modules/TevraAnalytics/AnalyticsCoreStats.h"
#include "Modules/TevraAnalytics/ContinuousEventManager.h"
#include "Modules/TevraAnalytics/DispatcherService.h"
#include "PlatformDependent/iPhonePlayer/AdvertisingIdentifierRequest.h"
#include "Runtime/Core/CoreString.h"

class RemoteConfigSettings;
class RemoteConfigStore;

namespace TevraEngine::Analytics
{
enum AnalyticsState : int32_t
{
    kAnalyticsNone = 0,
    kAnalyticsInitialized = 1,
    kAnalyticsRequestingConfig = 2,
    kAnalyticsRunning = 3,
    kAnalyticsPaused = 4,
    kAnalyticsStopped = 5,
};

class TevraAnalytics : public AnalyticsCoreStats,
                       public IDispatcherServiceListener,
                       public AdvertisingIdentifierListener
{
public:
    TevraAnalytics();
    ~TevraAnalytics() override;

    void RegisterGlobalCallbacks();
    void UnregisterGlobalCallbacks();
    // From the session-state list.
    void OnSessionStateChanged(uint32_t state, uint64_t sessionId, uint64_t elapsedMs, uint64_t sessionCount,
                               uint32_t reason);
    bool RequestState(AnalyticsState target);
    bool StopAnalytics();
    // The per-frame entry: dispatch timers, a start the worker asked for, the heartbeat.
    void FrameUpdate();
    AnalyticsState GetState() const { return static_cast<AnalyticsState>(m_State.load(std::memory_order_acquire)); }
    // 1 when the project's analytics setting is off or absent, 0 running, 2 otherwise.
    int32_t GetAnalyticsStatus() const;
    // Callbacks registered, the remote "analytics" section enabled and the project's analytics
    // setting on.
    bool IsAnalyticsEnabled() const;

    DispatcherService& GetDispatcherService() { return m_Dispatcher; }
    RemoteConfigStore* GetConfigStore() const { return m_Store; }
    CommonHeader& GetCommonHeader() { return m_Header; }
    bool IsConfigReceived() const { return m_ConfigReceived.load(std::memory_order_acquire); }
    // The start-up clock in seconds the heartbeat counts in (tests move it); null restores it.
    void SetSecondsClock(double (*clock)()) { m_SecondsClock = clock; }

    // The advertising identifier is asked for at the start of a new session (interactive, ads
    // enabled, user tracking not limited) from this request; null is the process-wide one.
    void SetAdvertisingIdentifierRequest(AdvertisingIdentifierRequest* request) { m_AdsRequest = request; }
    void OnAdvertisingIdentifier(const core::string& identifier, bool trackingEnabled,
                                 const core::string& errorText) override;

    void OnConfigDownloaded(const core::string& fileName, const core::string& etag, bool changed,
                            uint32_t code) override;
    void OnConfigLoaded(const core::string& fileName, const core::string& content, bool success) override;
    bool OnDispatcherIdle() override;
    void OnDispatcherRequestSent(const core::string&, const core::string&, uint32_t) override {}
    void OnDispatcherResponse(const core::string&, const core::string&, uint32_t, uint32_t) override {}
    void OnDispatcherContainerQueued(const core::string&, const std::vector<core::string>&,
                                     const std::vector<uint32_t>&) override
    {
    }

protected:
    bool DispatchEvent(DispatchEventData* record) override;

private:
    bool CanEnterState(AnalyticsState& target) const;
    void SetState(AnalyticsState state) { m_State.store(state, std::memory_order_release); }
    bool PrepareProjectIdentifiers();
    bool ReadConnectSettingsUrls();
    void OnInitialize();
    void OnRequestConfig();
    void OnStartSession();
    void OnPause();
    void OnStop();
    void OnConfigApplied();
    void BuildAndSendConfigRequest();
    void LoadCachedConfig();
    void SendLifecycleEvent(const char* name);
    void SendVersionEvent(const char* name, const core::string& engineVersion, const core::string& appVersion);
    void SendAppRunningEvent();
    void SaveRunningState();
    void SaveValues();
    void LoadValues();
    double Now() const;
    // "deviceStats" while the configuration and the connect settings are enabled; "analytics"
    // while IsAnalyticsEnabled.
    void UpdateServiceSet();
    static void OnAnalyticsEntry(void* self, const char* key, JSONRead& reader, bool fromNetwork, bool present);
    static void OnConnectEntry(void* self, const char* key, JSONRead& reader, bool fromNetwork, bool present);
    static void SendConfigRequestJob(void* self);

    std::atomic<int32_t> m_State{kAnalyticsNone};
    bool m_InRequest = false;
    core::string m_AppId;
    core::string m_CloudProjectId;
    core::string m_LocalProjectId;
    core::string m_CheckedCloudProjectId;
    core::string m_ConfigUrl;
    core::string m_EventUrlFirst;
    core::string m_EventUrlSecond;
    uint32_t m_StartFlags = 0;
    std::atomic<int32_t> m_ResponseCode{-1};
    std::atomic<bool> m_ConfigResponse{false};
    std::atomic<bool> m_ValuesLoaded{false};
    std::atomic<bool> m_ConfigReceived{false};
    std::atomic<bool> m_ConfigRequestStarted{false};
    std::atomic<bool> m_StartRequested{false};
    std::atomic<bool> m_EnabledByConfig{true};
    std::atomic<bool> m_LastEventQueued{false};
    // A configuration read on the worker reaches the continuous events on the main thread.
    std::atomic<bool> m_ContinuousConfigPending{false};
    bool m_SessionChanged = false;
    bool m_InitializeOnStartup = false;
    bool m_HasPersistentDataPath = false;
    bool m_CallbacksRegistered = false;
    bool m_ConnectCallbackRegistered = false;
    // The remote "analytics" section's own switch.
    std::atomic<bool> m_AnalyticsSectionEnabled{true};
    bool m_LimitUserTracking = false;
    // Heartbeat.
    uint32_t m_LastBeat = 0;
    uint32_t m_ScheduleIndex = 0;
    std::atomic<int32_t> m_Interval{3600};
    double m_LastTick = 0.0;
    core::string m_RequestBody;
    // The header and the persistent values, shared by the main thread, the worker and the
    // transport's completion.
    Mutex m_DataMutex;
    CommonHeader m_Header;
    DispatcherService m_Dispatcher;
    RemoteConfigStore* m_Store;
    RemoteConfigSettings* m_Prefs = nullptr;
    ContinuousEvent::Manager m_Continuous;
    double (*m_SecondsClock)() = nullptr;
    AdvertisingIdentifierRequest* m_AdsRequest = nullptr;
};

void CreateAnalyticsService();
void DestroyAnalyticsService();
TevraAnalytics* GetAnalyticsService();
} // namespace TevraEngine::Analytics
