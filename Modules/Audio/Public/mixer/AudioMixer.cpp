/*
 * Builds a mixer's runtime on demand, keeps its groups routed, and captures group output through
 * sink units. Most public calls pass through ManagerWithRuntime, which calls EnsureRuntime and so
 * also attaches new sinks and frees stopped ones. Mute flags are set before routing, since they
 * decide where sources go. The kit's mixer thread fills a sink's buffer while the main thread
 * empties it, both under the sink's lock. A sink's unit is released before its buffer is freed.
 */
#include "Modules/Audio/Public/mixer/AudioMixer.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include "Modules/Audio/Public/AudioEffectDefinition.h"
#include "Modules/Audio/Public/AudioEffectInternal.h"
#include "Modules/Audio/Public/mixer/AudioMixerRuntime.h"
#include "Modules/Audio/Public/sound/FMODErrorReport.h"
#include "Platform/AudioKit/fmod.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
constexpr const char* kAudioMixerSourcePath = "./Modules/Audio/Public/mixer/AudioMixer.cpp";

// Copies what fits of the block into the sink's buffer, then passes the block on or silences it.
int32_t AudioMixerSinkProcess(AudioEffectState* state, float* in, float* out, uint32_t frames, int32_t inChannels,
                              int32_t outChannels)
{
    AudioMixerSink& sink = *static_cast<AudioMixerSink*>(state->effectData);
    // A negative channel count is raised to 0 first, because converting it to size_t would give a
    // huge size.
    const size_t samples = size_t(frames) * size_t(std::max(inChannels, 0));
    {
        std::lock_guard<std::mutex> hold(sink.m_Lock);
        // The inner minimum keeps this unsigned subtraction from wrapping. With capacity 10 and 8
        // samples held, 2 samples of a 6-sample block are kept and the other 4 are dropped from
        // the capture.
        const size_t room = sink.m_Capacity - std::min(sink.m_Count, sink.m_Capacity);
        const size_t copied = std::min(samples, room);
        if (copied > 0)
            std::memcpy(sink.m_Buffer + sink.m_Count, in, copied * sizeof(float));
        sink.m_Count += static_cast<uint32_t>(copied);
    }
    const size_t outSamples = size_t(frames) * size_t(std::max(outChannels, 0));
    // Mute affects only what is passed on, as the capture has already happened. Relaxed order is
    // enough because no other data depends on this flag.
    if (sink.m_Mute.load(std::memory_order_relaxed))
        std::memset(out, 0, outSamples * sizeof(float));
    else
        std::memcpy(out, in, std::min(samples, outSamples) * sizeof(float));
    return 0;
}

AudioEffectInternal& AudioMixerSinkEffect()
{
    // Both statics are built once, on the first call, and live on for every sink. The zeroed
    // struct and the copy length of size − 1 keep the name terminated.
    static AudioEffectDefinition definition = [] {
        AudioEffectDefinition d{};
        d.structSize = 136;
        d.paramStructSize = 64;
        std::strncpy(d.name, "Mixer", sizeof(d.name) - 1);
        d.process = &AudioMixerSinkProcess;
        return d;
    }();
    static AudioEffectInternal effect(definition);
    return effect;
}

// 2^(0.3322996 x threshold) with a two-term polynomial for the fraction, clamped at 2^-127.
float AudioMixerSuspendPower(float threshold)
{
    // A threshold of −80 gives x ≈ −26.6 and a result near 1e-8, which is 10^(−80/10). The clamp
    // takes effect below about −382.
    const float x = std::max(0.3322996f * threshold, -127.0f);
    return AudioMixerFastPow2(x);
}
} // namespace

// The constant is kept by pointer, so it must outlive the mixer. Without an audio manager at this
// moment, the mixer joins no list here.
AudioMixer::AudioMixer(const char* name, const AudioMixerConstant* constant, MemLabelId label)
    : m_Name(name != nullptr ? name : ""), m_Constant(constant), m_Label(label), m_Sinks(kMemAudio)
{
    m_Node.owner = this;
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->AddMixer(m_Node);
}

AudioMixer::~AudioMixer()
{
    // This comes first because the sink units write into the buffers freed below. Virtual calls
    // made from a destructor, such as GetConstant in there, reach this class's version and not a
    // derived one.
    ReleaseRuntime();
    for (AudioMixerSink* sink : m_Sinks)
    {
        TEVRA_FREE(kMemAudio, sink->m_Buffer);
        TEVRA_DELETE(sink, kMemAudio);
    }
    m_Sinks.clear();
    AudioObjectList::Unlink(m_Node);
    // Mixers routed into this one go to the device output again.
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->ForgetMixer(this);
}

// One solo anywhere makes the mute flags irrelevant: only groups with a solo on their path to the
// root are heard. If groups 1 and 2 are children of 0 and only 1 is soloed, group 1 returns false,
// while group 2 finds no solo at 2 or 0 and returns true.
bool AudioMixer::IsGroupMuted(const AudioMixerConstant& constant, int group)
{
    bool anySolo = false;
    for (const AudioMixerGroupConstant& g : constant.groups)
        anySolo = anySolo || g.solo != 0;
    // A negative parent index ends the walk, so each chain of parents must reach one.
    for (int g = group; g >= 0; g = constant.groups[g].parentIndex)
    {
        if (anySolo && constant.groups[g].solo != 0)
            return false;
        if (!anySolo && constant.groups[g].mute != 0)
            return true;
    }
    return anySolo;
}

