/*
 * Runs a script's audio method inside a kit unit and manages that unit through creation, kit
 * restarts and destruction. The main thread makes and releases units while the mixer thread reads
 * through them; the two meet in a heap record kept as the unit's user data, whose mutex guards the
 * pointer back to the filter. Releasing a unit clears that pointer first, so a late read finds no
 * filter and returns, and the record itself is freed through the kit's release callback. A list of
 * live filters lets a restart save each unit's bypass state and make the units again.
 */
#include "Modules/Audio/Public/AudioCustomFilter.h"
#include <cstring>
#include <mutex>
#include "Modules/Audio/AudioSource.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioScriptBuffer.h"
#include "Modules/Audio/Public/sound/FMODErrorReport.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Managed/ScriptBehaviour.h"
#include "Runtime/Managed/ScriptBehaviourMessages.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingThreadAttachScope.h"

// The unit's user data: the filter while it holds the unit, and the lock that a read and a
// release take, so that a read never reaches a filter that is gone.
struct AudioCustomFilterRecord
{
    // Read and cleared under the mutex; null once the filter has let the unit go.
    AudioCustomFilter* filter = nullptr;
    std::mutex mutex;
};

namespace
{
constexpr const char* kCustomFilterFile = "Modules/Audio/Public/AudioCustomFilter";

void FreeAudioCustomFilterRecord(void* userData)
{
    TEVRA_DELETE(static_cast<AudioCustomFilterRecord*>(userData), kMemAudio);
}

// Every live filter, for the kit's restarts. Main thread only.
dynamic_array<AudioCustomFilter*>& LiveAudioCustomFilters()
{
    static dynamic_array<AudioCustomFilter*> s_Filters(kMemAudio);
    return s_Filters;
}
} // namespace

AudioCustomFilter* AudioCustomFilter::OfComponent(Component* component, FMOD::DSP*& dsp)
{
    dsp = nullptr;
    if (component == nullptr || !component->Is<ScriptBehaviour>())
        return nullptr;
    ScriptBehaviour& behaviour = *static_cast<ScriptBehaviour*>(component);
    FMOD::DSP* unit = static_cast<FMOD::DSP*>(behaviour.GetOrCreateAudioFilterDSP());
    AudioCustomFilter* filter = static_cast<AudioCustomFilter*>(behaviour.GetAudioFilter());
    if (unit == nullptr || filter == nullptr)
        return nullptr;
    // Set only when both exist, so a caller that gets a unit also gets its filter.
    dsp = unit;
    return filter;
}

AudioCustomFilter* AudioCustomFilter::Create(ScriptBehaviour* behaviour)
{
    AudioCustomFilter* filter = TEVRA_NEW(AudioCustomFilter, kMemAudio)(behaviour);
    LiveAudioCustomFilters().push_back(filter);
    // May leave the filter without a unit, for instance while audio is disabled; GetOrCreateDSP
    // then tries again on a later call.
    filter->CreateDSP();
    return filter;
}

void AudioCustomFilter::Destroy(AudioCustomFilter* filter)
{
    if (filter == nullptr)
        return;
    // Must come before the delete: it waits for a running read and cuts the record's pointer to
    // this filter.
    filter->ReleaseDSP();
    dynamic_array<AudioCustomFilter*>& filters = LiveAudioCustomFilters();
    for (size_t i = 0; i < filters.size(); ++i)
        if (filters[i] == filter)
        {
            filters.erase(filters.begin() + i);
            break;
        }
    TEVRA_DELETE(filter, kMemAudio);
}

void AudioCustomFilter::ReleaseAllForKitClose()
{
    for (AudioCustomFilter* filter : LiveAudioCustomFilters())
    {
        // Written for every filter, so one that had no unit at the close is not given one by the
        // restart.
        filter->m_RecreateAfterKitStart = filter->m_DSP != nullptr;
        if (filter->m_DSP == nullptr)
            continue;
        // The bypass has to be read while the unit still exists, as ReleaseDSP sets m_DSP to null.
        ReportFMODResult(filter->m_DSP->getBypass(&filter->m_SavedBypassState), kCustomFilterFile, 80,
                         "dsp->getBypass(&customFilter->m_SavedBypassState)");
        filter->ReleaseDSP();
    }
}

void AudioCustomFilter::RecreateAllAfterKitStart()
{
    for (AudioCustomFilter* filter : LiveAudioCustomFilters())
    {
        if (!filter->m_RecreateAfterKitStart)
            continue;
        filter->m_RecreateAfterKitStart = false;
        // CreateDSP leaves a new unit bypassed, so the saved state is put back afterwards.
        if (FMOD::DSP* dsp = filter->GetOrCreateDSP())
            ReportFMODResult(dsp->setBypass(filter->m_SavedBypassState), kCustomFilterFile, 90,
                             "dsp->setBypass(customFilter->m_SavedBypassState)");
    }
}

AudioCustomFilter::~AudioCustomFilter() = default;

FMOD::DSP* AudioCustomFilter::GetOrCreateDSP()
{
    if (m_DSP == nullptr)
        CreateDSP();
    return m_DSP;
}

