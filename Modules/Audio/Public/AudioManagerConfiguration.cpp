// The audio manager around the running kit: the kit's device notifications, output device
// selection, the configuration-changed notice to scripts with its recursion guard, and the
// output recorder.
#include <cstring>
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/sound/FMODErrorReport.h"
#include "Platform/AudioKit/fmod.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/AudioScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace
{
// Turns device changes reported by the kit into a driver switch and a notice to scripts.
// SystemCallback raises an atomic flag; ApplyRecordedSystemEvents consumes it, calls
// SelectOutputDevice and falls back to resetting the output when that fails. Switches that set
// m_ConfigurationChanged are reported later by DispatchConfigurationChanged. While the recorder
// output is active, device selections are stored, and StopRecording replays the latest one.
// RegisterRecorderOutput has to succeed before StartRecording can.
constexpr const char* kAudioConfigurationFile = "./Modules/Audio/Public/AudioManager.cpp";
constexpr const char* kAudioRecorderName = "TevraAudioRenderer";

// What the recorder learnt when the kit switched to it: the kit's output state, rate and
// channel count.
FMOD_OUTPUT_STATE* s_AudioRecorderState = nullptr;
// Both values stay 0 until the kit first initialises the recorder output, and they keep the last
// figures after recording stops.
int s_AudioRecorderSampleRate = 0;
int s_AudioRecorderChannels = 0;

FMOD_RESULT AudioRecorderGetNumDrivers(FMOD_OUTPUT_STATE*, int* numdrivers)
{
    *numdrivers = 1;
    return FMOD_OK;
}

FMOD_RESULT AudioRecorderGetDriverName(FMOD_OUTPUT_STATE*, int, char* name, int namelen)
{
    if (name != nullptr && namelen > 0)
    {
        std::strncpy(name, kAudioRecorderName, size_t(namelen) - 1);
        // strncpy leaves no terminator when the name is cut short, so the last byte is set by
        // hand. With namelen 6, five characters are copied and name[5] becomes the terminator.
        name[namelen - 1] = '\0';
    }
    return FMOD_OK;
}

FMOD_RESULT AudioRecorderInit(FMOD_OUTPUT_STATE* state, int, FMOD_INITFLAGS, int* outputrate, int outputchannels,
                              FMOD_SOUND_FORMAT* outputformat, int, int, void*)
{
    s_AudioRecorderState = state;
    // The kit's rate is taken over unchanged, while the sample format is set to float for the kit
    // to follow.
    s_AudioRecorderSampleRate = outputrate != nullptr ? *outputrate : 0;
    s_AudioRecorderChannels = outputchannels;
    *outputformat = FMOD_SOUND_FORMAT_PCMFLOAT;
    return FMOD_OK;
}

const FMOD_OUTPUT_DESCRIPTION s_AudioRecorderDescription = {
    kAudioRecorderName, 0x10000, 0, &AudioRecorderGetNumDrivers, &AudioRecorderGetDriverName, &AudioRecorderInit,
    nullptr,
};

// Needs 16 readable bytes and does not handle null, so SelectOutputDevice tests for null first.
bool AudioDeviceGUIDIsZero(const uint8_t* guid)
{
    for (int i = 0; i < 16; ++i)
        if (guid[i] != 0)
            return false;
    return true;
}
} // namespace

int AudioManager::SystemCallback(FMOD::System*, unsigned int type, void*, void* commanddata2)
{
    switch (type)
    {
    case 0:
        // Only recorded: the kit's thread touches neither the kit nor the manager's state.
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->m_DeviceListChanged.store(true, std::memory_order_release);
        return FMOD_OK;
    case 7: return commanddata2 != nullptr ? FMOD_ERR_INVALID_PARAM : FMOD_OK;
    default: return FMOD_OK; // 12 and 13 go to a DSP graph interface, which this build has not
    }
}

