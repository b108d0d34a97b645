/*
 * Builds the FMOD channel groups and DSP units of a mixer from its constant and drives them from
 * flat arrays of parameter values. Create validates the constant and calls Build, which makes
 * groups, buffers, units and connections in that order and ends with a first Update. Transitions,
 * blends and exposed parameters only change stored state; the next Update works out the values,
 * sends on those that changed and decides whether the mixer may sleep. The units hold pointers
 * into the fader and effect arrays, so these must not move or be freed before the units are
 * released. The constant is passed to each call that needs it and has to be the one used to build.
 */
#include "Modules/Audio/Public/mixer/AudioMixerRuntime.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include "Modules/Audio/Public/AudioEffectInternal.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/mixer/AudioMixerUnits.h"
#include "Platform/AudioKit/fmod.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// Kit failures of the mixer are printed, not logged, and the work goes on.
FMOD_RESULT AudioMixerRuntimeCheck(FMOD_RESULT result, int line)
{
    if (result != FMOD_OK)
        ConsolePrintf("FMOD error in %s line %d: code=%s (%d)\n", "./Modules/Audio/Public/mixer/audiomixerruntime.cpp",
                      line, FMOD_ErrorString(result), static_cast<int>(result));
    return result;
}
// A macro, so that __LINE__ names the line of the call. The result passes through and can still be
// compared with FMOD_OK.
#define AUDIO_MIXER_CHECK(call) AudioMixerRuntimeCheck((call), __LINE__)

// Returns null for a count of 0 as well as for a failed allocation. The items start cleared, which
// lets later code tell by null which groups and units were made.
template <typename T>
T* AudioMixerRuntimeAllocate(MemLabelId label, size_t count)
{
    if (count == 0)
        return nullptr;
    void* memory = TEVRA_MALLOC(label, sizeof(T) * count);
    if (memory == nullptr)
        return nullptr;
    std::memset(memory, 0, sizeof(T) * count);
    T* items = static_cast<T*>(memory);
    for (size_t i = 0; i < count; ++i)
        new (items + i) T();
    return items;
}

// Also sets the caller's pointer to null. The count decides only how many destructors run, so 0
// will do for plain types such as float.
template <typename T>
void AudioMixerRuntimeFree(MemLabelId label, T*& items, size_t count)
{
    if (items == nullptr)
        return;
    for (size_t i = 0; i < count; ++i)
        items[i].~T();
    TEVRA_FREE(label, items);
    items = nullptr;
}

// Marks "no value" in two arrays: a previous value that was never sent and an exposed parameter
// without an override. It differs from every finite value, so plain comparisons are enough.
constexpr float kAudioMixerNotSet = -std::numeric_limits<float>::infinity();

// The name must match exactly, built-in effects are passed over and the first match wins. Gives
// null when there is no audio manager or no match.
AudioEffectInternal* AudioMixerFindPluginEffect(const char* name)
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return nullptr;
    int count = 0;
    AudioEffectInternal** effects = manager->GetEffectDefinitions(count);
    for (int i = 0; i < count; ++i)
        if (!effects[i]->IsBuiltin() && std::strcmp(effects[i]->GetName(), name) == 0)
            return effects[i];
    return nullptr;
}
} // namespace

// Approximates 2^x: a quadratic covers the fraction and ldexp scales by the whole part. For x =
// 1.5 the quadratic gives about 1.4206 at 0.5, doubled to 2.841, where the exact value is 2.828.
// The quadratic runs from 1 to 2, so there is no visible step at whole numbers.
float AudioMixerFastPow2(float x)
{
    // Written as a negated test so that NaN also ends up as 0.
    if (!(x >= -127.0f))
        return 0.0f;
    const float whole = std::floor(x);
    const float t = x - whole;
    return std::ldexp(1.0f + 0.6822701f * t + 0.31772992f * t * t, static_cast<int>(whole));
}

// Computes 10^(dB / 20) as a power of two. At -20 dB the exponent is about -3.32 and the gain
// about 0.1005. From -80 dB down the result is exactly 0, which ApplyBypass relies on when it
// compares the wet level with 0.
float AudioMixerDecibelToGain(float decibels)
{
    if (decibels <= -80.0f)
        return 0.0f;
    // log2(10) = 3.321928
    return AudioMixerFastPow2(decibels * 0.05f * 3.32192809f);
}

// The type picks the curve for p from 0 to 1. Going from -80 to 0 at p = 0.25, type 0 gives -60,
// type 1 gives -67.5, type 2 gives -75 and type 3 gives -40. Type 4 jumps to b as soon as p leaves
// 0, type 5 only when p reaches 1. An unknown type gives 0, not a or b.
float AudioMixerInterpolate(int32_t type, float a, float b, float p)
{
    switch (type)
    {
    case 0: return a + p * (b - a);
    case 1: return a + (3.0f * p * p - 2.0f * p * p * p) * (b - a);
    case 2: return a + p * p * (b - a);
    case 3: return a + std::sqrt(p) * (b - a);
    case 4: return p > 1e-9f ? b : a;
    case 5: return p >= 1.0f ? b : a;
    default: return 0.0f;
    }
}

