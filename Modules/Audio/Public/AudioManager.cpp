/*
 * Owns the audio kit's system object and drives everything that plays through it. AwakeFromLoad
 * starts the kit or, when settings differ from the running ones, has ResetOutput close it and
 * start a new one. Update moves newly played sources from the pending list to the active one,
 * updates the listed objects and mixers, publishes the host values that effects read and then
 * updates the kit. A null m_FMODSystem means no kit is running, and most entry points test for it.
 * Objects join through intrusive list nodes, which the manager links and unlinks but does not own.
 */
#include "Modules/Audio/Public/AudioManager.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include "Modules/Audio/AudioClip.h"
#include "Modules/Audio/Public/AudioCustomFilter.h"
#include "Modules/Audio/Public/AudioEffectInternal.h"
#include "Modules/Audio/Public/AudioKitCallbacks.h"
#include "Modules/Audio/Public/AudioSampleProviderChannel.h"
#include "Modules/Audio/Public/AudioScriptBuffer.h"
#include "Modules/Audio/Public/Director/AudioPlayable.h"
#include "Modules/Audio/Public/mixer/AudioMixer.h"
#include "Modules/Audio/Public/sound/FMODErrorReport.h"
#include "Modules/Audio/Public/sound/SoundManager.h"
#include "Platform/AudioKit/SampleBankCodec.h"
#include "Platform/AudioKit/fmod.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/PlayerSettingsTransfer.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/StringTransfer.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Utilities/CommandLine.h"
#include "Runtime/Utilities/Word.h"
#include "PlatformDependent/iPhonePlayer/PlayerState.h"

std::atomic<uint64_t> s_DSPClock{0};
std::atomic<uint32_t> s_AudioHostFlags{0};
std::atomic<int> s_OutputSampleRate{0};
std::atomic<int> s_DSPBufferSize{0};

namespace
{
constexpr const char* kSourceFile = "./Modules/Audio/Public/AudioManager.cpp";
// The line is passed by hand and the file name is fixed, so a report shows those instead of the
// place of the macro. The expression yields the call's result, which callers compare with FMOD_OK.
#define AUDIO_CHECK(call, line) FMOD_ASSERT_AT(call, line, kSourceFile)
constexpr unsigned int kWantedDebugLevel = 0x09000000;

AudioManager* g_AudioManager = nullptr;

// The master unit: counts the frames the kit mixes into the audio host's clock and passes the
// block on unchanged. Runs on the kit's mixer thread.
FMOD_RESULT MasterDSPRead(FMOD_DSP_STATE*, float* in, float* out, unsigned int length, int inChannels, int)
{
    // length counts frames, not samples: a stereo block of 1024 moves the clock by 1024 while 1024
    // * 2 * 4 = 8192 bytes are copied. Relaxed order is enough because the clock announces no
    // other data.
    s_DSPClock.fetch_add(length, std::memory_order_relaxed);
    std::memcpy(out, in, sizeof(float) * length * static_cast<size_t>(inChannels));
    return FMOD_OK;
}

// The kit mixes what the engine's clock made due: the time manager's real time (the virtual
// clock on runs that use one), or the monotonic clock before a time manager exists.
double EngineAudioClock(void*)
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetRealtimeSinceStartup() : 0.0;
}

// The iOS output's platform data: session category and two bytes.
struct IOSPlatformData
{
    int sessionCategory;
    bool forceSpeakers;
    bool mixWithOthers;
};

} // namespace

