/*
 * Passes the events of one store key on to the main thread. The store calls OnKey, OnBeforeFetch
 * and OnCompleted on whichever thread raises them; these record state and queue a job, and
 * RunQueuedJob later calls the update job or the notice table. A job holds the shared JobTarget
 * instead of the record, so one that outlives the record finds a null pointer and does nothing.
 * Attach takes a store reference and Detach gives it back.
 */
#include "Modules/TevraAnalytics/RemoteConfigSettings.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/TevraAnalyticsScriptingClasses.h"

namespace
{
void RemoteConfigSettingsScriptBeforeFetch()
{
    Scripting::TevraEngine::RemoteSettingsProxy::RemoteSettingsBeforeFetchFromServer();
}

void RemoteConfigSettingsScriptCompleted(bool fromServer, bool changed, int32_t response)
{
    Scripting::TevraEngine::RemoteSettingsProxy::RemoteSettingsUpdateCompleted(fromServer, changed, response);
}

const RemoteConfigSettings::Notices kRemoteConfigSettingsScriptNotices = {&RemoteConfigSettingsScriptBeforeFetch,
                                                                          &RemoteConfigSettingsScriptCompleted};
// One table for all subscriptions. RunQueuedJob calls both pointers without a null test, so a
// replacement must fill both.
RemoteConfigSettings::Notices s_RemoteConfigSettingsNotices = kRemoteConfigSettingsScriptNotices;
} // namespace

RemoteConfigSettings::RemoteConfigSettings(const core::string& key, UpdateJob updateJob, uint64_t serverEventsOff)
    : m_Key(key), m_UpdateJob(updateJob), m_ServerEventsOff(serverEventsOff), m_JobTarget(std::make_shared<JobTarget>())
{
    m_JobTarget->settings = this;
}

RemoteConfigSettings::~RemoteConfigSettings()
{
    // Detaching first stops the store from calling in. The lock then waits for a job that is
    // running on this record, and jobs that run later see null.
    Detach();
    Mutex::AutoLock lock(m_JobTarget->mutex);
    m_JobTarget->settings = nullptr;
}

void RemoteConfigSettings::Attach(RemoteConfigStore* store)
{
    if (store == nullptr || m_Store != nullptr)
        return;
    m_Store = store;
    RemoteConfigStore::Retain(store);
    store->RegisterKeyCallback(m_Key, &RemoteConfigSettings::OnKey, this);
    // Zero means events are on. Detach tests the same field, so what is registered here is also
    // what gets removed.
    if (m_ServerEventsOff == 0)
    {
        store->GetBeforeRequestCallbacks().Register(&RemoteConfigSettings::OnBeforeFetch, this);
        store->GetUpdateCallbacks().Register(&RemoteConfigSettings::OnCompleted, this);
    }
    // Update needs the store's mutex, while RegisterKeyCallback above takes it by itself. Updating
    // once here picks up a document that was applied before the key was registered.
    Mutex::AutoLock lock(store->GetMutex());
    Update();
}

void RemoteConfigSettings::Detach()
{
    if (m_Store == nullptr)
        return;
    m_Store->UnregisterKeyCallback(m_Key, &RemoteConfigSettings::OnKey, this);
    if (m_ServerEventsOff == 0)
    {
        m_Store->GetBeforeRequestCallbacks().Unregister(&RemoteConfigSettings::OnBeforeFetch, this);
        m_Store->GetUpdateCallbacks().Unregister(&RemoteConfigSettings::OnCompleted, this);
    }
    // The map belongs to the store's values, so the pointer is dropped before Release, which may
    // free the store.
    m_ConfigMap = nullptr;
    RemoteConfigStore::Release(m_Store);
    m_Store = nullptr;
}

// Refreshes the pointer into the store's values. A key that is absent or holds no map gives null
// and queues no job: "prefs": 5 is silent, while "prefs": {} still runs the update job.
void RemoteConfigSettings::Update()
{
    if (m_Store == nullptr)
        return;
    m_ConfigMap = FindObject(m_Store->GetValues(), m_Key);
    m_FromServer = m_Store->WasLastFromNetwork();
    if (m_ConfigMap != nullptr)
        QueueMainThreadJob(kUpdateJob);
}