// Returns null if the system is null, the constant is invalid, memory runs out or Build gives up.
// The same label must be passed to Destroy later, as it frees the memory allocated here.
AudioMixerRuntime* AudioMixerRuntime::Create(const AudioMixerConstant& constant, FMOD::System* system,
                                             MemLabelId label, int snapshot, bool enableSuspend)
{
    // Everything after this indexes the constant's arrays unchecked, on the strength of this
    // validation.
    if (system == nullptr || !constant.Validate())
        return nullptr;
    void* memory = TEVRA_MALLOC(label, sizeof(AudioMixerRuntime));
    if (memory == nullptr)
        return nullptr;
    AudioMixerRuntime* runtime = new (memory) AudioMixerRuntime();
    runtime->m_Label = label;
    if (!runtime->Build(constant, system, snapshot, enableSuspend))
    {
        Destroy(runtime, constant, system, label);
        return nullptr;
    }
    return runtime;
}

bool AudioMixerRuntime::Build(const AudioMixerConstant& constant, FMOD::System* system, int snapshot,
                              bool enableSuspend)
{
    const MemLabelId label = m_Label;
    // The counts are set before anything can fail, because Destroy uses them to walk the arrays.
    m_GroupCount = static_cast<uint32_t>(constant.groups.size());
    m_EffectCount = static_cast<uint32_t>(constant.effects.size());
    m_ParameterCount = constant.parameterCount;
    m_Groups = AudioMixerRuntimeAllocate<FMOD::ChannelGroup*>(label, m_GroupCount);
    m_VUFaderDSPs = AudioMixerRuntimeAllocate<FMOD::DSP*>(label, m_GroupCount);
    m_EmbeddedFaders = AudioMixerRuntimeAllocate<AudioMixerFaderState>(label, m_GroupCount);
    m_VUFaders = AudioMixerRuntimeAllocate<AudioMixerFaderState>(label, m_GroupCount);
    m_HasEmbeddedFader = AudioMixerRuntimeAllocate<bool>(label, m_GroupCount);
    m_GroupFlags = AudioMixerRuntimeAllocate<uint8_t>(label, m_GroupCount);
    m_Effects = AudioMixerRuntimeAllocate<AudioMixerEffectRecord>(label, m_EffectCount);
    m_StartValues = AudioMixerRuntimeAllocate<float>(label, m_ParameterCount);
    m_PreviousValues = AudioMixerRuntimeAllocate<float>(label, m_ParameterCount);
    m_Values = AudioMixerRuntimeAllocate<float>(label, m_ParameterCount);
    m_Changed = AudioMixerRuntimeAllocate<bool>(label, m_ParameterCount);
    m_BlendTargets = AudioMixerRuntimeAllocate<float>(label, m_ParameterCount);
    m_ExposedOverrides = AudioMixerRuntimeAllocate<float>(label, constant.exposed.size());
    // Makes every parameter count as changed in the first Update, so that all values reach FMOD
    // once.
    for (uint32_t p = 0; p < m_ParameterCount; ++p)
        m_PreviousValues[p] = kAudioMixerNotSet;
    for (size_t e = 0; e < constant.exposed.size(); ++e)
        m_ExposedOverrides[e] = kAudioMixerNotSet;

    // GetOutputGroup hands this group out for flagged groups, so the build cannot go on without
    // it.
    if (AUDIO_MIXER_CHECK(system->createChannelGroup("MuteGroup", &m_MuteGroup)) != FMOD_OK)
    {
        m_MuteGroup = nullptr;
        return false;
    }
    AUDIO_MIXER_CHECK(m_MuteGroup->setMute(true));
    int sampleRate = 48000;
    int outputChannels = 0;
    if (system->getSoftwareFormat(&sampleRate, nullptr, &outputChannels, nullptr, nullptr, nullptr) != FMOD_OK)
        sampleRate = 48000;
    m_SampleRate = sampleRate;
    // Falls back to 8 channels when the count is unknown, as the side-chain buffers are sized from
    // it.
    if (outputChannels <= 0)
        outputChannels = 8;
    unsigned int blockLength = 1024;
    AUDIO_MIXER_CHECK(system->getDSPBufferSize(&blockLength, nullptr));

    for (uint32_t g = 0; g < m_GroupCount; ++g)
    {
        AudioMixerSetFaderRate(m_VUFaders[g], sampleRate);
        AudioMixerSetFaderRate(m_EmbeddedFaders[g], sampleRate);
        uint32_t flags = kAudioMixerFaderApplyVolume;
        // Only the master group's fader gets the meter flag. It keeps that flag even if an
        // embedded fader takes over its volume.
        if (g == 0)
            flags |= kAudioMixerFaderMeter;
        m_VUFaders[g].flags.store(flags, std::memory_order_relaxed);
        // One failed group ends the build, since the steps below use m_Groups without testing for
        // null.
        if (AUDIO_MIXER_CHECK(system->createChannelGroup(constant.groupNames[g].c_str(), &m_Groups[g])) != FMOD_OK)
        {
            m_Groups[g] = nullptr;
            return false;
        }
    }
    // The master starts under the muted group, so the mixer stays silent until Attach moves it to
    // another parent.
    AUDIO_MIXER_CHECK(m_MuteGroup->addGroup(m_Groups[0]));
    // All groups exist by now, so each parent can be looked up directly.
    for (uint32_t g = 1; g < m_GroupCount; ++g)
        AUDIO_MIXER_CHECK(m_Groups[constant.groups[g].parentIndex]->addGroup(m_Groups[g]));

    // Side-chain and receive buffers; a send shares its target's.
    const uint32_t bufferSamples = blockLength * static_cast<uint32_t>(outputChannels);
    // The first pass counts the buffers and the second cuts one allocation into slices. A block
    // length of 1024 with 2 channels makes 2048 samples per buffer, so three buffers take 6144
    // floats and start at 0, 2048 and 4096.
    uint32_t buffers = 0;
    for (uint32_t e = 0; e < m_EffectCount; ++e)
    {
        const AudioMixerEffectConstant& effect = constant.effects[e];
        bool needs = effect.type == kAudioMixerEffectDuckVolume || effect.type == kAudioMixerEffectReceive;
        if (effect.type >= kAudioMixerEffectFirstPlugin)
        {
            AudioEffectInternal* plugin =
                AudioMixerFindPluginEffect(constant.pluginEffectNames[effect.type - kAudioMixerEffectFirstPlugin].c_str());
            // A plug-in effect gets a buffer only if it is found and declares itself a side-chain
            // target.
            needs = plugin != nullptr && (plugin->GetFlags() & kAudioEffectFlagSideChainTarget) != 0;
        }
        if (needs)
            m_Effects[e].sendBufferSamples = bufferSamples, ++buffers;
    }
    m_SendBuffers = AudioMixerRuntimeAllocate<float>(label, static_cast<size_t>(buffers) * bufferSamples);
    uint32_t next = 0;
    for (uint32_t e = 0; e < m_EffectCount; ++e)
    {
        m_Effects[e].type = constant.effects[e].type;
        m_Effects[e].sampleRate = sampleRate;
        if (m_Effects[e].sendBufferSamples != 0)
            m_Effects[e].sendBuffer = m_SendBuffers + static_cast<size_t>(next++) * bufferSamples;
    }
    // Needs a loop of its own because a send may stand before its target in the list, whose buffer
    // must already be assigned.
    for (uint32_t e = 0; e < m_EffectCount; ++e)
    {
        const AudioMixerEffectConstant& effect = constant.effects[e];
        if (effect.type == kAudioMixerEffectSend && effect.sendTargetEffectIndex >= 0)
        {
            const AudioMixerEffectRecord& target = m_Effects[effect.sendTargetEffectIndex];
            m_Effects[e].sendBuffer = target.sendBuffer;
            m_Effects[e].sendBufferSamples = target.sendBufferSamples;
        }
    }

    // Units come after the buffers, which they take on creation, and before the VU faders, since
    // an embedded fader decides whether its group still needs one.
    for (uint32_t e = 0; e < m_EffectCount; ++e)
        CreateEffect(constant, system, static_cast<int>(e), outputChannels);

    for (uint32_t g = 0; g < m_GroupCount; ++g)
    {
        // A group whose volume moved to an embedded fader has neither flag left and gets no VU
        // fader, unless it is the master.
        if ((m_VUFaders[g].flags.load(std::memory_order_relaxed) & (kAudioMixerFaderApplyVolume | kAudioMixerFaderMeter)) == 0)
            continue;
        const FMOD_DSP_DESCRIPTION description = AudioMixerFaderDescription("VUFader", &m_VUFaders[g]);
        if (AUDIO_MIXER_CHECK(system->createDSP(&description, &m_VUFaderDSPs[g])) != FMOD_OK)
        {
            m_VUFaderDSPs[g] = nullptr;
            continue;
        }
        // The fader stays bypassed while the graph is being put together; the loop near the end of
        // Build switches it on.
        AUDIO_MIXER_CHECK(m_VUFaderDSPs[g]->setBypass(true));
        AUDIO_MIXER_CHECK(m_Groups[g]->addDSP(m_VUFaderDSPs[g], nullptr));
    }

    // Adding a unit relinks the chain, so the connections are fetched only once all effects and
    // faders are in place. One that cannot be had stays null, and Update then skips that side of
    // the mix.
    for (uint32_t e = 0; e < m_EffectCount; ++e)
    {
        AudioMixerEffectRecord& record = m_Effects[e];
        if (record.dsp == nullptr)
            continue;
        // The connections into and out of the unit carry its wet and dry mix.
        if (record.dsp->getInput(0, nullptr, &record.wet) != FMOD_OK)
            record.wet = nullptr;
        if (record.dsp->getOutput(0, nullptr, &record.dry) != FMOD_OK)
            record.dry = nullptr;
        const int target = constant.effects[e].sendTargetEffectIndex;
        // Besides its place in its own group, the send becomes an input of the target unit, so the
        // target depends on it in the DSP graph. The send's dry connection was fetched above,
        // before this extra output was added.
        if (constant.effects[e].type == kAudioMixerEffectSend && target >= 0 && m_Effects[target].dsp != nullptr)
            AUDIO_MIXER_CHECK(m_Effects[target].dsp->addInput(record.dsp, nullptr));
    }

    const int snapshots = static_cast<int>(constant.snapshots.size());
    // With 3 snapshots, 7 becomes 2 and -1 becomes 0. Validate has refused a constant without
    // snapshots, so the upper bound is at least 0.
    m_SnapshotIndex = std::clamp(snapshot, 0, snapshots - 1);
    for (uint32_t p = 0; p < m_ParameterCount; ++p)
        m_StartValues[p] = constant.initialValues[p];
    // CheckSuspend tests this flag, so without it the mixer is never put to sleep.
    if (enableSuspend)
        m_VUFaders[0].flags.fetch_or(kAudioMixerFaderTrackLevel, std::memory_order_relaxed);
    for (uint32_t e = 0; e < m_EffectCount; ++e)
        if (m_Effects[e].dsp != nullptr)
            AUDIO_MIXER_CHECK(m_Effects[e].dsp->setBypass(false));
    for (uint32_t g = 0; g < m_GroupCount; ++g)
        if (m_VUFaderDSPs[g] != nullptr)
            AUDIO_MIXER_CHECK(m_VUFaderDSPs[g]->setBypass(false));
    // Sends all the values for the first time. The threshold of 10000 lets ordinary levels pass
    // the level test of CheckSuspend, leaving the decision to the flag, the countdown and the
    // playing channels.
    Update(constant, system, 0.0f, 10000.0f);
    // Update does this only when a wet level changed, but the bypass settings of groups and
    // effects must take hold even in a mixer without mix levels.
    ApplyBypass(constant);
    return true;
}