void AudioCustomFilter::CreateDSP()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->IsAudioDisabled() || manager->GetFMODSystem() == nullptr)
        return;
    if (m_DSP == nullptr)
    {
        FMOD_DSP_DESCRIPTION dspdesc;
        // Zeroing leaves the callbacks that are not set below null.
        std::memset(&dspdesc, 0, sizeof(dspdesc));
        dspdesc.read = &AudioCustomFilter::ReadCallback;
        dspdesc.release = &AudioCustomFilter::ReleaseCallback;
        // The user data is a separate record, not the filter, because the unit's release callback
        // can run its cleanup after the filter is deleted.
        AudioCustomFilterRecord* record = TEVRA_NEW(AudioCustomFilterRecord, kMemAudio)();
        record->filter = this;
        dspdesc.userdata = record;
        ReportFMODResult(manager->GetFMODSystem()->createDSP(&dspdesc, &m_DSP), kCustomFilterFile, 60,
                         "GetAudioManager().GetFMODSystem()->createDSP(&dspdesc, &m_DSP)");
        if (m_DSP == nullptr)
        {
            // With no unit made, no release callback will free the record, so it is freed here.
            TEVRA_DELETE(record, kMemAudio);
            return;
        }
        m_DSP->setUserData(record);
        // The script is not called until something turns the bypass off.
        m_DSP->setBypass(true);
        m_Record = record;
    }
    // Kept for ReadCallback, which attaches the mixer thread to this domain before it touches
    // script objects.
    m_Domain = osk::GetRootDomain();
}

void AudioCustomFilter::ReleaseDSP()
{
    if (m_DSP != nullptr)
    {
        if (m_PlayingSource != nullptr)
        {
            AudioSource* source = m_PlayingSource;
            // Cleared before Stop, so code reached from that call no longer finds a playing source
            // here. The stop itself comes while the unit still exists.
            m_PlayingSource = nullptr;
            source->Stop(true);
        }
        {
            // Waits for a read in progress on the mixer thread.
            std::lock_guard<std::mutex> hold(m_Record->mutex);
            m_Record->filter = nullptr;
        }
        // Only the pointer is dropped; the record stays with the unit until ReleaseCallback
        // disposes of it.
        m_Record = nullptr;
        ReportFMODResult(m_DSP->release(), kCustomFilterFile, 95, "m_DSP->release()");
        m_DSP = nullptr;
    }
    m_Domain = nullptr;
}

FMOD_RESULT AudioCustomFilter::ReadCallback(FMOD_DSP_STATE* state, float* inbuffer, float* outbuffer,
                                            unsigned int length, int inchannels, int)
{
    void* userData = nullptr;
    const FMOD_RESULT result = state->instance->getUserData(&userData);
    if (result != FMOD_OK)
        return result;
    AudioCustomFilterRecord* record = static_cast<AudioCustomFilterRecord*>(userData);
    if (record == nullptr)
        return FMOD_OK;
    // Held through the whole script call, so ReleaseDSP blocks the main thread until the method
    // returns. The filter therefore cannot be deleted while it is in use below.
    std::lock_guard<std::mutex> hold(record->mutex);
    AudioCustomFilter* filter = record->filter;
    if (filter == nullptr || filter->m_Behaviour == nullptr || !filter->m_Behaviour->GetEnabled())
        return FMOD_OK;
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || inchannels <= 0)
        return FMOD_OK;
    ScriptingThreadAttachScope attach(filter->m_Domain);
    AudioScriptBuffer* cache = manager->GetScriptBuffer();
    if (cache == nullptr)
        return FMOD_OK;
    AudioScriptBuffer& buffer = *cache;
    // All filters share one script array, so their blocks take turns. The order is the record's
    // mutex first, then the buffer's; taking them the other way round elsewhere could deadlock.
    std::lock_guard<std::mutex> holdBuffer(buffer.mutex);
    const size_t samples = size_t(length) * size_t(inchannels);
    osk::Array* array = static_cast<osk::Array*>(buffer.array.Resolve().Get());
    // A block larger than the shared array passes unprocessed rather than overrun it.
    if (array == nullptr || samples > buffer.capacity)
        return FMOD_OK;
    // The script sees an array exactly as long as the block: 1024 frames of 2 channels make 2048
    // floats. The allocated size stays in buffer.capacity, so a later, longer block can raise the
    // length again.
    array->length = samples;
    float* data = osk::ArrayElements<float>(array);
    std::memcpy(data, inbuffer, samples * sizeof(float));
    ScriptingObjectPtr instance = filter->m_Behaviour->GetInstance();
    ScriptingMethodPtr method = filter->m_Behaviour->GetMessageMethod(kScriptMessageOnAudioFilterRead);
    if (instance == nullptr || method == nullptr)
        return FMOD_OK;
    ScriptingInvocation invocation(instance, method);
    invocation.AddArray(ScriptingArrayPtr(array));
    invocation.AddInt(inchannels);
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception, false);
    // If the script throws, its partly changed data is not copied to the output.
    if (exception == nullptr)
        std::memcpy(outbuffer, data, samples * sizeof(float));
    return FMOD_OK;
}

// Runs when the kit releases the unit. ReleaseDSP has already cleared the record's filter pointer
// by then, so this works from the user data alone and never touches the filter.
FMOD_RESULT AudioCustomFilter::ReleaseCallback(FMOD_DSP_STATE* state)
{
    void* userData = nullptr;
    const FMOD_RESULT result = state->instance->getUserData(&userData);
    if (result != FMOD_OK)
        return result;
    if (userData == nullptr)
        return FMOD_OK;
    // Freed away from the kit's call, once nothing can be inside the read any more.
    if (BackgroundJobQueue* queue = GetBackgroundJobQueue())
        queue->ScheduleJob(&FreeAudioCustomFilterRecord, userData);
    else
        FreeAudioCustomFilterRecord(userData);
    return FMOD_OK;
}