IMPLEMENT_OBJECT_CLASS(AudioManager, 11, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(AudioManager)

void AudioObjectList::PushBack(AudioListNode& node)
{
    // A node sits in one list at a time. Adding it to a second list moves it, which is how Update
    // takes a source from pending to active.
    Unlink(node);
    node.previous = m_Root.previous;
    node.next = &m_Root;
    m_Root.previous->next = &node;
    m_Root.previous = &node;
}

void AudioObjectList::Unlink(AudioListNode& node)
{
    // A null previous pointer marks a node that is in no list, so unlinking twice does nothing.
    // The ring needs no list argument: the neighbours, one of which may be the root, are joined
    // directly.
    if (node.previous == nullptr)
        return;
    node.previous->next = node.next;
    node.next->previous = node.previous;
    node.previous = node.next = nullptr;
}

void AudioObjectList::UnlinkAll()
{
    // Detaches the nodes and resets their pointers; the objects that own them are left alone.
    while (!Empty())
        Unlink(*m_Root.next);
}

size_t AudioObjectList::Size() const
{
    size_t count = 0;
    // The list is a ring closed by m_Root, so the walk ends at the root and not at null. The count
    // is taken anew on each call.
    for (const AudioListNode* node = m_Root.next; node != &m_Root; node = node->next)
        ++count;
    return count;
}

AudioManager* GetAudioManagerPtr()
{
    // Null when the context has no audio manager yet. GetAudioManager dereferences this result, so
    // it may be called only once one exists.
    return DynamicObjectCast<AudioManager>(GetManagerFromContext(ManagerContext::kAudioManager));
}

AudioManager& GetAudioManager()
{
    return *GetAudioManagerPtr();
}

AudioManager::AudioManager(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_FMODSystem(nullptr), m_ChannelGroup_FMODMaster(nullptr), m_MasterDSP(nullptr),
      m_ChannelGroup_FX_IgnoreVolume(nullptr), m_ChannelGroup_FX_UseVolume(nullptr),
      m_ChannelGroup_NoFX_IgnoreVolume(nullptr), m_ChannelGroup_NoFX_UseVolume(nullptr), m_SoundManager(nullptr),
      m_AppliedRequestedDSPBufferSize(0), m_DefaultDSPBufferSize(0), m_ListenerVolume(1.0f), m_IsPaused(false),
      m_IsApplicationPaused(false), m_PauseStartDSPClock(0), m_PausedDSPTime(0), m_NoSoundFallback(false),
      m_LastOutputType(FMOD_OUTPUTTYPE_AUTODETECT), m_LastFMODErrorResult(0)
{
    // The same defaults as in Reset, so a change to one belongs in the other. The kit is not
    // started here; that waits for AwakeFromLoad, when the settings have been read.
    m_Volume = 1.0f;
    m_RolloffScale = 1.0f;
    m_DopplerFactor = 1.0f;
    m_DefaultSpeakerMode = 2;
    m_SampleRate = 0;
    m_DSPBufferSize = 0;
    m_RequestedDSPBufferSize = 0;
    m_VirtualVoiceCount = 512;
    m_RealVoiceCount = 32;
    m_DisableAudio = false;
    m_VirtualizeEffects = true;
    std::memset(m_CurrentDeviceGUID, 0, sizeof(m_CurrentDeviceGUID));
    std::memset(m_RequestedDeviceGUID, 0, sizeof(m_RequestedDeviceGUID));
    m_ListenerMatrix.SetIdentity();
    m_ListenerMatrixPrevious.SetIdentity();
    g_AudioManager = this;
}

AudioManager::~AudioManager()
{
    // A manager constructed later has already replaced the pointer, and its entry must survive the
    // end of this one.
    if (g_AudioManager == this)
        g_AudioManager = nullptr;
    if (m_ScriptBufferCache != nullptr)
        TEVRA_DELETE(m_ScriptBufferCache, kMemAudio);
    // Frees the list's entries only. A description that a live unit still counts stays until that
    // unit is released. The kit itself is closed earlier, by CleanupBeforeDestroy.
    for (AudioEffectInternal* effect : m_EffectDefinitions)
        TEVRA_DELETE(effect, kMemAudio);
}

void AudioManager::Reset()
{
    // Restores the stored settings and touches no running kit; a difference takes effect at the
    // next AwakeFromLoad.
    Super::Reset();
    m_Volume = 1.0f;
    m_RolloffScale = 1.0f;
    m_DopplerFactor = 1.0f;
    m_DefaultSpeakerMode = 2;
    m_SampleRate = 0;
    m_DSPBufferSize = 0;
    m_RequestedDSPBufferSize = 0;
    m_VirtualVoiceCount = 512;
    m_RealVoiceCount = 32;
    m_SpatializerPlugin.clear();
    m_AmbisonicDecoderPlugin.clear();
    m_DisableAudio = false;
    m_VirtualizeEffects = true;
    std::memset(m_CurrentDeviceGUID, 0, sizeof(m_CurrentDeviceGUID));
    std::memset(m_RequestedDeviceGUID, 0, sizeof(m_RequestedDeviceGUID));
}

void AudioManager::CheckConsistency()
{
    Super::CheckConsistency();
    // NaN is tested first because std::clamp passes it through: both of its comparisons are false
    // for NaN.
    m_Volume = std::isnan(m_Volume) ? 1.0f : std::clamp(m_Volume, 0.0f, 1.0f);
    m_RolloffScale = std::isnan(m_RolloffScale) ? 1.0f : std::clamp(m_RolloffScale, 0.0f, 10.0f);
    m_DopplerFactor = std::isnan(m_DopplerFactor) ? 1.0f : std::clamp(m_DopplerFactor, 0.0f, 10.0f);
    // Leaves 1 to 7: a stored 0 becomes 1 and a stored 9 becomes 7.
    if (m_DefaultSpeakerMode > 7)
        m_DefaultSpeakerMode = 7;
    else if (m_DefaultSpeakerMode < 2)
        m_DefaultSpeakerMode = 1;
    // Zero stays allowed in these three, where it means that no particular value is wanted and the
    // kit's own is used.
    m_SampleRate = std::clamp(m_SampleRate, 0, 96000);
    m_DSPBufferSize = std::clamp(m_DSPBufferSize, 0, 8192);
    m_RequestedDSPBufferSize = std::clamp(m_RequestedDSPBufferSize, 0, 8192);
    if (m_VirtualVoiceCount > 4095)
        m_VirtualVoiceCount = 4095;
    else if (m_VirtualVoiceCount < 2)
        m_VirtualVoiceCount = 1;
    // Leaves 1 to 255 real voices, so the kit is not asked for a mixer without any.
    if (m_RealVoiceCount >= 256)
        m_RealVoiceCount = 255;
    else if (m_RealVoiceCount < 2)
        m_RealVoiceCount = 1;
}

template <class TransferFunction>
void AudioManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    settings_transfer::SetStoredVersion(transfer, kStoredVersion);
    if constexpr (TransferFunction::IsRemapping())
        return;
    else
    {
        // The names and the order of these calls, with the Align calls between them, are the
        // stored layout. Moving one breaks data that is read by position, and renaming one loses
        // the value in data that is read by name.
        transfer.Transfer(m_Volume, "m_Volume");
        transfer.Transfer(m_RolloffScale, "Rolloff Scale");
        transfer.Transfer(m_DopplerFactor, "Doppler Factor");
        transfer.Transfer(m_DefaultSpeakerMode, "Default Speaker Mode");
        transfer.Transfer(m_SampleRate, "m_SampleRate");
        transfer.Transfer(m_DSPBufferSize, "m_DSPBufferSize");
        transfer.Transfer(m_VirtualVoiceCount, "m_VirtualVoiceCount");
        transfer.Transfer(m_RealVoiceCount, "m_RealVoiceCount");
        transfer.Transfer(m_SpatializerPlugin, "m_SpatializerPlugin");
        transfer.Align();
        transfer.Transfer(m_AmbisonicDecoderPlugin, "m_AmbisonicDecoderPlugin");
        transfer.Align();
        transfer.Transfer(m_DisableAudio, "m_DisableAudio");
        transfer.Transfer(m_VirtualizeEffects, "m_VirtualizeEffects");
        transfer.Align();
        transfer.Transfer(m_RequestedDSPBufferSize, "m_RequestedDSPBufferSize");
        if constexpr (settings_transfer::kIsTypeTreeRead<TransferFunction>)
        {
            // Before the requested size existed the stored size was the request.
            if (transfer.IsVersionSmallerOrEqual(1))
                m_RequestedDSPBufferSize = m_DSPBufferSize;
        }
    }
}

// Gives true for FMOD_OK. Otherwise it keeps the error text and code for later queries, logs them
// against this object and gives false, leaving it to the caller to stop or to try something else.
bool AudioManager::CheckStartupResult(int result, const char* message, const char* file, int line)
{
    if (result == FMOD_OK)
        return true;
    m_LastErrorString = FMOD_ErrorString(result);
    m_LastFMODErrorResult = result;
    const core::string text = FormatString("%s: \"%s\" (%d)", message, m_LastErrorString.c_str(), result);
    DebugStringToFile(text.c_str(), file, line, kLogModeError, GetInstanceID());
    return false;
}
#define STARTUP_CHECK(call, message) CheckStartupResult((call), (message), __FILE__, __LINE__)

// Brings the kit from nothing to playable: system object, output, master unit, script buffer,
// channel groups and sound manager, in that order, as each step uses the ones before it. A system
// that already exists is kept and only its output is set up.
bool AudioManager::InitializeFMOD(int outputType)
{
    if (m_DisableAudio)
        return false;
    unsigned int level = 0;
    if (FMOD::Debug_GetLevel(&level) == FMOD_OK && level != kWantedDebugLevel &&
        FMOD::Debug_SetLevel(kWantedDebugLevel) == FMOD_ERR_UNSUPPORTED)
        TEVRA_LOG_ERROR("This version of FMOD does not support debug output. Please rebuild Tevra with the Debug (-D "
                        "postfixed) version of the FMOD libraries, or turn off the FMOD logging switches.");
    if (m_FMODSystem == nullptr)
    {
        // The allocator goes in before System_Create, since the system is itself allocated from it
        // and memory must be freed by the functions that gave it.
        FMOD::Memory_Initialize(nullptr, 0, &AudioKitAlloc, &AudioKitRealloc, &AudioKitFree, FMOD_MEMORY_ALL);
        if (!STARTUP_CHECK(FMOD::System_Create(&m_FMODSystem), "FMOD failed to create System object ... "))
        {
            m_FMODSystem = nullptr;
            return false;
        }
        m_FMODSystem->setFileSystem(&AudioKitFileOpen, &AudioKitFileClose, &AudioKitFileRead, &AudioKitFileSeek,
                                    nullptr, nullptr, -1);
        m_FMODSystem->setClockSource(&EngineAudioClock, nullptr);
        // Clips' data is stored in sample banks, which the kit reads through this codec.
        m_FMODSystem->registerCodec(FMOD::SampleBankCodecDescription(), nullptr, 0);
        // A lambda without captures converts to the plain function pointer the kit wants, and the
        // cast turns the method's result into the kit's type.
        m_FMODSystem->setCallback([](FMOD::System* system, unsigned int type, void* data1, void* data2) {
            return static_cast<FMOD_RESULT>(AudioManager::SystemCallback(system, type, data1, data2));
        });
        // The output recorder is registered with the system it records; without it start-up
        // fails, and the system goes so that the next start-up makes and registers a fresh one.
        if (!RegisterRecorderOutput())
        {
            m_FMODSystem->release();
            m_FMODSystem = nullptr;
            return false;
        }
    }
    unsigned int version = 0;
    AUDIO_CHECK(m_FMODSystem->getVersion(&version), 330);
    if (!STARTUP_CHECK(m_FMODSystem->setStreamBufferSize(64000, FMOD_TIMEUNIT_RAWBYTES),
                       "FMOD failed to set stream buffer size ... ") ||
        !STARTUP_CHECK(m_FMODSystem->set3DRolloffCallback(&AudioKitRolloff), "FMOD failed to setup 3D rolloffs ... "))
        return false;

    // A batch run without output overrides whatever type the caller asked for.
    const int type = IsBatchModeOutputless() ? FMOD_OUTPUTTYPE_NOSOUND : outputType;
    // Up to three attempts: the wanted output at the wanted sample rate, the same output forced to
    // the driver's rate, then the soundless output. Each attempt configures the system again from
    // setOutput onwards.
    bool started = InitializeOutput(false, type);
    if (!started)
        started = InitializeOutput(true, type);
    bool noSound = false;
    if (!started)
    {
        // Only the emulated output is left.
        started = InitializeOutput(false, FMOD_OUTPUTTYPE_NOSOUND);
        noSound = started;
    }
    if (!started)
    {
        TEVRA_LOG_ERROR("Unable to initalize any audio device (even FMOD nosound device), please check your audio "
                        "drivers and/or hardware for malfunction");
        CloseFMOD();
        m_FMODSystem->release();
        m_FMODSystem = nullptr;
        // Turns audio off so that later AwakeFromLoad calls return at once instead of repeating
        // the failed start.
        m_DisableAudio = true;
        return false;
    }
    m_LastOutputType = noSound ? FMOD_OUTPUTTYPE_NOSOUND : type;
    if (noSound)
    {
        if (IsInteractiveSession())
        {
            ConsolePrintf("FMOD failed to initialize any audio devices, running on emulated software output with no "
                          "sound. Please check your audio drivers and/or hardware for malfunction.\n");
            m_NoSoundFallback = true;
        }
        else
            ConsolePrintf("FMOD initialized on nosound output\n");
    }
    if (!STARTUP_CHECK(m_FMODSystem->getMasterChannelGroup(&m_ChannelGroup_FMODMaster),
                       "FMOD failed to setup master channel groups ... "))
        return false;
    int samplerate = 0;
    int outputChannels = 0;
    AUDIO_CHECK(m_FMODSystem->getSoftwareFormat(&samplerate, NULL, &outputChannels, NULL, NULL, NULL), 395);
    s_OutputSampleRate.store(samplerate, std::memory_order_relaxed);
    unsigned int bufferLength = 0;
    m_FMODSystem->getDSPBufferSize(&bufferLength, nullptr);
    s_DSPBufferSize.store(static_cast<int>(bufferLength), std::memory_order_relaxed);
    // Seeds the host clock from the kit's own count. This comes before CreateMasterDSP, because
    // the mixer thread adds to the clock once that unit is in place and a later store would drop
    // those frames.
    s_DSPClock.store(GetDSPClock(), std::memory_order_relaxed);
    CreateMasterDSP();
    {
        // The shared script-filter array, sized for the largest block the kit mixes.
        int maxInputChannels = 0;
        m_FMODSystem->getSoftwareFormat(nullptr, nullptr, nullptr, &maxInputChannels, nullptr, nullptr);
        if (m_ScriptBufferCache == nullptr)
            m_ScriptBufferCache = TEVRA_NEW(AudioScriptBuffer, kMemAudio)();
        // The wider of the two channel counts decides. With stereo output and the 8 input channels
        // InitializeOutput asks for, max(2, 8) makes room for 8 channels per frame.
        m_ScriptBufferCache->Rebuild(bufferLength, size_t(std::max(outputChannels, maxInputChannels)));
    }
    const char* groupError = "FMOD failed to setup channel groups ... ";
    // Builds two chains below the master group, each with an ignore-volume group as parent of a
    // use-volume group. SetListenerVolume touches only the use-volume groups, so sounds in the
    // parents keep their level, while whatever is done to a parent reaches both. The || chain
    // stops at the first failure.
    if (!STARTUP_CHECK(m_FMODSystem->createChannelGroup("FX_IgnoreVol", &m_ChannelGroup_FX_IgnoreVolume), groupError) ||
        !STARTUP_CHECK(m_FMODSystem->createChannelGroup("FX_UseVol", &m_ChannelGroup_FX_UseVolume), groupError) ||
        !STARTUP_CHECK(m_FMODSystem->createChannelGroup("NoFX_IgnoreVol", &m_ChannelGroup_NoFX_IgnoreVolume), groupError) ||
        !STARTUP_CHECK(m_FMODSystem->createChannelGroup("NoFX_UseVol", &m_ChannelGroup_NoFX_UseVolume), groupError) ||
        !STARTUP_CHECK(m_ChannelGroup_FMODMaster->addGroup(m_ChannelGroup_FX_IgnoreVolume), groupError) ||
        !STARTUP_CHECK(m_ChannelGroup_FX_IgnoreVolume->addGroup(m_ChannelGroup_FX_UseVolume), groupError) ||
        !STARTUP_CHECK(m_ChannelGroup_FMODMaster->addGroup(m_ChannelGroup_NoFX_IgnoreVolume), groupError) ||
        !STARTUP_CHECK(m_ChannelGroup_NoFX_IgnoreVolume->addGroup(m_ChannelGroup_NoFX_UseVolume), groupError))
        return false;
    // Records the settings as asked for, replacing the speaker mode that InitializeOutput may have
    // lowered. With 6 asked for and a driver that offers 2, keeping the 2 would make AwakeFromLoad
    // find a difference each time and restart the output again and again.
    m_ActiveConfig.speakerMode = m_DefaultSpeakerMode;
    m_ActiveConfig.sampleRate = m_SampleRate;
    m_ActiveConfig.dspBufferSize = m_DSPBufferSize;
    m_ActiveConfig.virtualVoiceCount = m_VirtualVoiceCount;
    m_ActiveConfig.realVoiceCount = m_RealVoiceCount;
    if (m_SoundManager == nullptr)
        m_SoundManager = TEVRA_NEW(SoundManager, kMemAudio)();
    RerouteReverb();
    return true;
}

void AudioManager::CreateMasterDSP()
{
    FMOD_DSP_DESCRIPTION description{};
    // Copies at most size - 1 characters into a zeroed structure, so the name stays terminated.
    std::strncpy(description.name, "MasterDSP", sizeof(description.name) - 1);
    description.read = &MasterDSPRead;
    if (AUDIO_CHECK(m_FMODSystem->createDSP(&description, &m_MasterDSP), 404) != FMOD_OK)
    {
        // Start-up goes on without the unit; the host clock then stays at the value it was seeded
        // with.
        m_MasterDSP = nullptr;
        return;
    }
    AUDIO_CHECK(m_ChannelGroup_FMODMaster->addDSP(m_MasterDSP, NULL), 405);
}

// Configures the system for one output type and initialises it, giving false so that the caller
// can try the next choice. Everything up to init has to come before it, because the kit takes its
// output format, buffer and voice settings only while it is not yet initialised.
bool AudioManager::InitializeOutput(bool forceDriverRate, int outputType)
{
    CheckConsistency();
    const int output = m_DisableAudio ? FMOD_OUTPUTTYPE_NOSOUND : outputType;
    if (m_FMODSystem->setOutput(static_cast<FMOD_OUTPUTTYPE>(output)) != FMOD_OK)
    {
        TEVRA_LOG_ERROR("FMOD was unable to select requested output: %d", output);
        return false;
    }
    int numDrivers = 0;
    // The driver queries depend on the output chosen above. An output without drivers counts as a
    // failure, but nothing is logged for it here.
    if (!STARTUP_CHECK(m_FMODSystem->getNumDrivers(&numDrivers), "FMOD failed to get number of drivers ... ") ||
        numDrivers == 0)
        return false;
    int driver = 0;
    FMOD_CAPS caps = 0;
    int driverRate = 0;
    FMOD_SPEAKERMODE driverSpeakerMode = FMOD_SPEAKERMODE_STEREO;
    if (!STARTUP_CHECK(m_FMODSystem->getDriver(&driver), "FMOD failed to get driver the current driver ... ") ||
        !STARTUP_CHECK(m_FMODSystem->getDriverCaps(driver, &caps, &driverRate, &driverSpeakerMode),
                       "FMOD failed to get driver capabilities ... "))
        return false;

    m_DSPBufferSize = m_RequestedDSPBufferSize;
    // Remembers which request this start served. m_DSPBufferSize is overwritten below with the
    // length the kit really uses, so it could not show a changed request.
    m_AppliedRequestedDSPBufferSize = m_RequestedDSPBufferSize;
    m_ActiveConfig.dspBufferSize = m_RequestedDSPBufferSize;
    m_ActiveConfig.speakerMode = m_DefaultSpeakerMode;
    m_ActiveConfig.sampleRate = m_SampleRate;
    m_ActiveConfig.virtualVoiceCount = m_VirtualVoiceCount;
    m_ActiveConfig.realVoiceCount = m_RealVoiceCount;
    // Modes are compared by enum value: 5 asked for on a driver whose mode is 2 becomes 2.
    // PROLOGIC is exempt and goes to the kit as asked.
    if (m_ActiveConfig.speakerMode != FMOD_SPEAKERMODE_PROLOGIC && driverSpeakerMode < m_ActiveConfig.speakerMode)
        m_ActiveConfig.speakerMode = driverSpeakerMode;

    // These values hold when there are no player settings. With settings, preparing for recording
    // decides the category before muting does, so with both on it is 4 while mixWithOthers is
    // still false.
    IOSPlatformData platform{1, false, true};
    if (const PlayerSettings* player = GetPlayerSettings())
    {
        platform.sessionCategory = player->prepareIOSForRecording ? 4 : (player->muteOtherAudioSources ? 2 : 1);
        platform.forceSpeakers = player->forceIOSSpeakersWhenRecording;
        platform.mixWithOthers = !player->muteOtherAudioSources;
    }

    if (m_FMODSystem->setSpeakerMode(static_cast<FMOD_SPEAKERMODE>(m_ActiveConfig.speakerMode)) != FMOD_OK)
    {
        TEVRA_LOG_WARNING("FMOD could not set speaker mode to the one specified in the project settings (%d). "
                          "Falling back to stereo.",
                          m_DefaultSpeakerMode);
        if (!STARTUP_CHECK(m_FMODSystem->setSpeakerMode(FMOD_SPEAKERMODE_STEREO), "FMOD failed to set speaker mode ... "))
            return false;
        m_ActiveConfig.speakerMode = FMOD_SPEAKERMODE_STEREO;
    }
    unsigned int bufferLength = 0;
    int numBuffers = 0;
    if (!STARTUP_CHECK(m_FMODSystem->getDSPBufferSize(&bufferLength, &numBuffers), "FMOD failed to get number of DSP buffers"))
        return false;
    // Taken once, before the length is first changed. If the kit starts at 1024 and 256 is
    // requested, a second attempt on the same system reads back 256, but the default stays 1024
    // for a later request of 0.
    if (m_DefaultDSPBufferSize == 0)
        m_DefaultDSPBufferSize = static_cast<int>(bufferLength);
    const unsigned int wantedLength =
        static_cast<unsigned int>(m_RequestedDSPBufferSize != 0 ? m_RequestedDSPBufferSize : m_DefaultDSPBufferSize);
    if (!STARTUP_CHECK(m_FMODSystem->setDSPBufferSize(wantedLength, numBuffers), "FMOD failed to set DSP Buffer size ... "))
        return false;
    int currentRate = 0;
    FMOD_SOUND_FORMAT format = FMOD_SOUND_FORMAT_NONE;
    FMOD_DSP_RESAMPLER resampler = FMOD_DSP_RESAMPLER_LINEAR;
    if (!STARTUP_CHECK(m_FMODSystem->getSoftwareFormat(&currentRate, &format, nullptr, nullptr, &resampler, nullptr),
                       "FMOD failed to get software format ... "))
        return false;
    bool rateSet = false;
    // Rates are tried from most to least wanted. With 22050 in the settings, 48000 in the kit and
    // 44100 in the driver, they are tried in that order. A forced start skips the first two, and
    // if the driver's rate is refused as well the attempt fails.
    if (!forceDriverRate)
    {
        if (m_SampleRate != 0)
        {
            rateSet = m_FMODSystem->setSoftwareFormat(m_SampleRate, format, 0, 8, resampler) == FMOD_OK;
            if (!rateSet)
                TEVRA_LOG_WARNING("FMOD failed to set the software format to the custom sample rate %d, trying software "
                                  "fallback rate %d",
                                  m_SampleRate, currentRate);
        }
        if (!rateSet)
        {
            rateSet = m_FMODSystem->setSoftwareFormat(currentRate, format, 0, 8, resampler) == FMOD_OK;
            if (!rateSet)
                TEVRA_LOG_WARNING("FMOD failed to set the software format to the previously acquired software sample "
                                  "rate %d, trying device driver's system output rate %d",
                                  currentRate, driverRate);
        }
    }
    if (!rateSet)
    {
        TEVRA_LOG_WARNING("Forced to initialize FMOD to to the device driver's system output rate %d, this may impact "
                          "performance and/or give inconsistent experiences compared to selected sample rate %d",
                          driverRate, m_SampleRate != 0 ? m_SampleRate : currentRate);
        if (!STARTUP_CHECK(m_FMODSystem->setSoftwareFormat(driverRate, format, 0, 8, resampler),
                           "FMOD failed to set the software format to the device driver's system output rate"))
            return false;
    }
    if (!STARTUP_CHECK(m_FMODSystem->setSoftwareChannels(m_RealVoiceCount), "FMOD failed to set software channel count ... "))
        return false;
    FMOD_ADVANCEDSETTINGS advanced{};
    // The kit tells the structure's version by cbsize, so it must be set; fields left at zero keep
    // the kit's defaults.
    advanced.cbsize = sizeof(advanced);
    const uint32_t streamStack = 131072;
    const uint32_t mixerStack = 1048576;
    // Writes the stack sizes, 128 KiB for streams and 1 MiB for the mixer, at fixed byte offsets.
    // They hold only for the present layout of FMOD_ADVANCEDSETTINGS and must be checked again if
    // the kit's header changes.
    std::memcpy(reinterpret_cast<uint8_t*>(&advanced) + 116, &streamStack, 4);
    std::memcpy(reinterpret_cast<uint8_t*>(&advanced) + 124, &mixerStack, 4);
    m_FMODSystem->setAdvancedSettings(&advanced);
    // m_VirtualVoiceCount limits the channels that can exist, while the number really mixed was
    // set by setSoftwareChannels above. platform is a local passed by address for the output to
    // read.
    if (!STARTUP_CHECK(m_FMODSystem->init(m_VirtualVoiceCount, FMOD_INIT_NORMAL, &platform),
                       "FMOD failed to initialize the output device."))
        return false;
    // The kit may settle on another block length than the one asked for, so the real one is read
    // back.
    if (m_FMODSystem->getDSPBufferSize(&bufferLength, nullptr) == FMOD_OK)
        m_DSPBufferSize = static_cast<int>(bufferLength);
    return true;
}

void AudioManager::ReleaseChannelGroups()
{
    // Children stand before their parents. Pointers to the members are listed so that the loop can
    // null each member after its release. The master group is only forgotten, not released, since
    // it belongs to the system.
    FMOD::ChannelGroup** groups[] = {&m_ChannelGroup_NoFX_UseVolume, &m_ChannelGroup_NoFX_IgnoreVolume,
                                     &m_ChannelGroup_FX_UseVolume, &m_ChannelGroup_FX_IgnoreVolume};
    for (FMOD::ChannelGroup** group : groups)
    {
        if (*group != nullptr)
            (*group)->release();
        *group = nullptr;
    }
    if (m_MasterDSP != nullptr)
        m_MasterDSP->release();
    m_MasterDSP = nullptr;
    m_ChannelGroup_FMODMaster = nullptr;
}

// Takes everything made with the kit down before the kit: recording, filters, sources, zones,
// mixers, outputs, clips and sounds, then the system is closed. The system object itself stays,
// and callers release it and null the pointer.
void AudioManager::CloseFMOD()
{
    if (m_FMODSystem == nullptr)
        return;
    if (m_IsRecording)
        StopRecording();
    AudioCustomFilter::ReleaseAllForKitClose();
    AudioObjectList* sourceLists[] = {&m_Sources, &m_PendingSources};
    for (AudioObjectList* list : sourceLists)
        for (AudioListNode* node = list->First(); node != nullptr;)
        {
            // Fetched before the call, because releasing a source may unlink its node and clear
            // the pointers the walk needs.
            AudioListNode* next = list->Next(node);
            static_cast<AudioUpdatable*>(node->owner)->ReleaseKitObjects();
            node = next;
        }
    for (AudioListNode* node = m_ReverbZones.First(); node != nullptr; node = m_ReverbZones.Next(node))
        static_cast<AudioUpdatable*>(node->owner)->ReleaseKitObjects();
    for (AudioListNode* node = m_Mixers.First(); node != nullptr; node = m_Mixers.Next(node))
        static_cast<AudioMixer*>(node->owner)->ReleaseRuntime();
    for (AudioPlayableOutput* output : m_PlayableOutputs)
        ReleaseAudioPlayableOutput(*output);
    AudioSampleProviderChannel::StopAll();
    AudioClip::UnloadAllForKitClose();
    // The sounds go before the kit that holds them; closing then ends every voice left, whose
    // instances go with the kit's end reports.
    if (m_SoundManager != nullptr)
        TEVRA_DELETE(m_SoundManager, kMemAudio);
    // Nulled so that the next InitializeFMOD makes a new sound manager.
    m_SoundManager = nullptr;
    m_FMODSystem->close();
    ReleaseChannelGroups();
}

// Restarts the output with a new system object and brings back what was playing. The list of
// sources is copied first, and its plain pointers require that none of them is destroyed before
// the resume loop.
void AudioManager::ResetOutput()
{
    if (m_FMODSystem == nullptr)
        return;
    // The sources that play now play on afterwards; closing unlinks them.
    dynamic_array<AudioUpdatable*> resumed(kMemAudio);
    AudioObjectList* sourceLists[] = {&m_Sources, &m_PendingSources};
    for (AudioObjectList* list : sourceLists)
        for (AudioListNode* node = list->First(); node != nullptr; node = list->Next(node))
            resumed.push_back(static_cast<AudioUpdatable*>(node->owner));
    CloseFMOD();
    m_FMODSystem->release();
    m_FMODSystem = nullptr;
    // Without a kit there is nothing to resume on, so the sources stay stopped and no
    // configuration change is announced.
    if (!InitializeFMOD(m_LastOutputType))
        return;
    // Applies the volume and 3D settings to the new system. AwakeFromLoad can itself call
    // ResetOutput; this does not go round in circles because InitializeFMOD has just made
    // m_ActiveConfig equal to the settings.
    AwakeFromLoad(kAwakeFromLoadDefault);
    for (AudioListNode* node = m_Listeners.First(); node != nullptr; node = m_Listeners.Next(node))
        static_cast<AudioUpdatable*>(node->owner)->ReapplyAfterReset();
    // Clips are loaded again before the sources that play them resume.
    AudioClip::ReloadAllAfterKitStart();
    for (AudioUpdatable* source : resumed)
        source->ResumeAfterReset();
    AudioCustomFilter::RecreateAllAfterKitStart();
    for (AudioListNode* node = m_ReverbZones.First(); node != nullptr; node = m_ReverbZones.Next(node))
        static_cast<AudioUpdatable*>(node->owner)->ResumeAfterReset();
    m_ConfigurationChanged = true;
    DispatchConfigurationChanged();
}

void AudioManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (m_DisableAudio)
        return;
    if (m_FMODSystem == nullptr)
    {
        InitializeFMOD(FMOD_OUTPUTTYPE_AUTODETECT);
        m_IsPaused = false;
        // The pointer is tested instead of the return value, since the code below needs a system
        // to call.
        if (m_FMODSystem == nullptr)
            return;
    }
    CheckConsistency();
    // Compared after clamping, so an out-of-range setting does not differ from the running one for
    // ever. The requested buffer size has its own record because m_DSPBufferSize holds the real
    // length.
    if (m_ActiveConfig.speakerMode != m_DefaultSpeakerMode || m_ActiveConfig.sampleRate != m_SampleRate ||
        m_ActiveConfig.dspBufferSize != m_DSPBufferSize || m_ActiveConfig.virtualVoiceCount != m_VirtualVoiceCount ||
        m_ActiveConfig.realVoiceCount != m_RealVoiceCount || m_RequestedDSPBufferSize != m_AppliedRequestedDSPBufferSize)
    {
        ResetOutput();
        if (m_FMODSystem == nullptr)
            return;
    }
    SetListenerVolume(m_Volume);
    // The kit's own Doppler scale is 0 and its distance factor 1; m_DopplerFactor is not passed on
    // here.
    AUDIO_CHECK(m_FMODSystem->set3DSettings(0.0f, 1.0f, m_RolloffScale), 620);
}