bool AudioMixer::EnsureRuntime()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->IsAudioDisabled() || manager->GetFMODSystem() == nullptr)
        return false;
    if (m_Runtime != nullptr)
    {
        // An existing runtime still gets a sink pass, which is how sinks added or stopped since
        // the last call take effect.
        UpdateSinks();
        return true;
    }
    const AudioMixerConstant* constant = GetConstant();
    if (constant == nullptr)
        return false;
    // The member must be set before the steps below. ApplyGroupFlags leads through RouteOutput
    // back into this method, which then takes the early return instead of building a second
    // runtime.
    m_Runtime = AudioMixerRuntime::Create(*constant, manager->GetFMODSystem(), m_Label, GetInitialSnapshot(),
                                          m_EnableSuspend);
    if (m_Runtime == nullptr)
        return false;
    UpdateSinks();
    AfterRuntimeCreated();
    ApplyGroupFlags();
    // Zero elapsed time runs one update before the caller uses the runtime, without moving time
    // forward.
    m_Runtime->Update(*constant, manager->GetFMODSystem(), 0.0f, GetSuspendLevel());
    return true;
}

void AudioMixer::ApplyGroupFlags()
{
    const AudioMixerConstant& constant = *GetConstant();
    // Flags go first, because the rerouting at the end asks where each group's sources belong, and
    // a muted group sends them elsewhere. The runtime and the constant must both exist here.
    for (size_t g = 0; g < constant.groups.size(); ++g)
        m_Runtime->SetGroupFlag(constant, static_cast<int>(g), IsGroupMuted(constant, static_cast<int>(g)));
    if (m_OutputGroup != nullptr && m_OutputGroup->m_Mixer != nullptr)
        m_OutputGroup->m_Mixer->ApplyRouting();
    ApplyRouting();
}

float AudioMixer::GetSuspendLevel() const
{
    // With suspend off the level is 0; the default threshold of −80 gives about 1e-8.
    return m_EnableSuspend ? AudioMixerSuspendPower(m_SuspendThreshold) : 0.0f;
}

AudioManager* AudioMixer::ManagerWithRuntime()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->IsAudioDisabled())
        return nullptr;
    // A manager that is enabled but has no kit system yet also ends here, so such calls log an
    // error, while disabled audio returns null quietly.
    if (!EnsureRuntime())
    {
        TEVRA_LOG_ERROR("Mixer is not initialized");
        return nullptr;
    }
    return manager;
}

void AudioMixer::Update(float deltaTime)
{
    AudioManager* manager = ManagerWithRuntime();
    if (manager == nullptr)
        return;
    m_Runtime->Update(*GetConstant(), manager->GetFMODSystem(), deltaTime, GetSuspendLevel());
}

FMOD::ChannelGroup* AudioMixer::GetGroupChannelGroup(const uint32_t groupGUID[4])
{
    if (ManagerWithRuntime() == nullptr)
        return nullptr;
    return m_Runtime->GetGroupChannelGroup(AudioMixerRuntime::FindGroupByIdentifier(*GetConstant(), groupGUID));
}

FMOD::ChannelGroup* AudioMixer::GetGroupOutput(const uint32_t groupGUID[4])
{
    if (ManagerWithRuntime() == nullptr)
        return nullptr;
    return m_Runtime->GetOutputGroup(AudioMixerRuntime::FindGroupByIdentifier(*GetConstant(), groupGUID));
}

void AudioMixer::RouteOutput()
{
    AudioManager* manager = ManagerWithRuntime();
    if (manager == nullptr)
        return;
    // The device group is the default, and it stays the target when the output group has no usable
    // mixer or its lookup fails.
    FMOD::ChannelGroup* target = manager->GetChannelGroup_FX_UseVolume();
    if (m_OutputGroup != nullptr)
    {
        FMOD::ChannelGroup* group = nullptr;
        // A mixer cannot play into itself: the routing would make a cycle.
        if (m_OutputGroup->m_Mixer != nullptr && m_OutputGroup->m_Mixer != this)
            group = m_OutputGroup->m_Mixer->GetGroupChannelGroup(m_OutputGroup->m_GUID);
        if (group != nullptr)
            target = group;
        else
            TEVRA_LOG_WARNING("Invalid AudioMixerGroup output for mixer: %s, routing directly to device output.",
                              GetName());
    }
    m_Runtime->Attach(target);
}

void AudioMixer::ApplyRouting()
{
    // The mixer's own output is connected before the manager moves the targets that play into it.
    // The second step runs even if the first returned early for lack of a runtime.
    RouteOutput();
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RerouteTargets(this);
}