// Makes one unit and adds it to its group. A failure is logged and leaves record.dsp null; the
// mixer then runs without that effect, and the other methods skip such records.
void AudioMixerRuntime::CreateEffect(const AudioMixerConstant& constant, FMOD::System* system, int index,
                                     int outputChannels)
{
    (void)outputChannels;
    const AudioMixerEffectConstant& effect = constant.effects[index];
    AudioMixerEffectRecord& record = m_Effects[index];
    FMOD::ChannelGroup* group = m_Groups[effect.groupIndex];
    FMOD::DSP* dsp = nullptr;
    bool own = true;
    switch (effect.type)
    {
    case kAudioMixerEffectDuckVolume:
    {
        const FMOD_DSP_DESCRIPTION description = AudioMixerDuckVolumeDescription(&record);
        AUDIO_MIXER_CHECK(system->createDSP(&description, &dsp));
        break;
    }
    case kAudioMixerEffectReceive:
    {
        const FMOD_DSP_DESCRIPTION description = AudioMixerReceiveDescription(&record);
        AUDIO_MIXER_CHECK(system->createDSP(&description, &dsp));
        break;
    }
    case kAudioMixerEffectSend:
    {
        // A send whose target is missing or has no buffer is not made.
        const int target = effect.sendTargetEffectIndex;
        if (target >= 0 && m_Effects[target].sendBuffer != nullptr)
        {
            const FMOD_DSP_DESCRIPTION description = AudioMixerSendDescription(&record);
            AUDIO_MIXER_CHECK(system->createDSP(&description, &dsp));
        }
        break;
    }
    case kAudioMixerEffectEmbeddedFader:
    {
        const int g = effect.groupIndex;
        const FMOD_DSP_DESCRIPTION description = AudioMixerFaderDescription("EmbeddedFader", &m_EmbeddedFaders[g]);
        // The flag moves only once the unit exists, so after a failure the VU fader still applies
        // the volume. Were both to hold the flag, the gain would be applied twice.
        if (AUDIO_MIXER_CHECK(system->createDSP(&description, &dsp)) == FMOD_OK)
        {
            // The volume is applied here instead of by the group's VU fader.
            m_HasEmbeddedFader[g] = true;
            m_EmbeddedFaders[g].flags.fetch_or(kAudioMixerFaderApplyVolume, std::memory_order_relaxed);
            m_VUFaders[g].flags.fetch_and(~kAudioMixerFaderApplyVolume, std::memory_order_relaxed);
        }
        break;
    }
    default:
        // Kit and plug-in units are not put into bypass on creation, unlike the engine's own
        // units.
        own = false;
        if (effect.type < kAudioMixerEffectFirstPlugin)
        {
            // Of the negative types only -1 gets here, and it becomes a mixer unit; types 1 to 999
            // are passed on as kit types unchanged.
            const FMOD_DSP_TYPE type =
                effect.type == kAudioMixerEffectKitMixer ? FMOD_DSP_TYPE_MIXER : static_cast<FMOD_DSP_TYPE>(effect.type);
            if (system->createDSPByType(type, &dsp) != FMOD_OK)
            {
                dsp = nullptr;
                TEVRA_LOG_ERROR("Could not initialise internal audio effect");
            }
        }
        else
        {
            const char* name = constant.pluginEffectNames[effect.type - kAudioMixerEffectFirstPlugin].c_str();
            AudioEffectInternal* plugin = AudioMixerFindPluginEffect(name);
            const char* kMissing = "Audio effect %s could not be found. Check that the project contains the correct "
                                   "native audio plugin libraries and that the importer settings are set up correctly.";
            if (plugin == nullptr)
                TEVRA_LOG_ERROR(kMissing, name);
            else
            {
                // The send buffer is null unless Build found the plug-in to be a side-chain
                // target.
                dsp = plugin->Instantiate(system, &record, record.sendBuffer, nullptr, nullptr);
                if (dsp == nullptr)
                    TEVRA_LOG_ERROR(kMissing, plugin->GetName());
            }
        }
        break;
    }
    if (dsp == nullptr)
    {
        TEVRA_LOG_ERROR("AudioMixer: Instantiation of DSP effect of type %d failed. The target platform does not seem "
                        "to support it.\n",
                        effect.type);
        return;
    }
    record.dsp = dsp;
    // An effect without a mix level parameter keeps this full wet level, so ApplyBypass does not
    // take it for silent.
    record.wetLevel.store(1.0f, std::memory_order_relaxed);
    record.previousWetLevel = 1.0f;
    AUDIO_MIXER_CHECK(dsp->setUserData(&record));
    if (own)
        AUDIO_MIXER_CHECK(dsp->setBypass(true));
    AUDIO_MIXER_CHECK(group->addDSP(dsp, nullptr));
}