void AudioManager::ApplyRecordedSystemEvents()
{
    // The null test comes first, so a change recorded while there is no system stays pending
    // instead of being consumed. Several notifications between two calls collapse into one, and
    // with no driver left the event is used up without any switch.
    if (m_FMODSystem != nullptr && m_DeviceListChanged.exchange(false, std::memory_order_acq_rel))
    {
        int drivers = 0;
        if (m_FMODSystem->getNumDrivers(&drivers) == FMOD_OK && drivers >= 1)
        {
            uint8_t current[16];
            // SelectOutputDevice may overwrite m_CurrentDeviceGUID, so it gets a copy rather than
            // a pointer into the member it writes.
            std::memcpy(current, m_CurrentDeviceGUID, sizeof(current));
            if (SelectOutputDevice(current))
            {
                m_ConfigurationChanged = true;
                m_DeviceWasChanged = true;
            }
            else
            {
                TEVRA_LOG_WARNING("Default audio device was changed, but the audio system failed to initialize it. "
                                  "Attempting to reset sound system.");
                m_ResetRequested = true;
            }
        }
    }
    if (m_ResetRequested)
    {
        // Cleared ahead of the reset, so that a request raised while ResetOutput runs is not wiped
        // by this line.
        m_ResetRequested = false;
        ResetOutput();
    }
}

// Switches the kit to the driver with the given 16-byte GUID; null or all zeros selects driver 0.
// True does not prove that a switch took place: it is also returned when the change was put off
// because of a recording, or when the current driver matches already.
bool AudioManager::SelectOutputDevice(const uint8_t* guid)
{
    if (m_FMODSystem == nullptr)
        return false;
    if (m_IsRecording)
    {
        // A copy: the caller's bytes may be gone by the time recording stops.
        m_DeviceChangeDeferred = true;
        // A later request overwrites an earlier one, so just the latest selection is replayed.
        // Null is stored as zeros, which selects driver 0 on replay.
        if (guid != nullptr)
            std::memcpy(m_DeferredDeviceGUID, guid, sizeof(m_DeferredDeviceGUID));
        else
            std::memset(m_DeferredDeviceGUID, 0, sizeof(m_DeferredDeviceGUID));
        return true;
    }
    if (guid == nullptr || AudioDeviceGUIDIsZero(guid))
    {
        std::memset(m_CurrentDeviceGUID, 0, sizeof(m_CurrentDeviceGUID));
        return m_FMODSystem->setDriver(0) == FMOD_OK;
    }
    int count = 0;
    int current = 0;
    if (m_FMODSystem->getNumDrivers(&count) != FMOD_OK || m_FMODSystem->getDriver(&current) != FMOD_OK)
        return false;
    FMOD_GUID driverGUID{};
    // The GUID struct is compared with the caller's raw bytes by memcmp, which needs it to be
    // exactly as long as they are.
    static_assert(sizeof(FMOD_GUID) == 16, "a driver GUID is 16 bytes");
    if (m_FMODSystem->getDriverInfo(current, nullptr, 0, &driverGUID) == FMOD_OK &&
        std::memcmp(&driverGUID, guid, 16) == 0)
        return true;
    // Driver indices can shift when devices come and go, so the GUID is searched for among the
    // present drivers. A setDriver failure other than FMOD_ERR_OUTPUT_INIT lets the search go on;
    // running out of drivers returns false.
    for (int index = 0; index < count; ++index)
    {
        if (m_FMODSystem->getDriverInfo(index, nullptr, 0, &driverGUID) != FMOD_OK ||
            std::memcmp(&driverGUID, guid, 16) != 0)
            continue;
        const FMOD_RESULT result = m_FMODSystem->setDriver(index);
        if (result == FMOD_OK)
        {
            m_ConfigurationChanged = true;
            m_DeviceWasChanged = true;
            std::memcpy(m_CurrentDeviceGUID, guid, sizeof(m_CurrentDeviceGUID));
            return true;
        }
        if (result == FMOD_ERR_OUTPUT_INIT)
        {
            // Never leave the kit without a driver.
            m_FMODSystem->setDriver(current);
            return false;
        }
    }
    return false;
}