void AudioMixer::WakeUp()
{
    if (ManagerWithRuntime() == nullptr)
        return;
    m_Runtime->CheckSuspend(GetSuspendLevel());
    // Sound from this mixer passes through the next one, so that one must wake too, and so on
    // along the chain. The test against this mixer stops a self-routed one from calling itself
    // without end.
    if (m_OutputGroup != nullptr && m_OutputGroup->m_Mixer != nullptr && m_OutputGroup->m_Mixer != this)
        m_OutputGroup->m_Mixer->WakeUp();
}

AudioMixerSink* AudioMixer::AddSink(AudioMixerGroup* group, uint32_t capacity, bool mute)
{
    FAIL_IF_V(group == nullptr || group->m_Mixer != this, nullptr, "An audio mixer sink needs a group of its mixer");
    AudioMixerSink* sink = TEVRA_NEW(AudioMixerSink, kMemAudio)();
    sink->m_Group = group;
    // Capacity and buffer are set before a unit exists, so the mixer thread first meets a complete
    // sink. A capacity of 0 leaves the buffer null, and the callback then copies nothing. The
    // mixer owns the returned sink.
    sink->m_Capacity = capacity;
    sink->m_Buffer = capacity > 0 ? static_cast<float*>(TEVRA_MALLOC(kMemAudio, sizeof(float) * capacity)) : nullptr;
    sink->m_Mute.store(mute, std::memory_order_relaxed);
    m_Sinks.push_back(sink);
    return sink;
}

void AudioMixer::StopSink(AudioMixerSink* sink)
{
    // This only marks the sink. It is freed in the next UpdateSinks pass or with the mixer, and
    // the pointer must not be used after that.
    if (sink != nullptr)
        sink->m_Active = false;
}

uint32_t AudioMixer::TakeSinkSamples(AudioMixerSink* sink, float* out, uint32_t max)
{
    if (sink == nullptr || out == nullptr)
        return 0;
    // The lock covers both the copy and the shift, so the mixer thread cannot append in between.
    // With 10 samples held and a maximum of 4, 4 are copied out, 6 move to the front and the count
    // becomes 6. The shifted ranges can overlap, hence memmove.
    std::lock_guard<std::mutex> hold(sink->m_Lock);
    const uint32_t taken = std::min(max, sink->m_Count);
    std::memcpy(out, sink->m_Buffer, sizeof(float) * taken);
    std::memmove(sink->m_Buffer, sink->m_Buffer + taken, sizeof(float) * (sink->m_Count - taken));
    sink->m_Count -= taken;
    return taken;
}

void AudioMixer::UpdateSinks()
{
    AudioManager* manager = GetAudioManagerPtr();
    for (size_t i = 0; i < m_Sinks.size();)
    {
        AudioMixerSink* sink = m_Sinks[i];
        if (!sink->m_Active)
        {
            // The unit goes before the buffer, as its callback writes there.
            if (sink->m_DSP != nullptr)
                ReportFMODResult(sink->m_DSP->release(), kAudioMixerSourcePath, __LINE__, "sink->m_DSP->release()");
            TEVRA_FREE(kMemAudio, sink->m_Buffer);
            TEVRA_DELETE(sink, kMemAudio);
            // The last sink fills the gap and the index stays put, so the moved sink is examined
            // next. The order of sinks is therefore not kept.
            m_Sinks[i] = m_Sinks.back();
            m_Sinks.pop_back();
            continue;
        }
        // If the group or the unit cannot be had, the pointer stays null and the next pass tries
        // again. The sink's group object is read here, so it must still be alive.
        if (sink->m_DSP == nullptr && manager != nullptr && m_Runtime != nullptr)
        {
            FMOD::ChannelGroup* outputGroup = m_Runtime->GetGroupChannelGroup(
                AudioMixerRuntime::FindGroupByIdentifier(*GetConstant(), sink->m_Group->m_GUID));
            if (outputGroup != nullptr)
            {
                sink->m_DSP = AudioMixerSinkEffect().Instantiate(manager->GetFMODSystem(), sink, nullptr, nullptr, nullptr);
                if (sink->m_DSP != nullptr)
                    ReportFMODResult(outputGroup->addDSP(sink->m_DSP, NULL), kAudioMixerSourcePath, __LINE__,
                                     "outputGroup->addDSP(sink->m_DSP, NULL)");
            }
        }
        ++i;
    }
}

void AudioMixer::ReleaseRuntime()
{
    // Sinks outlive the runtime: only their units go, while buffers and captured samples stay. The
    // cleared pointer lets UpdateSinks attach a new unit once a runtime is built again.
    for (AudioMixerSink* sink : m_Sinks)
        if (sink->m_DSP != nullptr)
        {
            ReportFMODResult(sink->m_DSP->release(), kAudioMixerSourcePath, __LINE__, "sink->m_DSP->release()");
            sink->m_DSP = nullptr;
        }
    if (m_Runtime == nullptr)
        return;
    AudioManager* manager = GetAudioManagerPtr();
    // The runtime is taken down with the constant as well, so that must still be valid here.
    // Without a manager the system is passed as null.
    AudioMixerRuntime::Destroy(m_Runtime, *GetConstant(), manager != nullptr ? manager->GetFMODSystem() : nullptr,
                               m_Label);
    m_Runtime = nullptr;
}