// Takes a runtime whose Build stopped early as well, releasing only the objects that are not null.
// Units go first, then groups, then the arrays that the units point into.
void AudioMixerRuntime::Destroy(AudioMixerRuntime* runtime, const AudioMixerConstant& constant, FMOD::System* system,
                                MemLabelId label)
{
    if (runtime == nullptr)
        return;
    (void)constant;
    for (uint32_t e = 0; e < runtime->m_EffectCount; ++e)
        if (runtime->m_Effects[e].dsp != nullptr)
            AUDIO_MIXER_CHECK(runtime->m_Effects[e].dsp->release());
    for (uint32_t g = 0; g < runtime->m_GroupCount; ++g)
        if (runtime->m_VUFaderDSPs[g] != nullptr)
            AUDIO_MIXER_CHECK(runtime->m_VUFaderDSPs[g]->release());
    // Counts down because a parent has a lower index than its children: with 3 groups the order is
    // 2, 1, 0. Testing before the decrement keeps the unsigned counter from wrapping.
    for (uint32_t g = runtime->m_GroupCount; g-- > 0;)
        if (runtime->m_Groups != nullptr && runtime->m_Groups[g] != nullptr)
            AUDIO_MIXER_CHECK(runtime->m_Groups[g]->release());
    if (runtime->m_MuteGroup != nullptr)
        AUDIO_MIXER_CHECK(runtime->m_MuteGroup->release());
    // Gives FMOD an update after the releases and before the state behind the units is freed
    // below.
    if (system != nullptr)
        AUDIO_MIXER_CHECK(system->update());
    AudioMixerRuntimeFree(label, runtime->m_Groups, runtime->m_GroupCount);
    AudioMixerRuntimeFree(label, runtime->m_VUFaderDSPs, runtime->m_GroupCount);
    AudioMixerRuntimeFree(label, runtime->m_EmbeddedFaders, runtime->m_GroupCount);
    AudioMixerRuntimeFree(label, runtime->m_VUFaders, runtime->m_GroupCount);
    AudioMixerRuntimeFree(label, runtime->m_HasEmbeddedFader, runtime->m_GroupCount);
    AudioMixerRuntimeFree(label, runtime->m_GroupFlags, runtime->m_GroupCount);
    AudioMixerRuntimeFree(label, runtime->m_Effects, runtime->m_EffectCount);
    AudioMixerRuntimeFree(label, runtime->m_StartValues, runtime->m_ParameterCount);
    AudioMixerRuntimeFree(label, runtime->m_PreviousValues, runtime->m_ParameterCount);
    AudioMixerRuntimeFree(label, runtime->m_Values, runtime->m_ParameterCount);
    AudioMixerRuntimeFree(label, runtime->m_Changed, runtime->m_ParameterCount);
    AudioMixerRuntimeFree(label, runtime->m_BlendTargets, runtime->m_ParameterCount);
    // The length of these two float arrays is not kept, and floats need no destructor, so a count
    // of 0 is enough to free them.
    AudioMixerRuntimeFree(label, runtime->m_ExposedOverrides, 0);
    AudioMixerRuntimeFree(label, runtime->m_SendBuffers, 0);
    // The object was made by placement new in raw memory, so its destructor is called by hand
    // before the memory is freed.
    runtime->~AudioMixerRuntime();
    TEVRA_FREE(label, runtime);
}

