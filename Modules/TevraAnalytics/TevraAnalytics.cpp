/*
 * Runs the analytics service as a state machine driven by session changes and frame updates. A
 * started session is initialised, reads its cached configuration, may fetch a newer one, and then
 * sends events through the dispatcher. RequestState is the gate: it may redirect the wanted state,
 * then calls the handler that does the work and sets the state. Configuration callbacks only raise
 * atomic flags, which FrameUpdate turns into state changes. The event header and the persistent
 * values are shared under m_DataMutex, which must not be held while calling into the store's
 * callback registration.
 */
#include "Modules/TevraAnalytics/TevraAnalytics.h"
#include <ctime>
#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Modules/TevraAnalytics/AnalyticsDeviceInfo.h"
#include "Modules/TevraAnalytics/AnalyticsEvents.h"
#include "Modules/TevraAnalytics/AnalyticsSessionService.h"
#include "Modules/TevraAnalytics/RemoteConfigSettings.h"
#include "Modules/TevraAnalytics/RemoteConfigStore.h"
#include "Modules/TevraAnalytics/TevraConnectSettings.h"
#include "PlatformDependent/iPhonePlayer/ApplicationInfo.h"
#include "PlatformDependent/iPhonePlayer/PlatformHooks.h"
#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"
#include "PlatformDependent/iPhonePlayer/ShellAccessors.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Serialize/StringTransfer.h"
#include "Runtime/Utilities/BuildInfo.h"
#include "Runtime/Utilities/CommandLine.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/TimeSinceStartup.h"
#include "Runtime/VirtualFileSystem/LocalFileSystemHandler.h"

void CallRemoteSettingsUpdated(::RemoteConfigSettings* settings);

namespace
{
using TevraEngine::Analytics::TevraAnalytics;

TevraAnalytics* s_AnalyticsService = nullptr;
// PlayerPrefs key for the persistent values, used when they cannot go to the "values" file of the
// dispatcher.
constexpr const char* kAnalyticsValuesKey = "tevra.analytics_values";
constexpr const char* kAnalyticsSdkPrefix = "t";

// Plain function that forwards to the service passed as self. Unregistering has to name the same
// function and pointer pair that was registered.
void AnalyticsServiceOnSessionState(void* self, uint32_t state, uint64_t id, uint64_t elapsed, uint64_t count,
                                    uint32_t reason)
{
    static_cast<TevraAnalytics*>(self)->OnSessionStateChanged(state, id, elapsed, count, reason);
}

const TevraConnectSettings* AnalyticsServiceConnectSettings()
{
    return GetConnectSettingsPtr();
}

// (UTC fields read back as local time − local fields read back) × 1000.
int32_t AnalyticsServiceLocalTimeOffsetMs()
{
    const time_t now = time(nullptr);
    tm local;
    tm utc;
    localtime_r(&now, &local);
    gmtime_r(&now, &utc);
    utc.tm_isdst = 0;
    // Both sets of fields describe the same instant but are read as local time. In a zone two
    // hours ahead of UTC without daylight time, the UTC fields lie two hours earlier, so the
    // result is -7200000: zones east of UTC are negative.
    return static_cast<int32_t>((mktime(&utc) - mktime(&local)) * 1000);
}
} // namespace