void AudioManager::SetListenerVolume(float volume)
{
    // Kept without a kit too, so that the value set reads back.
    m_ListenerVolume = volume;
    if (m_FMODSystem == nullptr)
        return;
    // Either group may still be null when start-up stopped before making the groups.
    if (m_ChannelGroup_FX_UseVolume != nullptr)
        AUDIO_CHECK(m_ChannelGroup_FX_UseVolume->setVolume(volume), 632);
    if (m_ChannelGroup_NoFX_UseVolume != nullptr)
        AUDIO_CHECK(m_ChannelGroup_NoFX_UseVolume->setVolume(volume), 633);
}

uint64_t AudioManager::GetDSPClock() const
{
    if (m_FMODSystem == nullptr)
        return 0;
    unsigned int hi = 0, lo = 0;
    m_FMODSystem->getDSPClock(&hi, &lo);
    // The high word is widened before the shift, as shifting a 32-bit value by 32 is undefined.
    // Words 1 and 5 give 4294967301.
    return (static_cast<uint64_t>(hi) << 32) | lo;
}

int AudioManager::GetOutputSampleRate() const
{
    if (m_FMODSystem == nullptr)
        return 0;
    int rate = 0;
    m_FMODSystem->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    return rate;
}

int AudioManager::GetDSPBufferSize() const
{
    if (m_FMODSystem == nullptr)
        return 0;
    unsigned int blockSize = 0;
    if (AUDIO_CHECK(m_FMODSystem->getDSPBufferSize(&blockSize, NULL), 660) != FMOD_OK)
        return 0;
    return static_cast<int>(blockSize);
}