void AudioManager::ReplayDeferredDeviceChange()
{
    if (!m_DeviceChangeDeferred)
        return;
    // StopRecording clears m_IsRecording before calling here; otherwise SelectOutputDevice would
    // just defer the same change again.
    m_DeviceChangeDeferred = false;
    uint8_t guid[16];
    std::memcpy(guid, m_DeferredDeviceGUID, sizeof(guid));
    if (SelectOutputDevice(guid))
    {
        m_ConfigurationChanged = true;
        m_DeviceWasChanged = true;
    }
    else
    {
        TEVRA_LOG_WARNING("Default audio device was changed while the system was recording, but the audio system "
                          "failed to initialize it. Attempting to reset sound system.");
        m_ResetRequested = true;
    }
}

void AudioManager::DispatchConfigurationChanged()
{
    if (!m_ConfigurationChanged)
        return;
    const bool deviceWasChanged = m_DeviceWasChanged;
    // Both flags are cleared before scripts run, so a change made inside the handler raises them
    // afresh and is not lost when the call returns.
    m_ConfigurationChanged = false;
    m_DeviceWasChanged = false;
    // The depth counts nested dispatches. The outer call sees 0 and a nested one sees 1, and both
    // invoke the script method; a third level sees 2 and logs the error instead. Its flags are
    // cleared already, so that notice is dropped.
    const int depthBefore = m_ConfigurationCallbackDepth++;
    if (depthBefore < 2)
    {
        if (ScriptingMethodPtr method = GetAudioScriptingClasses().audioSettingsInvokeOnAudioConfigurationChanged)
        {
            ScriptingInvocation invocation(method);
            invocation.AddBoolean(deviceWasChanged);
            ScriptingExceptionPtr exception = nullptr;
            invocation.Invoke(&exception, false);
        }
    }
    else
        TEVRA_LOG_ERROR("It appears that OnAudioConfigurationChanged is being called recursively and therefore the "
                        "calls have been aborted after two recursions. Use the deviceWasChanged argument to only call "
                        "AudioSettings.SetConfiguration in response to device changes.");
    --m_ConfigurationCallbackDepth;
}

bool AudioManager::RegisterRecorderOutput()
{
    unsigned int handle = 0;
    // Reset first, so that a failed registration leaves -1 behind and StartRecording refuses to
    // run.
    m_RecorderOutputType = -1;
    if (!CheckStartupResult(m_FMODSystem->registerOutput(&s_AudioRecorderDescription, &handle),
                            "FMOD failed to register internal output recorder ... ", kAudioConfigurationFile, 40))
        return false;
    m_RecorderOutputType = int(handle);
    return true;
}

void AudioManager::GetRecorderFormat(int& sampleRate, int& channels)
{
    sampleRate = s_AudioRecorderSampleRate;
    channels = s_AudioRecorderChannels;
}

bool AudioManager::StartRecording()
{
    if (m_FMODSystem == nullptr || m_IsRecording || m_RecorderOutputType < 0)
        return false;
    // The switch reports the output it replaced. It is stored after success alone, so a failed
    // start leaves the manager's recording state untouched.
    FMOD_OUTPUTTYPE previous = FMOD_OUTPUTTYPE_NOSOUND;
    if (FMOD_ASSERT_AT(m_FMODSystem->switchToPluginOutput(unsigned(m_RecorderOutputType), &previous), 48,
                       kAudioConfigurationFile) != FMOD_OK)
        return false;
    m_OutputBeforeRecording = previous;
    m_IsRecording = true;
    return true;
}

bool AudioManager::StopRecording()
{
    if (!m_IsRecording)
    {
        TEVRA_LOG_ERROR("Error: AudioRender.Stop() called while system was not recording.");
        return false;
    }
    // A failed switch back is logged, but recording still ends: the flag is cleared, a deferred
    // device change is replayed and the result is true.
    const FMOD_RESULT result = m_FMODSystem->switchToOutput(static_cast<FMOD_OUTPUTTYPE>(m_OutputBeforeRecording));
    if (result != FMOD_OK)
        TEVRA_LOG_ERROR("%s: \"%s\" (%d)", "FMOD failed to switch back to normal output ... ", FMOD_ErrorString(result),
                        int(result));
    m_IsRecording = false;
    ReplayDeferredDeviceChange();
    return true;
}
