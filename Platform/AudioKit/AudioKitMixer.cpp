/*
 * Mixes a System's playing voices in software into blocks of interleaved float samples. CatchUp
 * turns elapsed clock time into a number of frames due and has them mixed on the mixer thread, or
 * on the caller's thread when none runs. Mix cuts that number into blocks of at most bufferLength
 * frames. For a block, MixBlock ranks the voices, adds the audible ones into their groups'
 * buffers, folds the group tree into the master and moves the DSP clock on. Voices and groups
 * share the scratch buffers in turn, so ResizeBuffers must run first and only one block can be
 * mixed at a time.
 */
#include "Platform/AudioKit/AudioKitMixer.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

namespace FMOD
{
namespace
{
constexpr float kQuarterPi = 0.78539816339744830962f;
// Scales the equal-power centre gain of about 0.7071 back up to 1 for stereo sounds.
constexpr float kSqrt2 = 1.41421356237309504880f;

// Takes an unused pointer so that it is called the same way as a clockSource. The monotonic clock
// is not moved by changes to the time of day; 2 s and 500000000 ns give 2.5.
double MonotonicSeconds(void*)
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Equal-power gains of a pan position in -1..1.
void EqualPower(float pan, float& left, float& right)
{
    // Maps the pan to an angle from 0 to a quarter turn, so the squares of the two gains sum to 1.
    // Pan -1 gives 1 and 0, pan 0 gives about 0.7071 on both sides, pan 1 gives 0 and 1.
    const float angle = (std::clamp(pan, -1.0f, 1.0f) + 1.0f) * kQuarterPi;
    left = std::cos(angle);
    right = std::sin(angle);
}

FMOD_VECTOR Sub(const FMOD_VECTOR& a, const FMOD_VECTOR& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

float Dot(const FMOD_VECTOR& a, const FMOD_VECTOR& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The listener's right in a left-handed, y-up frame: up x forward.
FMOD_VECTOR Right(const FMOD_VECTOR& up, const FMOD_VECTOR& forward)
{
    // With up (0, 1, 0) and forward (0, 0, 1) this yields (1, 0, 0). The result has unit length
    // only if the inputs are unit vectors at right angles, which the 3D pan relies on.
    return {up.y * forward.z - up.z * forward.y, up.z * forward.x - up.x * forward.z,
            up.x * forward.y - up.y * forward.x};
}

bool Looping(FMOD_MODE mode)
{
    return (mode & (FMOD_LOOP_NORMAL | FMOD_LOOP_BIDI)) != 0;
}

// The effective pitch, pause and gain of a channel's group chain.
struct GroupChain
{
    float pitch = 1.0f;
    bool paused = false;
};
// Walks from the voice's group up to the root. Pitches multiply, so 2.0 inside 0.5 gives 1.0, and
// one paused ancestor pauses the voice; a null group leaves pitch 1 and not paused. Volume is not
// gathered here, because MixGroup applies it to each group's buffer on the way up.
GroupChain ChainOf(const ChannelGroup* group)
{
    GroupChain chain;
    for (; group != nullptr; group = group->m_Parent)
    {
        chain.pitch *= group->m_Pitch;
        chain.paused = chain.paused || group->m_Paused;
    }
    return chain;
}
} // namespace

AudioKitMixer::AudioKitMixer(System* owner) : system(owner)
{
    thread.SetName("FMOD mixer");
}

AudioKitMixer::~AudioKitMixer()
{
    // The thread has to be gone before the WAV is closed and the members are destroyed, since Mix
    // uses both.
    StopThread();
    CloseWav();
}

void AudioKitMixer::ResizeBuffers()
{
    // Room for at least two channels is kept even for mono output: 1024 frames of mono still get
    // 2048 floats.
    const size_t samples = static_cast<size_t>(bufferLength) * static_cast<size_t>(std::max(OutputChannels(), 2));
    blockBuffer.assign(samples, 0.0f);
    channelBuffer.assign(samples, 0.0f);
    unitScratch.assign(samples, 0.0f);
    reverbBuffer.assign(samples, 0.0f);
    for (ChannelGroup* group : groups)
    {
        // The mixer replaces each group's buffer outright, so a pointer to the old one is dead
        // after this call. The trailing parentheses zero the new array.
        delete[] group->m_Buffer;
        group->m_Buffer = new float[samples]();
    }
}

double AudioKitMixer::ReadClock()
{
    // An installed clock source replaces the system clock altogether; CatchUp then paces the mix
    // by it.
    return clockSource != nullptr ? clockSource(clockUserData) : MonotonicSeconds(nullptr);
}

// A null output still mixes in full: positions, clocks and the WAV advance, and only the copy is
// left out. The loop counts down by the block size, so bufferLength must be at least 1.
void AudioKitMixer::Mix(float* out, unsigned int frames)
{
    const int outChannels = OutputChannels();
    while (frames > 0)
    {
        const unsigned int block = std::min(frames, bufferLength);
        MixBlock(blockBuffer.data(), block);
        if (out != nullptr)
        {
            std::memcpy(out, blockBuffer.data(), sizeof(float) * block * static_cast<size_t>(outChannels));
            out += static_cast<size_t>(block) * static_cast<size_t>(outChannels);
        }
        if (wav != nullptr)
            WriteWav(blockBuffer.data(), block);
        frames -= block;
    }
}

// Only the highest-priority voices are mixed (lower number first, then the earlier start);
// the others run virtually: their position moves, they make no sound.
void AudioKitMixer::RankVoices()
{
    // The list is rebuilt for each block, so a virtual voice becomes audible again as soon as a
    // slot frees up, at the position it has reached by then.
    ranked.clear();
    for (Channel* channel : channels)
        if (channel->m_InUse && !channel->m_Ended)
            ranked.push_back(channel);
    std::stable_sort(ranked.begin(), ranked.end(), [](const Channel* a, const Channel* b) {
        if (a->m_Priority != b->m_Priority)
            return a->m_Priority < b->m_Priority;
        return a->m_StartOrder < b->m_StartOrder;
    });
    // With softwareChannels at 2 and voices of priority 0, 128 and 128 started 5th, 3rd and 9th,
    // the first two in rank are the 5th and the 3rd, and the one started 9th goes virtual.
    for (size_t i = 0; i < ranked.size(); ++i)
        ranked[i]->m_Virtual = static_cast<int>(i) >= softwareChannels;
}

void AudioKitMixer::MixBlock(float* out, unsigned int frames)
{
    const int outChannels = OutputChannels();
    const size_t samples = static_cast<size_t>(frames) * static_cast<size_t>(outChannels);
    // Voices and child groups add into these buffers, so anything left from the previous block
    // would be heard again.
    for (ChannelGroup* group : groups)
        std::fill(group->m_Buffer, group->m_Buffer + samples, 0.0f);
    // Read once, so that every voice works out its delays against the same block start; the clock
    // moves on only after the whole block is mixed.
    const uint64_t blockClock = dspClock.load(std::memory_order_relaxed);
    PrepareReverb();
    if (reverbGain > 0.0f)
        std::fill(reverbBuffer.begin(), reverbBuffer.begin() + static_cast<ptrdiff_t>(samples), 0.0f);
    RankVoices();
    for (Channel* channel : ranked)
    {
        if (channel->m_Virtual)
            AdvanceVirtual(*channel, frames, blockClock);
        else
            MixChannel(*channel, frames, blockClock);
    }
    MixGroup(*master, frames);
    // With no group chosen for the reverb it joins at the very end, after the master's units and
    // volume have been applied.
    if (reverbGain > 0.0f && reverbGroup == nullptr)
        AddReverb(master->m_Buffer, frames);
    std::memcpy(out, master->m_Buffer, sizeof(float) * samples);
    dspClock.store(blockClock + frames, std::memory_order_release);
    // A separate load and store, not an atomic addition, so the total holds only while a single
    // thread mixes at a time. CatchUp reads it to find how many frames are still due.
    mixedFrames.store(mixedFrames.load(std::memory_order_relaxed) + frames, std::memory_order_release);
}

// Works depth first: the children are finished, volume included, and summed on top of the voices
// already in this buffer, then the group's units run, then its volume. The units therefore hear
// the signal before the group's own fader.
void AudioKitMixer::MixGroup(ChannelGroup& group, unsigned int frames)
{
    const int outChannels = OutputChannels();
    const size_t samples = static_cast<size_t>(frames) * static_cast<size_t>(outChannels);
    // A group whose head is inactive sleeps: nothing of it is mixed or processed.
    if (group.m_Head != nullptr && !group.m_Head->m_Active)
    {
        // Voices may already have added to this buffer, and the parent sums it whatever happens
        // here, so it has to be silenced rather than just skipped. The children are not visited
        // either.
        std::fill(group.m_Buffer, group.m_Buffer + samples, 0.0f);
        return;
    }
    for (ChannelGroup* child = group.m_FirstChild; child != nullptr; child = child->m_NextSibling)
    {
        MixGroup(*child, frames);
        for (size_t i = 0; i < samples; ++i)
            group.m_Buffer[i] += child->m_Buffer[i];
    }
    const bool reverbJoins = reverbGain > 0.0f && reverbGroup == &group;
    for (int u = 0; u < group.m_UnitCount; ++u)
    {
        // The reverb goes in ahead of the unit at its index. With three units and index 1 the
        // order is unit 0, reverb, unit 1, unit 2; an index of 3 or more puts it after the last
        // unit.
        if (reverbJoins && u == reverbUnitIndex)
            AddReverb(group.m_Buffer, frames);
        group.m_Units[u]->Process(group.m_Buffer, unitScratch.data(), frames, outChannels);
    }
    if (reverbJoins && reverbUnitIndex >= group.m_UnitCount)
        AddReverb(group.m_Buffer, frames);
    // The audibility factor only ranks voices; it does not scale the mix.
    const float gain = group.m_Mute ? 0.0f : group.m_Volume;
    // Unity gain is common and would change nothing, so the pass over the samples is skipped.
    if (gain != 1.0f)
        for (size_t i = 0; i < samples; ++i)
            group.m_Buffer[i] *= gain;
}

// Applies the DSP-clock delays of a block: the first frame the voice sounds and how many.
namespace
{
// Frame offsets within one block; a count of 0 means the voice is silent for all of it.
struct Window
{
    unsigned int first = 0;
    unsigned int count = 0;
};
// For a block of 1024 frames at clock 10000, a start of 10100 and an end of 10500 give first 100
// and count 400. A start at or before the block's clock, zero included, gives first 0.
Window DelayWindow(Channel& channel, const uint64_t* delay, unsigned int frames, uint64_t blockClock)
{
    Window window;
    const uint64_t start = delay[FMOD_DELAYTYPE_DSPCLOCK_START];
    if (start >= blockClock + frames)
        return window;
    window.first = start > blockClock ? static_cast<unsigned int>(start - blockClock) : 0;
    unsigned int last = frames;
    const uint64_t end = delay[FMOD_DELAYTYPE_DSPCLOCK_END];
    // Zero means no end is set. An end that has already passed gives last 0, hence an empty
    // window.
    if (end != 0 && end < blockClock + frames)
        last = end > blockClock ? static_cast<unsigned int>(end - blockClock) : 0;
    const uint64_t pause = delay[FMOD_DELAYTYPE_DSPCLOCK_PAUSE];
    // The earlier of end and pause closes the window.
    if (pause != 0 && pause < blockClock + frames)
        last = std::min(last, pause > blockClock ? static_cast<unsigned int>(pause - blockClock) : 0u);
    // The values are unsigned, so an end that falls before the start would wrap to a huge count
    // without this test: first 300 and last 200 must give 0.
    window.count = last > window.first ? last - window.first : 0;
    (void)channel;
    return window;
}

// A looping voice's read position brought back into the loop [loopStart, loopEnd): past its end it
// comes round from the start, and a voice playing backwards that ran off the sound's start comes
// back from the end. Either wrap can round to loopEnd itself (the end frame is past the data when
// the loop ends with the sound), which is the loop's start again.
double WrapLoopPosition(double position, double loopStart, double loopEnd)
{
    const double span = loopEnd - loopStart;
    // In a loop of [100, 200), position 205.5 becomes 105.5 and position -30 becomes 170. A
    // position from 0 up to loopStart is left alone, so the part of the sound ahead of the loop
    // plays through once.
    double wrapped = position;
    if (position >= loopEnd)
        wrapped = loopStart + std::fmod(position - loopStart, span);
    else if (position < 0.0)
        wrapped = loopEnd - std::fmod(-position, span);
    // Position -200 in the loop [100, 200) has remainder 0 and lands on 200, which this turns into
    // 100.
    return wrapped < loopEnd ? wrapped : loopStart;
}
} // namespace

// Moves the read position one output frame on; false once a voice that does not loop ran out.
static bool Step(Channel& channel, const Sound& sound, double step)
{
    const double length = static_cast<double>(sound.m_LengthFrames);
    const FMOD_MODE mode = channel.m_Mode;
    const double loopStart = static_cast<double>(sound.m_LoopStart);
    // m_LoopEnd is the last frame inside the loop; adding one makes the bound exclusive.
    const double loopEnd = static_cast<double>(sound.m_LoopEnd) + 1.0;
    // Tested before the plain loop, so a mode with both bits set bounces.
    if ((mode & FMOD_LOOP_BIDI) != 0 && loopEnd > loopStart)
    {
        channel.m_Position += channel.m_Forward ? step : -step;
        // A step longer than the loop can overshoot the opposite end after a reflection, so it
        // repeats until the position lies inside.
        while (channel.m_Position >= loopEnd || channel.m_Position < loopStart)
        {
            if (channel.m_Position >= loopEnd)
            {
                // With loop frames 0 to 9, loopEnd is 10 and position 10.25 comes back to 8.75,
                // now heading backwards.
                channel.m_Position = 2.0 * loopEnd - channel.m_Position - 1.0;
                channel.m_Forward = !channel.m_Forward;
            }
            else
            {
                channel.m_Position = 2.0 * loopStart - channel.m_Position;
                channel.m_Forward = !channel.m_Forward;
            }
        }
        return true;
    }
    channel.m_Position += step;
    if ((mode & FMOD_LOOP_NORMAL) != 0 && loopEnd > loopStart)
    {
        channel.m_Position = WrapLoopPosition(channel.m_Position, loopStart, loopEnd);
        return true;
    }
    // Both ends are checked, because a negative frequency makes the step negative and the voice
    // then runs out below frame 0.
    return channel.m_Position < length && channel.m_Position >= 0.0;
}

// Uses the same window, step and Step calls as an audible voice of a sound, so loops and endings
// fall at the same place whether or not the voice is heard.
void AudioKitMixer::AdvanceVirtual(Channel& channel, unsigned int frames, uint64_t blockClock)
{
    const GroupChain chain = ChainOf(channel.m_Group);
    if (channel.m_Paused || chain.paused || channel.m_Sound == nullptr)
        return;
    const Window window = DelayWindow(channel, channel.m_Delay, frames, blockClock);
    // Source frames per output frame: a 22050 Hz voice at pitch 1 in a 44100 Hz mix moves 0.5
    // frames at a time.
    const double step = static_cast<double>(channel.m_Frequency) * chain.pitch / sampleRate;
    for (unsigned int i = 0; i < window.count; ++i)
    {
        if (!Step(channel, *channel.m_Sound, step))
        {
            channel.m_Ended = true;
            return;
        }
    }
    if (channel.m_Delay[FMOD_DELAYTYPE_DSPCLOCK_END] != 0 &&
        channel.m_Delay[FMOD_DELAYTYPE_DSPCLOCK_END] <= blockClock + frames)
        channel.m_Ended = true;
    if (channel.m_Delay[FMOD_DELAYTYPE_DSPCLOCK_PAUSE] != 0 &&
        channel.m_Delay[FMOD_DELAYTYPE_DSPCLOCK_PAUSE] <= blockClock + frames)
    {
        // The pause clock is cleared once it has fired; left set, it would pause the voice again
        // in the first block after it is resumed.
        channel.m_Paused = true;
        channel.m_Delay[FMOD_DELAYTYPE_DSPCLOCK_PAUSE] = 0;
    }
}

// Returns the bare volume beside the two panned gains, because one-channel output uses the volume
// alone. Group volumes are not included.
void AudioKitMixer::VoiceGains(Channel& channel, int sourceChannels, float& volume, float& gainLeft,
                               float& gainRight) const
{
    // Gains for the left and right output from the 2D pan and, for 3D voices, the position
    // relative to the listener, blended by the 3D pan level.
    float left2D = 0.0f, right2D = 0.0f;
    EqualPower(channel.m_Pan, left2D, right2D);
    float left = left2D, right = right2D;
    if ((channel.m_Mode & FMOD_3D) != 0)
    {
        const FMOD_VECTOR relative = Sub(channel.m_Pos, listenerPos);
        const float distance = std::sqrt(Dot(relative, relative));
        float pan3D = 0.0f;
        // The projection on the listener's right divided by the distance is the cosine of the
        // angle between them: 1 fully right, -1 fully left, 0 ahead or behind. At distance 0 there
        // is no direction, so the voice stays centred.
        if (distance > 0.0f)
            pan3D = Dot(relative, Right(listenerUp, listenerForward)) / distance;
        float attenuation = 1.0f;
        if (rolloffCallback != nullptr)
            attenuation = rolloffCallback(&channel, distance);
        else
        {
            // Inverse distance: with a minimum of 1 and a maximum of 100, distance 4 gives 0.25
            // and anything beyond 100 stays at 0.01. std::clamp needs the minimum not to exceed
            // the maximum. The test for zero covers a minimum distance of 0 at the listener's own
            // position.
            const float clamped = std::clamp(distance, channel.m_MinDistance, channel.m_MaxDistance);
            attenuation = clamped > 0.0f ? channel.m_MinDistance / clamped : 1.0f;
        }
        float left3D = 0.0f, right3D = 0.0f;
        EqualPower(pan3D, left3D, right3D);
        const float level = std::clamp(channel.m_PanLevel, 0.0f, 1.0f);
        // Attenuation scales only the 3D share, so a pan level of 0 gives the plain 2D pan at any
        // distance.
        left = (1.0f - level) * left2D + level * left3D * attenuation;
        right = (1.0f - level) * right2D + level * right3D * attenuation;
    }
    volume = channel.m_Mute ? 0.0f : channel.m_Volume;
    gainLeft = volume * left;
    gainRight = volume * right;
    // A stereo sound is balanced rather than placed: full gain on both sides at the centre.
    if (sourceChannels >= 2)
    {
        // At the centre 0.7071 times 1.4142 gives 1 on both sides. Panned hard left, the left side
        // is capped at 1 while the right falls to 0.
        gainLeft = volume * std::min(1.0f, kSqrt2 * left);
        gainRight = volume * std::min(1.0f, kSqrt2 * right);
    }
}

void AudioKitMixer::MixChannel(Channel& channel, unsigned int frames, uint64_t blockClock)
{
    // Voices fed by a unit have no sound data to step through and take their own path.
    if (channel.m_SourceDSP != nullptr)
    {
        MixSourceUnit(channel, frames, blockClock);
        return;
    }
    const GroupChain chain = ChainOf(channel.m_Group);
    if (channel.m_Paused || chain.paused || channel.m_Sound == nullptr)
        return;
    const Sound& sound = *channel.m_Sound;
    const Window window = DelayWindow(channel, channel.m_Delay, frames, blockClock);
    const int outChannels = OutputChannels();

    float volume = 0.0f, gainLeft = 0.0f, gainRight = 0.0f;
    VoiceGains(channel, sound.m_Channels, volume, gainLeft, gainRight);

    // A voice with units of its own or a reverb send is mixed apart first.
    const float reverbSend = VoiceReverbSend(channel);
    // The voice's units must hear this voice alone, and the send needs its own copy of the signal.
    // Any other voice is added straight into the group's buffer.
    const bool processed = channel.m_UnitCount > 0 || reverbSend > 0.0f;
    float* target = processed ? channelBuffer.data() : channel.m_Group->m_Buffer;
    // The buffer is shared by all voices and later processed over the whole block, so it is
    // cleared beyond the voice's window too.
    if (processed)
        std::fill(channelBuffer.begin(), channelBuffer.begin() + static_cast<ptrdiff_t>(frames) * outChannels, 0.0f);
    const double step = static_cast<double>(channel.m_Frequency) * chain.pitch / sampleRate;
    const bool linear = resampler != FMOD_DSP_RESAMPLER_NOINTERP;
    const bool looping = Looping(channel.m_Mode);
    // Guards the unsigned subtraction for a sound of zero frames.
    const unsigned int lastFrame = sound.m_LengthFrames > 0 ? sound.m_LengthFrames - 1 : 0;
    // The common voice (mono 16-bit, linear, looping forward or not, stereo out) in a loop of its
    // own; it computes what the general loop below does, frame for frame.
    if (sound.m_Format == FMOD_SOUND_FORMAT_PCM16 && sound.m_Channels == 1 && outChannels >= 2 && linear &&
        (channel.m_Mode & FMOD_LOOP_BIDI) == 0 && sound.m_LengthFrames > 0)
    {
        const int16_t* data = reinterpret_cast<const int16_t*>(sound.m_Data);
        const double length = static_cast<double>(sound.m_LengthFrames);
        const double loopStart = static_cast<double>(sound.m_LoopStart);
        const double loopEnd = static_cast<double>(sound.m_LoopEnd) + 1.0;
        const unsigned int loopStartFrame = sound.m_LoopStart;
        const unsigned int loopEndFrame = sound.m_LoopEnd;
        constexpr float kScale = 1.0f / 32768.0f;
        // Frames whose read position is below `safeLimit` read their neighbour at index + 1 and
        // cannot wrap or run out on their step; with a forward step they take the lean run below,
        // which adds what the careful frame would (a zero fraction adds exactly zero).
        const unsigned int safeLast = looping ? std::min(lastFrame, loopEndFrame) : lastFrame;
        // For a one-shot sound of 1000 frames the limit is 999: position 998.5 may read frames 998
        // and 999, while 999.2 has no right neighbour and takes the careful branch.
        const double safeLimit = static_cast<double>(safeLast);
        const bool forward = step > 0.0;
        // The position is kept in a local for the loop and stored back after it, also when the
        // voice ends early.
        double position = channel.m_Position;
        float* frame = target + static_cast<size_t>(window.first) * static_cast<size_t>(outChannels);
        unsigned int i = 0;
        while (i < window.count)
        {
            if (forward && position >= 0.0 && position < safeLimit)
            {
                // The last step of a run can carry the position past the limit and even past the
                // end of the data, which is why the wrap or end test below follows both branches.
                do
                {
                    const unsigned int index = static_cast<unsigned int>(position);
                    const float frac = static_cast<float>(position - static_cast<double>(index));
                    const float sample = static_cast<float>(data[index]) * kScale;
                    const float nextSample = static_cast<float>(data[index + 1]) * kScale;
                    const float mixed = sample + (nextSample - sample) * frac;
                    frame[0] += mixed * gainLeft;
                    frame[1] += mixed * gainRight;
                    frame += outChannels;
                    position += step;
                    ++i;
                } while (i < window.count && position < safeLimit);
            }
            else
            {
                const unsigned int index = static_cast<unsigned int>(position);
                const float frac = static_cast<float>(position - static_cast<double>(index));
                float sample = static_cast<float>(data[index]) * kScale;
                // On an exact frame the neighbour has no weight, so it is not looked up.
                if (frac != 0.0f)
                {
                    unsigned int next = index + 1;
                    // Past the end of a sound that does not loop the neighbour counts as silence:
                    // position 999.2 in 1000 frames plays frame 999 at about 0.8 of its level.
                    float nextSample = 0.0f;
                    if (looping)
                    {
                        if (next > lastFrame || next > loopEndFrame)
                            next = loopStartFrame;
                        nextSample = static_cast<float>(data[next]) * kScale;
                    }
                    else if (next <= lastFrame)
                        nextSample = static_cast<float>(data[next]) * kScale;
                    sample += (nextSample - sample) * frac;
                }
                frame[0] += sample * gainLeft;
                frame[1] += sample * gainRight;
                frame += outChannels;
                position += step;
                ++i;
            }
            if (looping)
            {
                position = WrapLoopPosition(position, loopStart, loopEnd);
            }
            else if (!(position < length && position >= 0.0))
            {
                channel.m_Ended = true;
                break;
            }
        }
        channel.m_Position = position;
    }
    else
    for (unsigned int i = 0; i < window.count; ++i)
    {
        const double position = channel.m_Position;
        const unsigned int index = static_cast<unsigned int>(position);
        const float frac = static_cast<float>(position - static_cast<double>(index));
        unsigned int next = index + 1;
        // At the end of the data a looping voice interpolates towards its loop start; otherwise
        // the index is kept, and the test below recognises that as the end and fades towards zero.
        if (next > lastFrame)
            next = looping ? sound.m_LoopStart : index;
        if (looping && next > sound.m_LoopEnd)
            next = sound.m_LoopStart;
        float sampleLeft = sound.Sample(index, 0);
        float sampleRight = sound.m_Channels >= 2 ? sound.Sample(index, 1) : sampleLeft;
        if (linear && frac != 0.0f)
        {
            const float nextLeft = next == index && !looping && index == lastFrame ? 0.0f : sound.Sample(next, 0);
            const float nextRight = sound.m_Channels >= 2 ? (next == index && !looping && index == lastFrame ? 0.0f
                                                                                                      : sound.Sample(next, 1))
                                                          : nextLeft;
            sampleLeft += (nextLeft - sampleLeft) * frac;
            sampleRight += (nextRight - sampleRight) * frac;
        }
        float* frame = target + static_cast<size_t>(window.first + i) * static_cast<size_t>(outChannels);
        // One-channel output takes the mean of a stereo frame: 0.8 and 0.4 become 0.6 times the
        // volume, without pan.
        if (outChannels == 1)
            frame[0] += volume * (sound.m_Channels >= 2 ? 0.5f * (sampleLeft + sampleRight) : sampleLeft);
        else
        {
            frame[0] += sampleLeft * gainLeft;
            frame[1] += sampleRight * gainRight;
        }
        // The step follows the write, so the frame on which the voice runs out is still heard; the
        // rest of the window stays silent.
        if (!Step(channel, sound, step))
        {
            channel.m_Ended = true;
            break;
        }
    }
    // Also reached with an empty window, so the voice's units keep running on silence and an end
    // or pause clock still takes effect.
    FinishVoice(channel, frames, blockClock, processed, reverbSend);
}

// Runs the voice's own units over what it mixed, adds it to its group (and its send to the
// reverb's wet path), and applies the DSP-clock end and pause.
void AudioKitMixer::FinishVoice(Channel& channel, unsigned int frames, uint64_t blockClock, bool processed,
                                float reverbSend)
{
    const int outChannels = OutputChannels();
    if (processed)
    {
        // The units run in order over the whole block, and both the group and the reverb receive
        // the signal after them.
        for (int u = 0; u < channel.m_UnitCount; ++u)
            channel.m_Units[u]->Process(channelBuffer.data(), unitScratch.data(), frames, outChannels);
        const size_t samples = static_cast<size_t>(frames) * static_cast<size_t>(outChannels);
        for (size_t s = 0; s < samples; ++s)
            channel.m_Group->m_Buffer[s] += channelBuffer[s];
        if (reverbSend > 0.0f)
            for (size_t s = 0; s < samples; ++s)
                reverbBuffer[s] += channelBuffer[s] * reverbSend;
    }
    // Only marks the voice; RankVoices leaves it out from the next block on, and
    // ReportEndedChannels calls its End.
    if (channel.m_Delay[FMOD_DELAYTYPE_DSPCLOCK_END] != 0 &&
        channel.m_Delay[FMOD_DELAYTYPE_DSPCLOCK_END] <= blockClock + frames)
        channel.m_Ended = true;
    if (channel.m_Delay[FMOD_DELAYTYPE_DSPCLOCK_PAUSE] != 0 &&
        channel.m_Delay[FMOD_DELAYTYPE_DSPCLOCK_PAUSE] <= blockClock + frames)
    {
        channel.m_Paused = true;
        channel.m_Delay[FMOD_DELAYTYPE_DSPCLOCK_PAUSE] = 0;
    }
}

// A voice whose samples come from a unit's read callback (playDSP): the unit makes as many frames
// as the voice's frequency needs for the block, which are stretched over the block linearly.
void AudioKitMixer::MixSourceUnit(Channel& channel, unsigned int frames, uint64_t blockClock)
{
    const GroupChain chain = ChainOf(channel.m_Group);
    DSP& unit = *channel.m_SourceDSP;
    if (channel.m_Paused || chain.paused || !unit.m_Active || unit.m_Bypass || unit.m_Description.read == nullptr)
        return;
    const Window window = DelayWindow(channel, channel.m_Delay, frames, blockClock);
    const int outChannels = OutputChannels();
    const int unitChannels = unit.m_Description.channels > 0 ? unit.m_Description.channels : outChannels;
    const double step = static_cast<double>(channel.m_Frequency) * chain.pitch / sampleRate;
    // Here m_Position holds the fraction of a source frame carried between blocks, not a place in
    // a sound. At 44100 Hz in a 48000 Hz mix, 512 frames want 470.4: 470 are read and 0.4 is
    // carried, so the rate stays right over time.
    const double wanted = channel.m_Position + static_cast<double>(window.count) * step;
    const unsigned int sourceFrames = wanted > 0.0 ? static_cast<unsigned int>(wanted) : 0u;
    channel.m_Position = wanted - static_cast<double>(sourceFrames);
    const float reverbSend = VoiceReverbSend(channel);
    const bool processed = channel.m_UnitCount > 0 || reverbSend > 0.0f;
    if (processed)
        std::fill(channelBuffer.begin(), channelBuffer.begin() + static_cast<ptrdiff_t>(frames) * outChannels, 0.0f);
    if (sourceFrames > 0 && window.count > 0)
    {
        const size_t sourceSamples = static_cast<size_t>(sourceFrames) * static_cast<size_t>(unitChannels);
        sourceInput.assign(sourceSamples, 0.0f);
        sourceOutput.assign(sourceSamples, 0.0f);
        // The unit is handed silence as input. If the callback fails, its output is dropped for
        // this block, but FinishVoice still runs.
        if (unit.m_Description.read(&unit.m_State, sourceInput.data(), sourceOutput.data(), sourceFrames,
                                    unitChannels, unitChannels) == FMOD_OK)
        {
            float volume = 0.0f, gainLeft = 0.0f, gainRight = 0.0f;
            VoiceGains(channel, unitChannels, volume, gainLeft, gainRight);
            float* target = processed ? channelBuffer.data() : channel.m_Group->m_Buffer;
            const double ratio = static_cast<double>(sourceFrames) / window.count;
            for (unsigned int i = 0; i < window.count; ++i)
            {
                const double position = i * ratio;
                const unsigned int index = static_cast<unsigned int>(position);
                // The last source frame has no successor within this block, so its value is held.
                const unsigned int next = index + 1 < sourceFrames ? index + 1 : index;
                const float frac = static_cast<float>(position - index);
                const float* a = sourceOutput.data() + static_cast<size_t>(index) * unitChannels;
                const float* b = sourceOutput.data() + static_cast<size_t>(next) * unitChannels;
                const float sampleLeft = a[0] + (b[0] - a[0]) * frac;
                const float sampleRight = unitChannels >= 2 ? a[1] + (b[1] - a[1]) * frac : sampleLeft;
                float* frame = target + static_cast<size_t>(window.first + i) * static_cast<size_t>(outChannels);
                if (outChannels == 1)
                    frame[0] += volume * (unitChannels >= 2 ? 0.5f * (sampleLeft + sampleRight) : sampleLeft);
                else
                {
                    frame[0] += sampleLeft * gainLeft;
                    frame[1] += sampleRight * gainRight;
                }
            }
        }
    }
    FinishVoice(channel, frames, blockClock, processed, reverbSend);
}

// Takes the first free slot, or returns null when all are in use. The slot is overwritten with a
// default Channel, so no setting of the previous voice survives and the fields below must be set
// after that.
Channel* AudioKitMixer::ClaimChannel(bool paused)
{
    for (Channel* candidate : channels)
        if (!candidate->m_InUse)
        {
            *candidate = Channel();
            candidate->m_System = system;
            candidate->m_InUse = true;
            candidate->m_Paused = paused;
            // The rising number breaks priority ties in RankVoices, where the older voice wins.
            candidate->m_StartOrder = ++startCounter;
            return candidate;
        }
    return nullptr;
}

// Mixing only sets m_Ended; End is called here instead, on the caller's thread and after the block
// is complete.
void AudioKitMixer::ReportEndedChannels()
{
    for (Channel* channel : channels)
        if (channel->m_InUse && channel->m_Ended)
            channel->End();
}

// The mixer thread mixes each posted frame count and hands back; nothing else runs on it.
namespace
{
void* MixerThreadMain(void* userData)
{
    AudioKitMixer& mixer = *static_cast<AudioKitMixer*>(userData);
    // The lock is held during the mix and released only inside the wait, so a request cannot
    // change while it is being served.
    std::unique_lock<std::mutex> hold(mixer.lock);
    for (;;)
    {
        // The condition is checked before sleeping, so a request or quit posted before the thread
        // got here is not missed, and a spurious wake-up does nothing.
        mixer.wake.wait(hold, [&] { return mixer.quit || mixer.requestedFrames > 0; });
        // Pending frames are mixed before quit is looked at, so a caller waiting in CatchUp is
        // released even during shutdown.
        if (mixer.requestedFrames > 0)
        {
            uint64_t frames = mixer.requestedFrames;
            while (frames > 0)
            {
                // The request is 64 bits wide but Mix takes an unsigned int, so it is served in
                // pieces of at most 1048576 frames.
                const unsigned int chunk = static_cast<unsigned int>(std::min<uint64_t>(frames, 1u << 20));
                mixer.Mix(nullptr, chunk);
                frames -= chunk;
            }
            // Zero is what CatchUp waits for, so it must be set before the notification.
            mixer.requestedFrames = 0;
            mixer.done.notify_all();
        }
        if (mixer.quit)
            break;
    }
    return nullptr;
}
} // namespace

void AudioKitMixer::StartThread()
{
    // Reset before the thread starts, since a quit left over from an earlier stop would end the
    // new thread at once.
    quit = false;
    requestedFrames = 0;
    threadRunning = thread.Run(&MixerThreadMain, this, 1u << 20);
}

void AudioKitMixer::StopThread()
{
    // Makes a repeated stop, or one without a running thread, a no-op.
    if (!threadRunning)
        return;
    {
        // Setting quit under the lock keeps it from slipping in between the thread's check and its
        // sleep. The scope ends before the wait for exit, because the thread needs this lock to
        // wake and leave.
        std::lock_guard<std::mutex> hold(lock);
        quit = true;
    }
    wake.notify_all();
    thread.WaitForExit(false);
    threadRunning = false;
}

// Mixes whatever the clock says is due and returns once that is done, so positions and the DSP
// clock are current for the caller.
void AudioKitMixer::CatchUp()
{
    // The manual output and plug-in outputs mix only when their owner asks.
    if (!initialized || activeOutput == FMOD_OUTPUTTYPE_MANUAL || activeOutput >= FMOD_OUTPUTTYPE_MAX)
        return;
    const double elapsed = ReadClock() - clockOrigin;
    // Written as a negation so that a NaN from the clock also returns here.
    if (!(elapsed > 0.0))
        return;
    // Counted from the origin rather than from the last call, so rounding does not add up. After
    // 0.5 s at 48000 Hz 24000 frames are due; with 23040 mixed, 960 remain.
    const uint64_t due = static_cast<uint64_t>(std::llround(elapsed * static_cast<double>(sampleRate)));
    const uint64_t mixed = mixedFrames.load(std::memory_order_acquire);
    if (due <= mixed)
        return;
    if (!threadRunning)
    {
        // The cap keeps the count within an unsigned int; frames beyond it remain due and are
        // picked up by the next call.
        Mix(nullptr, static_cast<unsigned int>(std::min<uint64_t>(due - mixed, 1u << 30)));
        return;
    }
    std::unique_lock<std::mutex> hold(lock);
    requestedFrames = due - mixed;
    wake.notify_all();
    // Waiting releases the lock, which the mixer thread needs before it can take the request.
    done.wait(hold, [&] { return requestedFrames == 0; });
}
} // namespace FMOD