int AudioManager::GetOutputDriverCount() const
{
    if (m_FMODSystem == nullptr)
        return 0;
    int numDrivers = 0;
    if (AUDIO_CHECK(m_FMODSystem->getNumDrivers(&numDrivers), 670) != FMOD_OK)
        return 0;
    return numDrivers;
}

// Turns a start request in seconds into a sample on the kit's clock. A positive request is a point
// in time that does not count pauses, so the paused samples are added: 2.0 at 48000 Hz with 24000
// paused gives 120000. A negative one is a delay from now: -0.5 at clock 100000 gives 124000.
uint64_t AudioManager::ScheduledStartSample(double requestedStart) const
{
    const double rate = static_cast<double>(GetOutputSampleRate());
    if (requestedStart > 0.0)
        return static_cast<uint64_t>(requestedStart * rate) + m_PausedDSPTime;
    return GetDSPClock() + static_cast<uint64_t>(-requestedStart * rate);
}

void AudioManager::AddListener(AudioListNode& node)
{
    m_Listeners.PushBack(node);
}

void AudioManager::RemoveListener(AudioListNode& node)
{
    AudioObjectList::Unlink(node);
}

void AudioManager::AddPendingSource(AudioListNode& node)
{
    // Moves the node out of the active list if it was there, so a source played again waits for
    // the next Update like a new one.
    m_PendingSources.PushBack(node);
}