// The order matters: interpolate, lay the exposed overrides on top, find what changed, send it,
// and only then remember the values for the next call.
void AudioMixerRuntime::Update(const AudioMixerConstant& constant, FMOD::System* system, float deltaTime,
                               float suspendThreshold)
{
    (void)system;
    // With a duration of 2 seconds, a step of 0.5 adds 0.25, and the result stops at 1. A duration
    // of 0 or less finishes at once and avoids the division.
    m_Progress = m_Duration > 0.0f ? std::min(1.0f, m_Progress + deltaTime / m_Duration) : 1.0f;
    const float* targets = constant.SnapshotValues(static_cast<uint32_t>(m_SnapshotIndex));
    for (uint32_t p = 0; p < m_ParameterCount; ++p)
    {
        const float a = m_StartValues[p];
        // A blend is linear for every parameter and ignores the interpolation types of the
        // snapshot.
        if (m_BlendMode)
            m_Values[p] = a + m_Progress * (m_BlendTargets[p] - a);
        else
            m_Values[p] = AudioMixerInterpolate(constant.InterpolationOf(static_cast<uint32_t>(m_SnapshotIndex), p), a,
                                                targets[p], m_Progress);
    }
    // Comes after the interpolation so that an override wins over snapshots and blends. As it is
    // written into m_Values, a later transition also starts from it.
    for (size_t e = 0; e < constant.exposed.size(); ++e)
        if (m_ExposedOverrides[e] != kAudioMixerNotSet)
            m_Values[constant.exposed[e].parameterIndex] = m_ExposedOverrides[e];
    // Exact comparison is intended: a value that stays the same causes no FMOD call.
    for (uint32_t p = 0; p < m_ParameterCount; ++p)
        m_Changed[p] = m_Values[p] != m_PreviousValues[p];

    for (uint32_t g = 0; g < m_GroupCount; ++g)
    {
        const AudioMixerGroupConstant& group = constant.groups[g];
        if (group.volumeIndex >= 0 && m_Changed[group.volumeIndex])
        {
            // Interpolation worked on decibels; the conversion to a linear gain happens only here.
            const float gain = AudioMixerDecibelToGain(m_Values[group.volumeIndex]);
            AudioMixerFaderState* states[] = {&m_VUFaders[g], &m_EmbeddedFaders[g]};
            for (AudioMixerFaderState* state : states)
            {
                // The flag tells which of the two faders applies the volume; the other is left
                // alone.
                if ((state->flags.load(std::memory_order_relaxed) & kAudioMixerFaderApplyVolume) == 0)
                    continue;
                state->targetVolume.store(gain, std::memory_order_relaxed);
                // The gain is applied inside a DSP unit rather than through the group's own
                // volume, so FMOD is told of it separately.
                AUDIO_MIXER_CHECK(m_Groups[g]->setAudibilityFactor(gain));
            }
        }
        if (group.pitchIndex >= 0 && m_Changed[group.pitchIndex])
            AUDIO_MIXER_CHECK(m_Groups[g]->setPitch(m_Values[group.pitchIndex]));
    }

    bool wetChanged = false;
    for (uint32_t e = 0; e < m_EffectCount; ++e)
    {
        const AudioMixerEffectConstant& effect = constant.effects[e];
        AudioMixerEffectRecord& record = m_Effects[e];
        if (record.dsp == nullptr)
            continue;
        if (effect.wetMixLevelIndex >= 0 && m_Changed[effect.wetMixLevelIndex])
        {
            const float wet = AudioMixerDecibelToGain(m_Values[effect.wetMixLevelIndex]);
            record.wetLevel.store(wet, std::memory_order_relaxed);
            if (record.wet != nullptr)
                AUDIO_MIXER_CHECK(record.wet->setMix(wet));
            if (record.dry != nullptr)
            {
                // The shaping effect's stored wet level is already a linear gain.
                const int shaping = effect.shapingEffectIndex;
                // With a wet gain of 0.25 the dry mix is 0.75, and a shaping effect whose wet
                // level is 0.5 brings it down to 0.375. Shaping is left out if that effect has no
                // dry connection.
                const bool shaped = shaping >= 0 && m_Effects[shaping].dry != nullptr;
                const float dry = shaped ? (1.0f - wet) * m_Effects[shaping].wetLevel.load(std::memory_order_relaxed)
                                         : 1.0f - wet;
                AUDIO_MIXER_CHECK(record.dry->setMix(dry));
            }
            wetChanged = true;
        }
        for (uint32_t i = 0; i < effect.parameterCount; ++i)
        {
            // The position i in the effect's list is the parameter number inside the unit, while
            // the stored index points into the mixer's shared values.
            const int32_t parameter = constant.effectParameterIndices[effect.firstParameter + i];
            if (!m_Changed[parameter])
                continue;
            const FMOD_RESULT result = record.dsp->setParameter(static_cast<int>(i), m_Values[parameter]);
            // Result 35 is passed over without a message. Other failures are printed, and the
            // remaining parameters are still sent.
            if (result != FMOD_OK && result != static_cast<FMOD_RESULT>(35))
                AudioMixerRuntimeCheck(result, __LINE__);
        }
    }
    // One pass after the loop is enough, since bypass depends on the wet levels just stored.
    if (wetChanged)
        ApplyBypass(constant);
    for (uint32_t p = 0; p < m_ParameterCount; ++p)
        m_PreviousValues[p] = m_Values[p];
    CheckSuspend(suspendThreshold);
}