void RemoteConfigSettings::GetCompletion(bool& fromServer, bool& changed, int32_t& response)
{
    Mutex::AutoLock lock(m_CompletionMutex);
    fromServer = m_CompletionFromServer;
    changed = m_CompletionChanged;
    response = m_CompletionResponse;
}

void RemoteConfigSettings::QueueMainThreadJob(JobKind kind)
{
    BackgroundJobQueue* queue = GetBackgroundJobQueue();
    FAIL_IF(queue == nullptr, "No job queue to tell script code of a remote settings change");
    // The job's copy of the shared pointer keeps the target and its mutex alive after the record
    // is gone. RunQueuedJob frees the job.
    QueuedJob* job = TEVRA_NEW(QueuedJob, kMemCloudService)(QueuedJob{m_JobTarget, kind});
    queue->QueueMainThreadCallback(&RemoteConfigSettings::RunQueuedJob, job);
}

void RemoteConfigSettings::RunQueuedJob(void* data)
{
    // The inner scope unlocks before the job is deleted, because the job may own the last
    // reference to the target that holds this mutex.
    QueuedJob* job = static_cast<QueuedJob*>(data);
    {
        Mutex::AutoLock lock(job->target->mutex);
        RemoteConfigSettings* settings = job->target->settings;
        if (settings != nullptr)
        {
            if (job->kind == kUpdateJob)
            {
                if (settings->m_UpdateJob != nullptr)
                    settings->m_UpdateJob(settings);
            }
            else if (job->kind == kBeforeFetchJob)
                s_RemoteConfigSettingsNotices.beforeFetch();
            else
            {
                // The values stored last: a second notice before this job ran is reported twice.
                bool fromServer, changed;
                int32_t response;
                settings->GetCompletion(fromServer, changed, response);
                s_RemoteConfigSettingsNotices.completed(fromServer, changed, response);
            }
        }
    }
    TEVRA_DELETE(job, kMemCloudService);
}

// ParseAndNotify calls this with the store's mutex held, as Update requires. The arguments can be
// ignored because the new values are already stored.
void RemoteConfigSettings::OnKey(void* self, const char*, JSONRead&, bool, bool)
{
    static_cast<RemoteConfigSettings*>(self)->Update();
}

void RemoteConfigSettings::OnBeforeFetch(void* self)
{
    // The request is built on a cloud job worker; script code hears of it on the main thread.
    static_cast<RemoteConfigSettings*>(self)->QueueMainThreadJob(kBeforeFetchJob);
}

void RemoteConfigSettings::OnCompleted(void* self, bool fromServer, bool changed, int32_t response)
{
    RemoteConfigSettings* settings = static_cast<RemoteConfigSettings*>(self);
    {
        // One lock covers all three fields, so GetCompletion cannot mix the values of two notices.
        Mutex::AutoLock lock(settings->m_CompletionMutex);
        settings->m_CompletionFromServer = fromServer;
        settings->m_CompletionChanged = changed;
        settings->m_CompletionResponse = response;
    }
    settings->QueueMainThreadJob(kCompletionJob);
}

// Copies the table, so the caller's may go away. Jobs already queued use the table in place when
// they run.
void RemoteConfigSettings::SetNotices(const Notices& notices)
{
    s_RemoteConfigSettingsNotices = notices;
}

const RemoteConfigSettings::Notices& RemoteConfigSettings::GetDefaultNotices()
{
    return kRemoteConfigSettingsScriptNotices;
}

void CallRemoteSettingsUpdated(::RemoteConfigSettings* settings)
{
    // Reads the flag when the job runs, so it reflects the latest update, not necessarily the one
    // that queued the job.
    Scripting::TevraEngine::RemoteSettingsProxy::RemoteSettingsUpdated(settings->WasFromServer());
}

void RemoteConfigSettings_CUSTOM_Internal_Destroy(void* settings)
{
    // The destructor detaches, so an attached record can be destroyed directly.
    TEVRA_DELETE(static_cast<RemoteConfigSettings*>(settings), kMemDefault);
}