void AudioManager::RemoveSource(AudioListNode& node)
{
    // Works for pending and active sources alike, since unlinking does not need to know the list.
    AudioObjectList::Unlink(node);
}

void AudioManager::AddReverbZone(AudioListNode& node)
{
    m_ReverbZones.PushBack(node);
}

void AudioManager::AddPlayableOutput(AudioPlayableOutput* output)
{
    // Null and repeated outputs are ignored, so one removal is enough however often an output was
    // added.
    if (output != nullptr && std::find(m_PlayableOutputs.begin(), m_PlayableOutputs.end(), output) == m_PlayableOutputs.end())
        m_PlayableOutputs.push_back(output);
}

void AudioManager::RemovePlayableOutput(AudioPlayableOutput* output)
{
    auto found = std::find(m_PlayableOutputs.begin(), m_PlayableOutputs.end(), output);
    if (found != m_PlayableOutputs.end())
        m_PlayableOutputs.erase(found);
}

void AudioManager::RemoveReverbZone(AudioListNode& node)
{
    AudioObjectList::Unlink(node);
}

void AudioManager::SetListener3DAttributes(const Vector3f& position, const Vector3f& velocity, const Vector3f& forward,
                                           const Vector3f& up, const Matrix4x4f* listenerMatrix)
{
    if (m_FMODSystem == nullptr)
        return;
    const FMOD_VECTOR pos{position.x, position.y, position.z};
    const FMOD_VECTOR vel{velocity.x, velocity.y, velocity.z};
    const FMOD_VECTOR fwd{forward.x, forward.y, forward.z};
    const FMOD_VECTOR upv{up.x, up.y, up.z};
    AUDIO_CHECK(m_FMODSystem->set3DListenerAttributes(0, &pos, &vel, &fwd, &upv), 700);
    // The matrix is kept only while a listener is registered; with a null matrix the last one
    // stays.
    if (!m_Listeners.Empty() && listenerMatrix != nullptr)
        m_ListenerMatrix = *listenerMatrix;
}