// Searches the group's own channels, then its child groups recursively, and stops at the first one
// that plays. A query that fails counts as not playing.
bool AudioMixerRuntime::AnyChannelPlays(FMOD::ChannelGroup* group) const
{
    if (group == nullptr)
        return false;
    int channels = 0;
    if (group->getNumChannels(&channels) == FMOD_OK)
        for (int c = 0; c < channels; ++c)
        {
            FMOD::Channel* channel = nullptr;
            bool playing = false;
            if (group->getChannel(c, &channel) == FMOD_OK && channel->isPlaying(&playing) == FMOD_OK && playing)
                return true;
        }
    int groups = 0;
    if (group->getNumGroups(&groups) == FMOD_OK)
        for (int g = 0; g < groups; ++g)
        {
            FMOD::ChannelGroup* child = nullptr;
            if (group->getGroup(g, &child) == FMOD_OK && AnyChannelPlays(child))
                return true;
        }
    return false;
}

// Puts the master's DSP head to sleep when the mixer has gone quiet and wakes it when a channel
// plays. The countdown holds a positive number while sleep is delayed, 0 when it is allowed and -1
// once asleep.
void AudioMixerRuntime::CheckSuspend(float suspendThreshold)
{
    if (m_GroupCount == 0 || m_Groups[0] == nullptr)
        return;
    FMOD::DSP* head = nullptr;
    if (AUDIO_MIXER_CHECK(m_Groups[0]->getDSPHead(&head)) != FMOD_OK || head == nullptr)
        return;
    AudioMixerFaderState& master = m_VUFaders[0];
    if (AnyChannelPlays(m_Groups[0]))
    {
        bool active = false;
        AUDIO_MIXER_CHECK(head->getActive(&active));
        // Waking takes two calls: the first activates the head, and the next finds it active and
        // sets the countdown to one second's worth of samples.
        if (active)
            master.countdown.store(m_SampleRate, std::memory_order_relaxed);
        else
            AUDIO_MIXER_CHECK(head->setActive(true));
        return;
    }
    // No channel plays here, but an effect tail may still sound, so the level must be below the
    // threshold and the countdown must have run out too.
    if ((master.flags.load(std::memory_order_relaxed) & kAudioMixerFaderTrackLevel) != 0 &&
        master.trackedLevel.load(std::memory_order_relaxed) < suspendThreshold &&
        master.countdown.load(std::memory_order_relaxed) == 0)
    {
        // With -1 stored the test for 0 fails from now on, so the head is switched off only once
        // per sleep.
        master.countdown.store(-1, std::memory_order_relaxed);
        AUDIO_MIXER_CHECK(head->setActive(false));
    }
}