namespace TevraEngine::Analytics
{
TevraAnalytics::TevraAnalytics() : m_Store(RemoteConfigStore::Create()), m_Continuous(*this)
{
    UpdateServiceSet();
}

// Needs three things at once: registered callbacks, the "analytics" section of the configuration
// switched on, and analytics enabled in the project's connect settings.
bool TevraAnalytics::IsAnalyticsEnabled() const
{
    const TevraConnectSettings* connect = AnalyticsServiceConnectSettings();
    return m_CallbacksRegistered && m_AnalyticsSectionEnabled.load() && connect != nullptr &&
           connect->m_Analytics.m_Enabled;
}

// Recomputes both services from the current settings. OnAnalyticsEntry stores its flag without
// calling this, so a changed section reaches the service set at the next call, for example in
// OnInitialize.
void TevraAnalytics::UpdateServiceSet()
{
    const TevraConnectSettings* connect = AnalyticsServiceConnectSettings();
    SetServiceEnabled("deviceStats", GetConfig().enabled && connect != nullptr && connect->m_Enabled);
    SetServiceEnabled("analytics", IsAnalyticsEnabled());
}

void TevraAnalytics::OnAnalyticsEntry(void* self, const char* key, JSONRead& reader, bool, bool present)
{
    // A configuration without the section leaves the last known flag in force.
    if (!present)
        return;
    AnalyticsServiceConfig::ConfigValue section;
    reader.Transfer(section, key);
    static_cast<TevraAnalytics*>(self)->m_AnalyticsSectionEnabled.store(section.enabled);
}

// The order matters: session callbacks go first so that none arrives during the teardown, and the
// store is released last because the two calls before it still unregister entries from it.
TevraAnalytics::~TevraAnalytics()
{
    UnregisterGlobalCallbacks();
    StopAnalytics();
    m_Dispatcher.Shutdown();
    RemoteConfigStore::Release(m_Store);
}

double TevraAnalytics::Now() const
{
    return m_SecondsClock != nullptr ? m_SecondsClock() : GetTimeSinceStartup();
}

void TevraAnalytics::RegisterGlobalCallbacks()
{
    if (m_CallbacksRegistered)
        return;
    // Set before UpdateServiceSet below, since IsAnalyticsEnabled is false as long as this flag
    // is.
    m_CallbacksRegistered = true;
    GetSessionStateCallbacks().Register(&AnalyticsServiceOnSessionState, this);
    // The "prefs" section reaches the scripts' remote settings.
    m_Prefs = TEVRA_NEW(RemoteConfigSettings, kMemCloudService)("prefs", &CallRemoteSettingsUpdated, 0);
    m_Prefs->Attach(m_Store);
    m_Store->RegisterKeyCallback("analytics", &TevraAnalytics::OnAnalyticsEntry, this);
    UpdateServiceSet();
}

// Runs twice on a normal shutdown, from DestroyAnalyticsService and again from the destructor. The
// flag makes the second call return at once.
void TevraAnalytics::UnregisterGlobalCallbacks()
{
    if (!m_CallbacksRegistered)
        return;
    m_CallbacksRegistered = false;
    m_Store->UnregisterKeyCallback("analytics", &TevraAnalytics::OnAnalyticsEntry, this);
    SetServiceEnabled("analytics", false);
    if (m_Prefs != nullptr)
    {
        // Detached from the store before deletion, because m_Store lives on until the destructor
        // releases it.
        m_Prefs->Detach();
        TEVRA_DELETE(m_Prefs, kMemCloudService);
        m_Prefs = nullptr;
    }
    GetSessionStateCallbacks().Unregister(&AnalyticsServiceOnSessionState, this);
}

// Returns 1 when the project has analytics off or there are no connect settings, 2 when the
// project has it on but the callbacks or the configuration hold it back, and 0 when it is enabled.
int32_t TevraAnalytics::GetAnalyticsStatus() const
{
    const TevraConnectSettings* connect = AnalyticsServiceConnectSettings();
    if (connect == nullptr || !connect->m_Analytics.m_Enabled)
        return 1;
    return IsAnalyticsEnabled() ? 0 : 2;
}

// Decides whether a change is allowed and may rewrite target on the way. Asking for Running from
// Initialized, for example, becomes RequestingConfig, so a caller can always ask for the state it
// finally wants.
bool TevraAnalytics::CanEnterState(AnalyticsState& target) const
{
    const AnalyticsState current = GetState();
    if (current == target)
        return false;
    switch (current)
    {
        // Only initialising leads out of these two states. A stop requested while already stopped
        // is refused, so OnStop does not run twice.
        case kAnalyticsNone:
        case kAnalyticsStopped:
            return target == kAnalyticsInitialized;
        case kAnalyticsInitialized:
            if (target == kAnalyticsPaused)
                return false;
            if (target == kAnalyticsRunning)
                target = kAnalyticsRequestingConfig;
            return true;
        case kAnalyticsRequestingConfig:
            // A configuration that disables analytics turns the start into a pause.
            if (target == kAnalyticsRunning && !m_EnabledByConfig.load())
                target = kAnalyticsPaused;
            return true;
        case kAnalyticsPaused:
            // Resuming goes straight to Running only with a received configuration and an
            // unchanged session; otherwise the configuration is requested again.
            if (target == kAnalyticsRunning)
                target = !m_ConfigReceived.load() || m_SessionChanged ? kAnalyticsRequestingConfig : kAnalyticsRunning;
            return true;
        default:
            return true;
    }
}

bool TevraAnalytics::RequestState(AnalyticsState target)
{
    // Refuses a request made while a handler is still running, so that transitions never nest.
    if (m_InRequest)
        return false;
    m_InRequest = true;
    const bool allowed = CanEnterState(target);
    if (allowed)
    {
        switch (target)
        {
            case kAnalyticsInitialized: OnInitialize(); break;
            case kAnalyticsRequestingConfig: OnRequestConfig(); break;
            case kAnalyticsRunning: OnStartSession(); break;
            case kAnalyticsPaused: OnPause(); break;
            case kAnalyticsStopped: OnStop(); break;
            default: break;
        }
    }
    m_InRequest = false;
    // True means that some transition was made. It may have been to a redirected state, which the
    // caller can learn from GetState but not from this result.
    return allowed;
}

// Pausing, and stopping because the application went to the background, both lead to Paused. Other
// stops shut the service down. Any remaining state counts as a session that starts or resumes.
void TevraAnalytics::OnSessionStateChanged(uint32_t state, uint64_t sessionId, uint64_t, uint64_t sessionCount,
                                           uint32_t reason)
{
    if (state == kSessionPaused)
    {
        RequestState(kAnalyticsPaused);
        return;
    }
    if (state == kSessionStopped)
    {
        if (reason == kSessionReasonBackground)
            RequestState(kAnalyticsPaused);
        else
            StopAnalytics();
        return;
    }
    {
        Mutex::AutoLock lock(m_DataMutex);
        // Compared before the header takes the new id, as the old one is gone afterwards. The flag
        // later separates "appStart" from "appResume".
        m_SessionChanged = sessionId != m_Header.sessionId;
        m_Header.sessionId = sessionId;
        m_Header.sessionCount = sessionCount;
    }
    const AnalyticsState current = GetState();
    if (current != kAnalyticsNone && current != kAnalyticsStopped)
    {
        const PlayerSettings* settings = GetPlayerSettings();
        const core::string cloudProjectId = settings != nullptr ? settings->cloudProjectId : core::string();
        // With an unchanged cloud project id the live service just resumes. A different id means
        // another app id and endpoints, so the service is stopped and set up anew below.
        if (cloudProjectId == m_CheckedCloudProjectId)
        {
            RequestState(kAnalyticsRunning);
            return;
        }
        StopAnalytics();
    }
    if (PrepareProjectIdentifiers())
    {
        RequestState(kAnalyticsInitialized);
        // This does not reach Running yet: it is redirected to RequestingConfig, and the real
        // start follows from FrameUpdate once a configuration has been applied.
        RequestState(kAnalyticsRunning);
    }
}

bool TevraAnalytics::ReadConnectSettingsUrls()
{
    const TevraConnectSettings* connect = AnalyticsServiceConnectSettings();
    if (connect == nullptr)
        return false;
    // Test mode lifts the need for an interactive session.
    if (!connect->m_TestMode && !IsInteractiveSession())
        return false;
    // The init mode is passed on only in test mode and only from 0 to 2; a stored 3, for instance,
    // gives 0.
    m_StartFlags = connect->m_TestMode && connect->m_TestInitMode >= 0 && connect->m_TestInitMode <= 2
                       ? static_cast<uint32_t>(connect->m_TestInitMode)
                       : 0;
    // Nothing is sent unless the project names its endpoints.
    if (connect->m_ConfigUrl.empty() || connect->m_EventUrl.empty())
        return false;
    m_ConfigUrl = connect->m_ConfigUrl;
    // The old URL serves events of format one and falls back to the current URL when empty. The
    // second URL is always the current one.
    m_EventUrlFirst = connect->m_EventOldUrl.empty() ? connect->m_EventUrl : connect->m_EventOldUrl;
    m_EventUrlSecond = connect->m_EventUrl;
    return true;
}

bool TevraAnalytics::PrepareProjectIdentifiers()
{
    if (!ReadConnectSettingsUrls())
        return false;
    const PlayerSettings* settings = GetPlayerSettings();
    // Remembered so that OnSessionStateChanged can notice a changed project at the next session.
    m_CheckedCloudProjectId = settings != nullptr ? settings->cloudProjectId : core::string();
    const core::string product = settings != nullptr ? GUIDToString(settings->productGUID) : core::string();
    // Without a cloud project id the app id is "local." followed by the product GUID.
    m_AppId = m_CheckedCloudProjectId.empty() ? "local." + product : m_CheckedCloudProjectId;
    m_CloudProjectId = m_CheckedCloudProjectId;
    m_LocalProjectId = product;
    return true;
}

void TevraAnalytics::OnInitialize()
{
    const TevraConnectSettings* connect = AnalyticsServiceConnectSettings();
    m_InitializeOnStartup = connect != nullptr && connect->m_Analytics.m_InitializeOnStartup;
    UpdateServiceSet();
    // Before m_DataMutex: the store calls its entries back with its own mutex held, and the
    // "connect" entry takes m_DataMutex, so the store's mutex is never taken under it.
    if (!m_Dispatcher.IsInitialized() && !m_ConnectCallbackRegistered)
    {
        m_Store->RegisterKeyCallback("connect", &TevraAnalytics::OnConnectEntry, this);
        m_ConnectCallbackRegistered = true;
    }
    Mutex::AutoLock lock(m_DataMutex);
    const char* vendor = GetVendorIdentifier();
    // The device id is withheld when tracking is limited. OnConnectEntry applies the same rule
    // when the limit changes later.
    m_Header.deviceId = m_LimitUserTracking || vendor == nullptr ? "unknown" : vendor;
    const BuildSettings* build = GetBuildSettingsPtr();
    m_Header.buildGuid = build != nullptr ? GUIDToString(build->buildGUID) : core::string();
    SetState(kAnalyticsInitialized);
    m_ConfigReceived.store(false);
    m_Header.appId = m_AppId;
    m_Header.sdkVersion = core::string(kAnalyticsSdkPrefix) + kEngineVersionText;
    m_Header.platform = "iPhonePlayer";
    m_Header.platformId = 8;
    m_Header.localProjectId = m_LocalProjectId;
    m_Header.debugDevice = build != nullptr && build->isDebugBuild;
    AnalyticsSessionService identity;
    m_Header.userId = identity.GetCloudUserId();
    m_Header.serviceDisabled = !IsServiceEnabled();
    m_HasPersistentDataPath = !GetLocalFileSystemHandler().GetPersistentDataPath().empty();
    if (!m_Dispatcher.IsInitialized())
        m_Dispatcher.SetServiceType(kCloudServiceAnalytics);
    m_Dispatcher.SetListener(this);
    m_Dispatcher.Initialize(m_AppId, m_StartFlags);
}

// Called with the store's mutex held, so m_DataMutex is taken second here. Code that holds
// m_DataMutex must therefore not call into the store in a way that takes its mutex.
void TevraAnalytics::OnConnectEntry(void* self, const char* key, JSONRead& reader, bool, bool present)
{
    if (!present)
        return;
    TevraAnalytics& service = *static_cast<TevraAnalytics*>(self);
    AnalyticsCoreConfig::ConfigValue& config = service.GetConfig();
    reader.Transfer(config, key);
    // The continuous events are not reconfigured here; the next FrameUpdate picks up the flag and
    // applies the new limits.
    service.m_ContinuousConfigPending.store(true);
    Mutex::AutoLock lock(service.m_DataMutex);
    if (config.limitUserTracking != service.m_LimitUserTracking)
    {
        service.m_LimitUserTracking = config.limitUserTracking;
        if (service.m_Dispatcher.IsInitialized())
        {
            const char* vendor = GetVendorIdentifier();
            service.m_Header.deviceId = service.m_LimitUserTracking || vendor == nullptr ? "unknown" : vendor;
            // The producer holds a serialized copy of the header, so it has to be given a new one
            // for the changed device id to show in later events.
            service.m_Dispatcher.GetProducer().SetSessionHeader(SerializeCommonHeader(service.m_Header));
        }
    }
}

void TevraAnalytics::OnRequestConfig()
{
    const AnalyticsState previous = GetState();
    SetState(kAnalyticsRequestingConfig);
    // Paused without a received configuration means that the pause interrupted a request still
    // under way. Its answer will serve this state too, so no second request is begun.
    if (previous == kAnalyticsPaused && !m_ConfigReceived.load())
        return;
    m_ConfigReceived.store(false);
    m_ConfigRequestStarted.store(false);
    m_ConfigResponse.store(false);
    // -1 stands for no response yet.
    m_ResponseCode.store(-1);
    m_Store->ClearContentHash();
    LoadCachedConfig();
}

void TevraAnalytics::LoadCachedConfig()
{
    m_Dispatcher.ReadFileAsync("config");
}

// Normally runs twice for each request. The first load brings the cached file and starts the
// download; the second follows the download, or its failure, and finishes with OnConfigApplied.
void TevraAnalytics::OnConfigLoaded(const core::string&, const core::string& content, bool success)
{
    if (GetState() == kAnalyticsStopped)
        return;
    RemoteConfigStore::ApplyConfig(m_Store, content, m_ConfigResponse.load(), success, m_ResponseCode.load());
    // The exchange lets the persistent values load once only, so a later configuration cannot
    // overwrite newer values in memory with the saved ones.
    if (!m_ValuesLoaded.exchange(true))
        LoadValues();
    if (m_ConfigRequestStarted.load())
    {
        if (!m_ConfigReceived.load())
            OnConfigApplied();
        return;
    }
    // Set before sending, so that the load that follows a failed fetch applies the cached
    // configuration and does not start another request.
    m_ConfigRequestStarted.store(true);
    BuildAndSendConfigRequest();
}

void TevraAnalytics::BuildAndSendConfigRequest()
{
    if (!m_InitializeOnStartup && m_RequestBody.empty())
    {
        // Nothing asks for a configuration: the cached one applies.
        OnConfigApplied();
        return;
    }
    m_Store->GetBeforeRequestCallbacks().Invoke();
    Mutex::AutoLock lock(m_DataMutex);
    // The timestamp is the time since start in microseconds: 2.5 seconds gives 2500000.
    m_RequestBody = WriteCommonHeader(m_Header, "common", static_cast<uint64_t>(GetTimeSinceStartup() * 1000000.0)) + "\n";
    m_Dispatcher.GetScheduler().ScheduleJob(&TevraAnalytics::SendConfigRequestJob, this);
}

void TevraAnalytics::SendConfigRequestJob(void* self)
{
    TevraAnalytics& service = *static_cast<TevraAnalytics*>(self);
    const core::string& configured = service.GetConfig().configEndPoint;
    // An endpoint named by the configuration itself takes precedence over the one from the project
    // settings.
    const core::string url = configured.empty() ? service.m_ConfigUrl : configured;
    service.m_ConfigResponse.store(false);
    service.m_ResponseCode.store(-1);
    // When the fetch cannot start, the cached file is loaded again. With the response flag false
    // and the code -1, it is applied as a cached configuration and not as a downloaded one.
    if (!service.m_Dispatcher.FetchFile("config", url, {{"Accept", "*/*"}, {"Content-Type", "application/json"}},
                                        service.m_RequestBody))
        service.LoadCachedConfig();
}

void TevraAnalytics::OnConfigDownloaded(const core::string&, const core::string& etag, bool, uint32_t code)
{
    if (!etag.empty())
    {
        Mutex::AutoLock lock(m_DataMutex);
        GetPersistentValues().configEtag = etag;
    }
    // A code of 0 counts as no response at all.
    m_ConfigResponse.store(code != 0);
    m_ResponseCode.store(static_cast<int32_t>(code));
    LoadCachedConfig();
}

void TevraAnalytics::OnConfigApplied()
{
    const AnalyticsCoreConfig::ConfigValue& config = GetConfig();
    m_EnabledByConfig.store(config.enabled);
    // With analytics disabled the waiting events will not be sent, so the references taken over
    // from the pending list are released here.
    if (!config.enabled)
        for (DispatchEventData* record : TakePendingEvents())
            DispatchEventData::Release(record);
    // A negative version leaves the default event version alone.
    if (config.protocolVersion >= 0)
        SetDefaultEventVersion(static_cast<uint32_t>(config.protocolVersion));
    m_ScheduleIndex = 0;
    // The first entry is the delay in seconds before the first "appRunning" event, with one hour
    // when the list is empty.
    m_Interval.store(config.appRunningTimeoutInSec.empty() ? 3600 : config.appRunningTimeoutInSec[0]);
    m_ConfigReceived.store(true);
    // State changes stay on the main thread: the next frame update asks for the start.
    if (GetState() == kAnalyticsRequestingConfig)
        m_StartRequested.store(true);
}

void TevraAnalytics::OnStartSession()
{
    {
        const TevraConnectSettings* connect = AnalyticsServiceConnectSettings();
        bool askForAdsId = false;
        {
            // The lock covers only the decision and is released before the request, whose answer
            // may arrive during the call.
            Mutex::AutoLock lock(m_DataMutex);
            askForAdsId = !m_LimitUserTracking && connect != nullptr && connect->m_Ads.m_Enabled &&
                          IsInteractiveSession() && m_SessionChanged;
        }
        // The answer may come at once: its event waits in the pending list until the start ends.
        if (askForAdsId)
            (m_AdsRequest != nullptr ? *m_AdsRequest : GetAdvertisingIdentifierRequest()).Request(this);
    }
    // Set before any event is sent, because DispatchEvent turns ordinary events away in every
    // state but Running.
    SetState(kAnalyticsRunning);
    // Held to the end of the start. SaveValues below locks the same mutex again on this thread, so
    // the start relies on it being recursive.
    Mutex::AutoLock lock(m_DataMutex);
    const bool newSession = m_SessionChanged;
    if (newSession)
        m_Dispatcher.ResetRetryBackoff();
    const AnalyticsCoreConfig::ConfigValue& config = GetConfig();
    const AnalyticsCoreConfig::GroupingConfig& grouping = config.session.grouping;
    m_Dispatcher.StartProducer(SerializeCommonHeader(m_Header), static_cast<int32_t>(grouping.maxNumInQueue),
                               grouping.maxTimeoutInSec);
    std::vector<std::pair<core::string, core::string>> headers;
    const BuildSettings* build = GetBuildSettingsPtr();
    if (build != nullptr && build->isDebugBuild)
        headers.emplace_back("debug_device", "true");
    DispatchConfig dispatch;
    dispatch.format = 1;
    dispatch.maxKBytesInGroup = grouping.maxKbytesInGroup;
    dispatch.maxEventsInGroup = grouping.maxNumInGroup;
    dispatch.expiry = grouping.archivedSessionExpiryTimeInSec;
    dispatch.maxContinuousRequests = grouping.maxContinuousRequest;
    dispatch.continuousTimeout = grouping.maxContinuousRequestTimeoutInSec;
    dispatch.retryDelays = config.session.dispatchRetryInSec;
    dispatch.urlFormatOne = config.eventsEndPoint.empty() ? m_EventUrlFirst : config.eventsEndPoint;
    dispatch.urlOtherFormats = config.eventsNewEndPoint.empty() ? m_EventUrlSecond : config.eventsNewEndPoint;
    m_Dispatcher.StartDispatcher(dispatch, headers);

    PersistentValues& values = GetPersistentValues();
    // Kept from before the install event sets appInstalled, since SendDeviceInfoIfChanged further
    // down needs to know whether this is the first start.
    const bool installed = values.appInstalled;
    ApplicationInfo application;
    const core::string appVersion = application.GetVersion();
    if (newSession)
    {
        BaseAnalyticsEventWithParam start("appStart", kAnalyticsEventCloseContainer);
        AnalyticsSessionService* session = GetSessionService();
        uint64_t previous = session != nullptr ? session->GetPreviousSessionId() : 0;
        start.GetParams().Transfer(previous, "previous_sessionid");
        SendEventNow(start);
        if (!installed)
        {
            SendVersionEvent("appInstall", kEngineVersionText, appVersion);
            values.appInstalled = true;
        }
    }
    else
        SendLifecycleEvent("appResume");
    DeviceInfoEvent device(GetOperatingSystemText().c_str(), appVersion.c_str(), kEngineVersionText,
                           build != nullptr && build->isDebugBuild);
    SendDeviceInfoIfChanged(installed, device);
    // Writes appInstalled out, so that "appInstall" is not sent again at the next launch.
    SaveValues();
    // Restarts the frame clock, so the time spent paused is not passed to the continuous events as
    // one long step.
    m_LastTick = Now();
    m_Continuous.MarkStarted();
    m_Continuous.ResetAll();
    // Events gathered before the start go out after the start events. Queuing does not use up the
    // reference taken from the list, so each record is released afterwards.
    for (DispatchEventData* record : TakePendingEvents())
    {
        m_Dispatcher.QueueEvent(record);
        DispatchEventData::Release(record);
    }
    // Cleared last because the steps above read it. From now on a pause and resume within this
    // session goes straight back to Running.
    m_SessionChanged = false;
}

// True means the record's reference has been released here; false leaves the record with the
// caller. An event accepted while stopped returns true even if it was not queued, and
// m_LastEventQueued then holds the real outcome.
bool TevraAnalytics::DispatchEvent(DispatchEventData* record)
{
    // Events that ask for it reach a stopped producer too (the last statistics of a stop).
    const bool whileStopped = (record->flags & kAnalyticsEventAcceptedWhileStopped) != 0;
    if (GetState() != kAnalyticsRunning && !(whileStopped && m_Dispatcher.IsInitialized()))
        return false;
    const bool queued = m_Dispatcher.QueueEvent(record);
    m_LastEventQueued.store(queued);
    if (!queued && !whileStopped)
        return false;
    DispatchEventData::Release(record);
    return true;
}

// The events go out before the state changes, as DispatchEvent would refuse them once Paused. The
// flush comes before the producer is paused so that what they queued moves on.
void TevraAnalytics::OnPause()
{
    if (m_ConfigReceived.load())
        SendLifecycleEvent("appPause");
    m_Continuous.EmitAll();
    SaveRunningState();
    SetState(kAnalyticsPaused);
    m_Dispatcher.FlushEvents();
    m_Dispatcher.PauseProducer();
}

void TevraAnalytics::OnStop()
{
    // From Paused this is skipped, since OnPause has already sent the running time and saved the
    // values.
    if (GetState() == kAnalyticsRunning)
        SaveRunningState();
    SendLifecycleEvent("appStop");
    m_Dispatcher.FlushEvents();
    SetState(kAnalyticsStopped);
    m_Dispatcher.StopProducer();
    m_Dispatcher.GetDispatcher().Stop();
}

bool TevraAnalytics::StopAnalytics()
{
    if (GetState() == kAnalyticsNone || !m_Dispatcher.IsInitialized())
        return false;
    RequestState(kAnalyticsStopped);
    m_Continuous.Clear();
    if (m_ConnectCallbackRegistered)
    {
        // Removed before the dispatcher shuts down, so that no configuration entry reaches it
        // afterwards. Clearing the flag lets the next OnInitialize register the entry again.
        m_Store->UnregisterKeyCallback("connect", &TevraAnalytics::OnConnectEntry, this);
        m_ConnectCallbackRegistered = false;
    }
    m_Dispatcher.Shutdown();
    return true;
}

void TevraAnalytics::SaveRunningState()
{
    if (m_ConfigReceived.load())
        SendAppRunningEvent();
    SaveValues();
}

void TevraAnalytics::SendLifecycleEvent(const char* name)
{
    BaseAnalyticsEvent event(name, kAnalyticsEventCloseContainer);
    SendEvent(event, true);
}

void TevraAnalytics::OnAdvertisingIdentifier(const core::string& identifier, bool trackingEnabled,
                                             const core::string& errorText)
{
    // An error or an empty identifier sends nothing.
    if (!errorText.empty() || identifier.empty())
        return;
    // The device fields stay empty on purpose: this event carries only the identifier and the
    // tracking choice.
    DeviceInfoEvent event("", "", "", false);
    event.m_AdsId = identifier;
    event.m_AdsTracking = trackingEnabled;
    SendEvent(event, false);
}

void TevraAnalytics::SendVersionEvent(const char* name, const core::string& engineVersion,
                                      const core::string& appVersion)
{
    BaseAnalyticsEventWithParam event(name, kAnalyticsEventCloseContainer);
    core::string engine = engineVersion;
    core::string app = appVersion;
    if (!engine.empty())
        event.GetParams().Transfer(engine, "tevra_ver");
    if (!app.empty())
        event.GetParams().Transfer(app, "app_ver");
    SendEvent(event, true);
}

void TevraAnalytics::SendAppRunningEvent()
{
    BaseAnalyticsEventWithParam event("appRunning", 0);
    AnalyticsSessionService* session = GetSessionService();
    // Whole seconds, rounded down: 90500 ms gives 90. Without a session service the duration is 0.
    uint64_t duration = session != nullptr ? session->GetSessionElapsedMs() / 1000 : 0;
    int32_t offset = AnalyticsServiceLocalTimeOffsetMs();
    event.GetParams().Transfer(duration, "duration");
    event.GetParams().Transfer(offset, "local_time_offset");
    SendEvent(event, false);
}

bool TevraAnalytics::OnDispatcherIdle()
{
    BaseAnalyticsEventWithParam event("dispatcherStats", kAnalyticsEventCloseContainer | kAnalyticsEventAcceptedWhileStopped);
    m_Dispatcher.WriteStatistics(event.GetParams());
    // Cleared first, so that the result of an earlier event cannot pass for this one's.
    m_LastEventQueued.store(false);
    // True only when the event is on its way to the producer, whose container the stopping
    // dispatcher then waits for.
    return SendEvent(event, true) && m_LastEventQueued.load();
}

void TevraAnalytics::SaveValues()
{
    Mutex::AutoLock lock(m_DataMutex);
    const core::string text = SerializeValues(GetPersistentValues());
    if (m_HasPersistentDataPath && m_Dispatcher.IsInitialized())
        m_Dispatcher.WriteFile("values", text);
    else
        PlayerPrefs::SetString(kAnalyticsValuesKey, text);
}

void TevraAnalytics::LoadValues()
{
    Mutex::AutoLock lock(m_DataMutex);
    core::string text;
    if (m_HasPersistentDataPath)
        m_Dispatcher.ReadFile("values", text);
    else
        text = PlayerPrefs::GetString(kAnalyticsValuesKey, "");
    // Empty text, as on a first launch, leaves the current values untouched.
    if (!text.empty())
        ParseValues(GetPersistentValues(), text);
}

void TevraAnalytics::FrameUpdate()
{
    m_Dispatcher.Update();
    if (m_ContinuousConfigPending.exchange(false))
        m_Continuous.ApplyEventConfigs(GetConfig().events.limits.entries);
    // The exchange comes first in the condition, so the flag is used up even if the state has
    // moved on and the start no longer applies.
    if (m_StartRequested.exchange(false) && GetState() == kAnalyticsRequestingConfig)
        RequestState(kAnalyticsRunning);
    if (GetState() != kAnalyticsRunning)
        return;
    const double now = Now();
    // 0 means that no beat has been set. The first running frame only records the time, and
    // neither sends an event nor updates the continuous events.
    if (m_LastBeat == 0)
        m_LastBeat = static_cast<uint32_t>(now);
    else
    {
        const uint32_t elapsed = static_cast<uint32_t>(now) - m_LastBeat;
        if (static_cast<int64_t>(elapsed) >= m_Interval.load())
        {
            const std::vector<int32_t>& schedule = GetConfig().appRunningTimeoutInSec;
            // Each beat moves one entry along and the last one repeats: with {60, 300} the first
            // event comes after 60 seconds and each later one after 300.
            if (m_ScheduleIndex + 1 < schedule.size())
                ++m_ScheduleIndex;
            // The index is limited again because a newer configuration may have brought a shorter
            // list.
            m_Interval.store(schedule.empty() ? 3600 : schedule[std::min<size_t>(m_ScheduleIndex, schedule.size() - 1)]);
            m_LastBeat = static_cast<uint32_t>(now);
            SendAppRunningEvent();
        }
        m_Continuous.Update(static_cast<float>(now - m_LastTick));
    }
    m_LastTick = now;
}

void CreateAnalyticsService()
{
    if (s_AnalyticsService != nullptr)
        return;
    s_AnalyticsService = TEVRA_NEW(TevraAnalytics, kMemCloudService)();
    s_AnalyticsService->RegisterGlobalCallbacks();
}

void DestroyAnalyticsService()
{
    if (s_AnalyticsService == nullptr)
        return;
    // Callbacks are removed while the object is still whole, and the pointer is cleared last, so
    // GetAnalyticsService returns null only after the deletion.
    s_AnalyticsService->UnregisterGlobalCallbacks();
    TEVRA_DELETE(s_AnalyticsService, kMemCloudService);
    s_AnalyticsService = nullptr;
}

// Null before CreateAnalyticsService and after DestroyAnalyticsService, so callers have to check
// the result.
TevraAnalytics* GetAnalyticsService()
{
    return s_AnalyticsService;
}
} // namespace TevraEngine::Analytics