void AudioManager::SetRequestedDeviceGUID(const uint8_t* guid)
{
    if (guid != nullptr)
        std::memcpy(m_RequestedDeviceGUID, guid, sizeof(m_RequestedDeviceGUID));
    else
        std::memset(m_RequestedDeviceGUID, 0, sizeof(m_RequestedDeviceGUID));
}

void AudioManager::Update()
{
    if (m_FMODSystem == nullptr)
        return;
    ApplyRecordedSystemEvents();
    // Tested again because applying the recorded events may restart the output, and a failed
    // restart leaves no system.
    if (m_FMODSystem == nullptr)
        return;
    // Start the sources whose play was asked for this frame.
    for (AudioListNode* node = m_PendingSources.First(); node != nullptr;)
    {
        // Taken before PushBack below relinks the node into m_Sources; following node->next after
        // that would lead into the wrong list.
        AudioListNode* next = m_PendingSources.Next(node);
        AudioUpdatable* source = static_cast<AudioUpdatable*>(node->owner);
        if (FMOD::Channel* channel = source->GetPendingChannel())
        {
            const double requested = source->GetRequestedStart();
            // Zero means no schedule, so the channel gets no delay and starts as soon as its pause
            // state allows.
            if (requested != 0.0)
            {
                const uint64_t start = ScheduledStartSample(requested);
                // The kit takes the start as two 32-bit halves: 4294967301 is passed as 1 and 5.
                // It is set before ApplyPauseState, so a channel released there already knows its
                // start.
                channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, static_cast<unsigned int>(start >> 32),
                                  static_cast<unsigned int>(start));
                source->SetScheduledStart(start);
            }
        }
        m_Sources.PushBack(*node);
        source->ApplyPauseState(m_IsApplicationPaused, m_IsPaused);
        node = next;
    }
    m_PendingSources.UnlinkAll();
    // Listeners come first, so sources and zones are updated against this frame's listener. An
    // update may unlink its own node, since next is already held, but not the following one.
    AudioObjectList* lists[] = {&m_Listeners, &m_Sources, &m_ReverbZones};
    for (AudioObjectList* list : lists)
        for (AudioListNode* node = list->First(); node != nullptr;)
        {
            AudioListNode* next = list->Next(node);
            static_cast<AudioUpdatable*>(node->owner)->AudioUpdate();
            node = next;
        }
    if (!m_Mixers.Empty())
    {
        const TimeManager* time = GetTimeManagerPtr();
        const float delta = time != nullptr ? time->GetDeltaTime() : 0.0f;
        const float scale = time != nullptr ? time->GetTimeScale() : 1.0f;
        // Unscaled time for mixers that ask for it (none while time stands still).
        const float unscaled = scale > 0.0f ? delta / scale : 0.0f;
        for (AudioListNode* node = m_Mixers.First(); node != nullptr;)
        {
            AudioListNode* next = m_Mixers.Next(node);
            AudioMixer* mixer = static_cast<AudioMixer*>(node->owner);
            // At a time scale of 0.5 a delta of 0.01 is 0.02 unscaled; mixers with a non-zero
            // update mode get the second value.
            mixer->Update(mixer->m_UpdateMode != 0 ? unscaled : delta);
            node = next;
        }
    }
    s_OutputSampleRate.store(GetOutputSampleRate(), std::memory_order_relaxed);
    // The updated bit is only ever added here and stays set from the first update on, while the
    // paused bit follows the player's state each time.
    uint32_t flags = s_AudioHostFlags.load(std::memory_order_relaxed) | kAudioHostUpdated;
    if (PlayerGetState() == kPlayerPaused)
        flags |= kAudioHostPlayerPaused;
    else
        flags &= ~kAudioHostPlayerPaused;
    s_AudioHostFlags.store(flags, std::memory_order_relaxed);
    // Comes after the objects and mixers, so their changes of this frame reach the kit in the same
    // update.
    AUDIO_CHECK(m_FMODSystem->update(), 760);
    DispatchConfigurationChanged();
}