// Compares all 16 bytes and returns the first match, or -1, which GetOutputGroup and
// GetGroupChannelGroup answer with null.
int AudioMixerRuntime::FindGroupByIdentifier(const AudioMixerConstant& constant, const uint32_t identifier[4])
{
    for (size_t g = 0; g < constant.groups.size(); ++g)
        if (std::memcmp(constant.groups[g].identifier, identifier, sizeof(uint32_t) * 4) == 0)
            return static_cast<int>(g);
    return -1;
}

FMOD::ChannelGroup* AudioMixerRuntime::GetOutputGroup(int group) const
{
    if (group < 0 || static_cast<uint32_t>(group) >= m_GroupCount)
        return nullptr;
    // A flagged group sends its players to the muted group, whereas GetGroupChannelGroup returns
    // the real one regardless of the flag.
    return m_GroupFlags[group] != 0 ? m_MuteGroup : m_Groups[group];
}

FMOD::ChannelGroup* AudioMixerRuntime::GetGroupChannelGroup(int group) const
{
    if (group < 0 || static_cast<uint32_t>(group) >= m_GroupCount)
        return nullptr;
    return m_Groups[group];
}

// Moves the master group, and with it the whole tree, under the given parent and so out of the
// muted group where Build put it.
bool AudioMixerRuntime::Attach(FMOD::ChannelGroup* parent)
{
    if (parent == nullptr || m_GroupCount == 0)
        return false;
    return AUDIO_MIXER_CHECK(parent->addGroup(m_Groups[0])) == FMOD_OK;
}

