#pragma once
// A subscription to one key of the remote configuration store. After each configuration that
// changed, the subscription points at the key's value map (when the key holds a map) and runs
// its update job on the main thread; unless built with server events off it also passes the
// store's before-fetch and completion notices on to the script class RemoteSettings, on the
// main thread too (the store raises them on whichever thread builds the request).
//
//   RemoteConfigSettings prefs("prefs", &CallRemoteSettingsUpdated, 0);
//   prefs.Attach(store);     // one store reference; runs the update once at once
//   ...                      // the main thread's ExecuteMainThreadJobs runs the jobs
//   prefs.Detach();
#include <cstdint>
#include <memory>
#include "Modules/TevraAnalytics/RemoteConfigStore.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/Threads/Mutex.h"

class RemoteConfigSettings
{
public:
    typedef void (*UpdateJob)(RemoteConfigSettings* settings);
    // Where the before-fetch and completion notices go: the script class's static methods unless
    // replaced.
    struct Notices
    {
        void (*beforeFetch)();
        void (*completed)(bool fromServer, bool changed, int32_t response);
    };

    RemoteConfigSettings(const core::string& key, UpdateJob updateJob, uint64_t serverEventsOff);
    ~RemoteConfigSettings();
    RemoteConfigSettings(const RemoteConfigSettings&) = delete;
    RemoteConfigSettings& operator=(const RemoteConfigSettings&) = delete;

    // Nothing for a null store or when already attached.
    void Attach(RemoteConfigStore* store);
    // Nothing when not attached.
    void Detach();
    bool IsAttached() const { return m_Store != nullptr; }

    // The key's map at the last update, or null; read under the store's mutex.
    const ConfigValues* GetConfigMap() const { return m_ConfigMap; }
    bool WasFromServer() const { return m_FromServer; }
    const core::string& GetKey() const { return m_Key; }
    // The last completion notice's values.
    void GetCompletion(bool& fromServer, bool& changed, int32_t& response);

    static void SetNotices(const Notices& notices);
    static const Notices& GetDefaultNotices();

private:
    // Jobs queued for the main thread reach the record only while it lives.
    struct JobTarget
    {
        Mutex mutex;
        RemoteConfigSettings* settings;
    };
    enum JobKind
    {
        kUpdateJob,
        kBeforeFetchJob,
        kCompletionJob
    };
    struct QueuedJob
    {
        std::shared_ptr<JobTarget> target;
        JobKind kind;
    };

    void Update(); // with the store's mutex held
    void QueueMainThreadJob(JobKind kind);
    static void RunQueuedJob(void* job);
    static void OnKey(void* self, const char* key, JSONRead& reader, bool fromNetwork, bool present);
    static void OnBeforeFetch(void* self);
    static void OnCompleted(void* self, bool fromServer, bool changed, int32_t response);

    const ConfigValues* m_ConfigMap = nullptr;
    core::string m_Key;
    UpdateJob m_UpdateJob;
    uint64_t m_ServerEventsOff;
    RemoteConfigStore* m_Store = nullptr;
    bool m_FromServer = false;
    Mutex m_CompletionMutex; // the notice may come from another thread than the main one
    bool m_CompletionChanged = false;
    int32_t m_CompletionResponse = 0;
    bool m_CompletionFromServer = false;
    std::shared_ptr<JobTarget> m_JobTarget;
};

// The update job of the "prefs" subscription: RemoteSettings.RemoteSettingsUpdated(fromServer).
void CallRemoteSettingsUpdated(::RemoteConfigSettings* settings);
// The internal call "TevraEngine.RemoteConfigSettings::Internal_Destroy": destroys and frees a
// record (null does nothing).
void RemoteConfigSettings_CUSTOM_Internal_Destroy(void* settings);