void AudioManager::UpdateOutput()
{
    // Keeps the kit going without touching sources, listeners or mixers, and leaves the host
    // values as the last Update stored them.
    if (m_FMODSystem != nullptr)
        AUDIO_CHECK(m_FMODSystem->update(), 760);
}

void AudioManager::FixedUpdate()
{
    // Only listeners and active sources take part; a source still pending waits until Update has
    // moved it.
    AudioObjectList* lists[] = {&m_Listeners, &m_Sources};
    for (AudioObjectList* list : lists)
        for (AudioListNode* node = list->First(); node != nullptr;)
        {
            AudioListNode* next = list->Next(node);
            static_cast<AudioUpdatable*>(node->owner)->AudioFixedUpdate();
            node = next;
        }
}

void AudioManager::SetPause(bool paused)
{
    if (m_IsPaused == paused)
        return;
    // Stored before the call, because ApplyPause reads both pause flags and not an argument.
    m_IsPaused = paused;
    ApplyPause();
}

void AudioManager::SetApplicationPause(bool paused)
{
    if (m_IsApplicationPaused == paused)
        return;
    m_IsApplicationPaused = paused;
    if (!paused && m_NoSoundFallback)
    {
        // A device may have come back while the application was away.
        ResetOutput();
        m_NoSoundFallback = false;
    }
    ApplyPause();
}