void AudioMixerRuntime::ApplyBypass(const AudioMixerConstant& constant)
{
    for (uint32_t e = 0; e < m_EffectCount; ++e)
    {
        const AudioMixerEffectRecord& record = m_Effects[e];
        if (record.dsp == nullptr)
            continue;
        const AudioMixerEffectConstant& effect = constant.effects[e];
        const float wet = record.wetLevel.load(std::memory_order_relaxed);
        // Kit types and plug-ins are bypassed for a zero wet level, a bypassing group or their own
        // setting; a send only for a zero wet level. Duck, receive, embedded fader and plain mixer
        // units never are.
        const bool bypass = (wet == 0.0f || constant.groups[effect.groupIndex].bypassEffects != 0 || effect.bypass != 0) &&
                            (effect.type >= 0 || (effect.type == kAudioMixerEffectSend && wet == 0.0f));
        bool current = false;
        // Reads the current state first so that only a real change is sent.
        if (AUDIO_MIXER_CHECK(record.dsp->getBypass(&current)) == FMOD_OK && current != bypass)
            AUDIO_MIXER_CHECK(record.dsp->setBypass(bypass));
    }
}

void AudioMixerRuntime::SetGroupFlag(const AudioMixerConstant& constant, int group, bool on)
{
    if (group < 0 || static_cast<uint32_t>(group) >= m_GroupCount)
        return;
    // Affects what GetOutputGroup returns from now on; channels that already play are not moved
    // here.
    m_GroupFlags[group] = on ? 1 : 0;
    for (uint32_t e = 0; e < m_EffectCount; ++e)
    {
        if (constant.effects[e].groupIndex != group || constant.effects[e].type < 0)
            continue;
        // Sets or clears bit 2 on the kit and plug-in effects of this group alone, not of its
        // child groups. The atomic operations leave the other bits untouched.
        if (on)
            m_Effects[e].userFlags.fetch_or(1u << 2, std::memory_order_relaxed);
        else
            m_Effects[e].userFlags.fetch_and(~(1u << 2), std::memory_order_relaxed);
    }
}

void AudioMixerRuntime::TransitionToSnapshot(const AudioMixerConstant& constant, int snapshot, float duration)
{
    const int snapshots = static_cast<int>(constant.snapshots.size());
    // Starts from the values last computed, so interrupting a running transition causes no jump.
    // Nothing is heard until the next Update.
    for (uint32_t p = 0; p < m_ParameterCount; ++p)
        m_StartValues[p] = m_Values[p];
    m_SnapshotIndex = std::clamp(snapshot, 0, snapshots - 1);
    m_BlendMode = false;
    m_Duration = duration;
    m_Progress = 0.0f;
}

// The targets are copied, so the caller's array may go away afterwards, but it must hold one value
// per parameter. The snapshot index stays as it was.
void AudioMixerRuntime::BlendTo(const float* targets, float duration)
{
    for (uint32_t p = 0; p < m_ParameterCount; ++p)
    {
        m_StartValues[p] = m_Values[p];
        m_BlendTargets[p] = targets[p];
    }
    m_BlendMode = true;
    m_Duration = duration;
    m_Progress = 0.0f;
}

// The first entry with this hash takes the value, which is used from the next Update on. Returns
// false for an unknown hash.
bool AudioMixerRuntime::SetExposedParameter(const AudioMixerConstant& constant, uint32_t nameHash, float value)
{
    for (size_t e = 0; e < constant.exposed.size(); ++e)
        if (constant.exposed[e].nameHash == nameHash)
        {
            m_ExposedOverrides[e] = value;
            return true;
        }
    return false;
}

// Storing the marker removes the override, so the next Update goes back to the snapshot or blend
// value at its current progress.
bool AudioMixerRuntime::ClearExposedParameter(const AudioMixerConstant& constant, uint32_t nameHash)
{
    return SetExposedParameter(constant, nameHash, kAudioMixerNotSet);
}