// Counts the time spent paused, for ScheduledStartSample. The two kinds of pause overlap as one:
// the first to begin sets the start and only the end of both closes it. Paused at 48000 and
// running again at 96000 adds 48000 samples.
void AudioManager::ApplyPause()
{
    if (m_FMODSystem == nullptr)
        return;
    const uint64_t clock = GetDSPClock();
    if (m_IsPaused || m_IsApplicationPaused)
    {
        if (m_PauseStartDSPClock == 0)
            m_PauseStartDSPClock = clock;
    }
    else if (m_PauseStartDSPClock != 0)
    {
        m_PausedDSPTime += clock - m_PauseStartDSPClock;
        m_PauseStartDSPClock = 0;
    }
    // Pending sources are left out, as Update gives them the pause state when it activates them.
    // The walk reads the node after the call, so ApplyPauseState must leave it linked.
    for (AudioListNode* node = m_Sources.First(); node != nullptr; node = m_Sources.Next(node))
        static_cast<AudioUpdatable*>(node->owner)->ApplyPauseState(m_IsApplicationPaused, m_IsPaused);
}

// Can be called more than once: later calls find null pointers and empty lists. The lists are
// emptied last because CloseFMOD walks them to release what each object holds in the kit.
void AudioManager::MainThreadCleanup()
{
    if (m_FMODSystem != nullptr)
    {
        CloseFMOD();
        m_FMODSystem->release();
        m_FMODSystem = nullptr;
    }
    // CloseFMOD has already deleted the sound manager when a kit was running; this covers one left
    // without a kit.
    if (m_SoundManager != nullptr)
        TEVRA_DELETE(m_SoundManager, kMemAudio);
    m_SoundManager = nullptr;
    m_Sources.UnlinkAll();
    m_PendingSources.UnlinkAll();
    m_Listeners.UnlinkAll();
    m_ReverbZones.UnlinkAll();
    m_Mixers.UnlinkAll();
    m_PlayableOutputs.clear();
}

void AudioManager::CleanupBeforeDestroy()
{
    // Runs before the base class cleanup, while this object and the ones in its lists can still be
    // used.
    MainThreadCleanup();
    Super::CleanupBeforeDestroy();
}
