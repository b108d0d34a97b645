/*
 * Builds the kit descriptions of a mixer's own units (duck, receive, send and fader) and holds the
 * callbacks that process their audio. Each description carries a record or fader state as user
 * data, and the read callbacks find it again through the unit's plugindata. A send adds its scaled
 * input to a shared buffer, and the duck or receive unit at the other end uses that buffer and
 * then zeroes it, so several sends sum. The main thread reaches running units through relaxed
 * atomics, each value standing alone. The duck unit alone has create and release callbacks,
 * because it needs state beyond its record.
 */
#include "Modules/Audio/Public/mixer/AudioMixerUnits.h"
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include "Modules/Audio/Public/AudioEffectDefinition.h"
#include "Modules/Audio/Public/mixer/AudioMixerRuntime.h"
#include "Runtime/Allocator/MemoryMacros.h"

// The duck unit's state: made by its create callback, freed by its release callback.
struct AudioMixerDuckState
{
    // Must be non-null by the time the unit is processed: the read callback takes the sample rate
    // and the side-chain buffer from it.
    AudioMixerEffectRecord* record;
    // Written by the mixer thread once a block, read by the metering callback.
    std::atomic<float> envelope;
    std::atomic<float> gain;
    // Gain change per frame towards the latest target.
    float gainStep;
    std::atomic<float> parameters[kAudioMixerDuckParameterCount]; // written by the main thread
    // Frames until the next target is computed. It is kept between blocks, so the eight-frame
    // steps run on whatever the block length is.
    int countdown;
};

namespace
{
// The row order is a contract: the read callback picks its values by position (p[0] threshold to
// p[6] side-chain mix), and the kit's parameter indices follow the same order.
const AudioEffectParameterDefinition kAudioMixerDuckParameters[kAudioMixerDuckParameterCount] = {
    {"Threshold", "dB", "Sidechain threshold above which ducking is applied", -80.0f, 0.0f, -10.0f, 1.0f, 1.0f},
    {"Ratio", "%", "Ducking ratio", 0.2f, 10.0f, 2.0f, 1.0f, 1.0f},
    {"Attack Time", "s", "Attack time for sidechain level detector", 0.0f, 10.0f, 0.1f, 1.0f, 3.0f},
    {"Release Time", "s", "Release time for sidechain level detector", 0.0f, 10.0f, 0.3f, 1.0f, 3.0f},
    {"Make-up Gain", "dB", "Make-up gain", -80.0f, 40.0f, 0.0f, 1.0f, 1.0f},
    {"Knee", "dB", "Sharpness of compression curve knee", 0.0f, 50.0f, 10.0f, 1.0f, 1.0f},
    {"Sidechain Mix", "%",
     "Sidechain/source mix. If set to 100% the compressor detects level entirely from sidechain signal.", 0.0f, 1.0f,
     1.0f, 100.0f, 1.0f},
};

// Static because every duck description points at this one array. Its zeroed storage also supplies
// the terminators that the bounded name copies leave out.
FMOD_DSP_PARAMETERDESC s_AudioMixerDuckKitParameters[kAudioMixerDuckParameterCount];
std::once_flag s_AudioMixerDuckKitParametersOnce;

// On entry plugindata is the effect record given as user data; on return it is the duck state. The
// other duck callbacks therefore cast it to a different type than the send and receive callbacks
// do.
FMOD_RESULT AudioMixerDuckCreate(FMOD_DSP_STATE* state)
{
    void* memory = TEVRA_MALLOC(kMemAudio, sizeof(AudioMixerDuckState));
    if (memory == nullptr)
        return FMOD_ERR_MEMORY;
    std::memset(memory, 0, sizeof(AudioMixerDuckState));
    // The allocation is raw memory, so the atomics are constructed in place, and the release
    // callback has to run the destructor by hand before freeing.
    AudioMixerDuckState* duck = new (memory) AudioMixerDuckState();
    duck->record = static_cast<AudioMixerEffectRecord*>(state->plugindata);
    // Unity gain, so the first block ramps from the unchanged signal instead of fading in from
    // zero. The envelope and countdown stay 0, which makes the very first frame compute a target.
    duck->gain.store(1.0f, std::memory_order_relaxed);
    if (duck->record != nullptr)
        duck->record->duckState = duck;
    for (int i = 0; i < kAudioMixerDuckParameterCount; ++i)
        duck->parameters[i].store(kAudioMixerDuckParameters[i].defaultValue, std::memory_order_relaxed);
    state->plugindata = duck;
    return FMOD_OK;
}

FMOD_RESULT AudioMixerDuckRelease(FMOD_DSP_STATE* state)
{
    AudioMixerDuckState* duck = static_cast<AudioMixerDuckState*>(state->plugindata);
    if (duck != nullptr)
    {
        // Clears the record's pointer only if it still names this state, so releasing an old unit
        // doesn't cut off the metering of a newer one made for the same record.
        if (duck->record != nullptr && duck->record->duckState == duck)
            duck->record->duckState = nullptr;
        duck->~AudioMixerDuckState();
        TEVRA_FREE(kMemAudio, duck);
    }
    state->plugindata = nullptr;
    return FMOD_OK;
}

// An index out of range is ignored and still reports success, while the getter returns an error
// for it. Values are stored as given, without clamping to the table's range.
FMOD_RESULT AudioMixerDuckSetParameter(FMOD_DSP_STATE* state, int index, float value)
{
    AudioMixerDuckState* duck = static_cast<AudioMixerDuckState*>(state->plugindata);
    if (index >= 0 && index < kAudioMixerDuckParameterCount)
        duck->parameters[index].store(value, std::memory_order_relaxed);
    return FMOD_OK;
}

FMOD_RESULT AudioMixerDuckGetParameter(FMOD_DSP_STATE* state, int index, float* value, char* valuestr)
{
    AudioMixerDuckState* duck = static_cast<AudioMixerDuckState*>(state->plugindata);
    if (index < 0 || index >= kAudioMixerDuckParameterCount)
        return FMOD_ERR_INVALID_PARAM;
    if (value != nullptr)
        *value = duck->parameters[index].load(std::memory_order_relaxed);
    if (valuestr != nullptr)
        valuestr[0] = '\0';
    return FMOD_OK;
}

// One-pole smoothing coefficient that leaves 1% of the distance after seconds x rate x channels
// steps. For 0.1 s at 48000 Hz and one channel that is 4800 steps, giving about 0.00096. A time of
// zero returns 1, so the envelope follows the detector at once.
float AudioMixerDuckCoefficient(float seconds, float rate, int channels)
{
    const float product = seconds * rate * static_cast<float>(channels);
    return product > 0.0f ? 1.0f - std::pow(0.01f, 1.0f / product) : 1.0f;
}

// Follows the power of the input and side-chain mix, turns it into a gain by a soft-knee curve,
// and applies that gain to the input alone; the side-chain is never heard here.
FMOD_RESULT AudioMixerDuckRead(FMOD_DSP_STATE* state, float* in, float* out, unsigned int length, int inchannels,
                               int outchannels)
{
    AudioMixerDuckState& duck = *static_cast<AudioMixerDuckState*>(state->plugindata);
    const AudioMixerEffectRecord& record = *duck.record;
    float p[kAudioMixerDuckParameterCount];
    // Parameters are read once per block, so a change from the main thread takes effect at the
    // next block and the curve stays constant within one.
    for (int i = 0; i < kAudioMixerDuckParameterCount; ++i)
        p[i] = duck.parameters[i].load(std::memory_order_relaxed);
    // The lower bound on the ratio keeps 1/ratio finite even when a smaller value has been set.
    // Ratios below 1 give a positive slope, which raises the gain above the threshold instead of
    // lowering it.
    const float threshold = p[0], ratio = std::max(p[1], 0.2f), knee = p[5], sideMix = p[6];
    const float rate = static_cast<float>(record.sampleRate);
    const int channels = std::max(inchannels, 1);
    const float attack = AudioMixerDuckCoefficient(p[2], rate, channels);
    const float release = AudioMixerDuckCoefficient(p[3], rate, channels);
    const float makeUp = std::pow(10.0f, p[4] / 20.0f);
    // The envelope is a power, hence dB/10 here but dB/20 for the make-up gain. Scaling by the
    // inverse threshold puts the threshold at 1: at -10 dB the factor is 10, and an envelope of
    // 0.1 gives a level of 1.
    const float thresholdScale = std::pow(10.0f, -threshold / 10.0f);
    const float kneeLow = std::pow(10.0f, -knee / 10.0f);
    const float kneeHigh = std::pow(10.0f, knee / 10.0f);
    // The half turns a power ratio into an amplitude gain. With ratio 2 the slope is -0.25, so a
    // level of 100 (20 dB over) gives 0.316, which is 10 dB of reduction.
    const float slope = (1.0f / ratio - 1.0f) * 0.5f;
    const float k = knee > 0.0f ? knee : 1.0f;
    const float* side = record.sendBuffer;
    const size_t available = record.sendBufferSamples;
    float envelope = duck.envelope.load(std::memory_order_relaxed);
    float gain = duck.gain.load(std::memory_order_relaxed);
    for (unsigned int f = 0; f < length; ++f)
    {
        // This floor keeps the envelope above zero in silence, so the logarithm and the power
        // below stay finite.
        float detector = 1e-11f;
        for (int c = 0; c < inchannels; ++c)
        {
            const size_t i = static_cast<size_t>(f) * static_cast<size_t>(inchannels) + static_cast<size_t>(c);
            const float x = in[i];
            // Samples past the end of the shared buffer count as silence, as does a missing
            // buffer.
            const float s = side != nullptr && i < available ? side[i] : 0.0f;
            // A mix of 0 listens to the input only, 1 to the side-chain only. With x 0.4, s 0.8
            // and a mix of 0.25 the result is 0.5, a power of 0.25. The loudest channel drives the
            // gain of all channels.
            const float mixed = x + (s - x) * sideMix;
            detector = std::max(detector, mixed * mixed);
        }
        envelope += (detector - envelope) * (detector > envelope ? attack : release) + 1e-16f;
        // The curve needs log and pow calls, so it is evaluated every eighth frame and the gain
        // moves there in eight equal steps.
        if (duck.countdown <= 0)
        {
            const float level = envelope * thresholdScale;
            float target;
            if (level < kneeLow)
                target = makeUp;
            else if (level < kneeHigh)
            {
                // x is the distance in dB above the knee's lower edge, from 0 to twice the knee.
                // The quadratic meets both neighbours: with knee 10 and ratio 2, x = 0 gives no
                // reduction, and x = 20 gives 10^-0.25, the same as the upper branch at level 10.
                // A knee of 0 never gets here, as both edges are then 1.
                const float x = 10.0f * std::log10(level) + knee;
                target = makeUp * std::pow(10.0f, x * x * (1.0f / ratio - 1.0f) * 0.5f * 0.025f / k);
            }
            else
                target = makeUp * std::pow(level, slope);
            duck.gainStep = (target - gain) / 8.0f;
            duck.countdown = 8;
        }
        --duck.countdown;
        gain += duck.gainStep;
        for (int c = 0; c < outchannels; ++c)
        {
            const size_t i = static_cast<size_t>(f) * static_cast<size_t>(outchannels) + static_cast<size_t>(c);
            // Output channels without a matching input channel are written as silence.
            out[i] = (c < inchannels ? in[static_cast<size_t>(f) * static_cast<size_t>(inchannels) + static_cast<size_t>(c)] : 0.0f) * gain;
        }
    }
    duck.envelope.store(envelope, std::memory_order_relaxed);
    duck.gain.store(gain, std::memory_order_relaxed);
    // The side-chain of the next block is gathered afresh.
    if (record.sendBuffer != nullptr)
        std::fill(record.sendBuffer, record.sendBuffer + record.sendBufferSamples, 0.0f);
    return FMOD_OK;
}

// Adds what the sends have gathered to the input, then empties the buffer. Without the clearing,
// the next block would add this block's signal again.
FMOD_RESULT AudioMixerReceiveRead(FMOD_DSP_STATE* state, float* in, float* out, unsigned int length, int inchannels,
                                  int outchannels)
{
    const AudioMixerEffectRecord& record = *static_cast<const AudioMixerEffectRecord*>(state->plugindata);
    const size_t samples = static_cast<size_t>(length) * static_cast<size_t>(std::min(inchannels, outchannels));
    const size_t mixed = std::min<size_t>(samples, record.sendBuffer != nullptr ? record.sendBufferSamples : 0);
    for (size_t i = 0; i < samples; ++i)
        out[i] = in[i] + (i < mixed ? record.sendBuffer[i] : 0.0f);
    if (record.sendBuffer != nullptr)
        std::fill(record.sendBuffer, record.sendBuffer + record.sendBufferSamples, 0.0f);
    return FMOD_OK;
}

FMOD_RESULT AudioMixerSendRead(FMOD_DSP_STATE* state, float* in, float* out, unsigned int length, int inchannels,
                               int outchannels)
{
    AudioMixerEffectRecord& record = *static_cast<AudioMixerEffectRecord*>(state->plugindata);
    const int channels = std::min(inchannels, outchannels);
    const size_t samples = static_cast<size_t>(length) * static_cast<size_t>(channels);
    // The group's own signal passes through unscaled; the wet level affects only what goes into
    // the shared buffer.
    std::memcpy(out, in, sizeof(float) * samples);
    const float from = record.previousWetLevel;
    const float to = record.wetLevel.load(std::memory_order_relaxed);
    // Updated before the early return, so the ramp start keeps up with the level even while there
    // is no buffer to write to.
    record.previousWetLevel = to;
    if (record.sendBuffer == nullptr || length == 0)
        return FMOD_OK;
    const size_t shared = std::min<size_t>(samples, record.sendBufferSamples);
    const float step = (to - from) / static_cast<float>(length);
    for (size_t i = 0; i < shared; ++i)
    {
        // The integer division gives the frame number, so all channels of a frame share one level.
        // From 0 to 1 over 1024 frames, frame 512 gets 0.5 and the last one 1023/1024; the next
        // block starts at exactly 1.
        const float level = from + step * static_cast<float>(i / static_cast<size_t>(channels));
        record.sendBuffer[i] += in[i] * level;
    }
    return FMOD_OK;
}

// Applies the volume first, then meters and tracks the output, so the readings include the fader's
// gain. The flags choose which of the three parts run.
FMOD_RESULT AudioMixerFaderRead(FMOD_DSP_STATE* state, float* in, float* out, unsigned int length, int inchannels,
                                int outchannels)
{
    AudioMixerFaderState& fader = *static_cast<AudioMixerFaderState*>(state->plugindata);
    const int channels = std::min(inchannels, outchannels);
    const size_t samples = static_cast<size_t>(length) * static_cast<size_t>(channels);
    const uint32_t flags = fader.flags.load(std::memory_order_relaxed);
    const float target = fader.targetVolume.load(std::memory_order_relaxed);
    // A target within 0.001 of unity takes the plain copy instead of a multiplication per sample.
    if ((flags & kAudioMixerFaderApplyVolume) != 0 && std::fabs(target - 1.0f) >= 0.001f)
    {
        const float from = fader.currentVolume;
        const float step = length > 0 ? (target - from) / static_cast<float>(length) : 0.0f;
        for (size_t i = 0; i < samples; ++i)
            out[i] = in[i] * (from + step * static_cast<float>(i / static_cast<size_t>(channels)));
        fader.currentVolume = target;
    }
    else
    {
        std::memcpy(out, in, sizeof(float) * samples);
        fader.currentVolume = (flags & kAudioMixerFaderApplyVolume) != 0 ? target : fader.currentVolume;
    }
    // The per-channel meter arrays have eight entries; further channels pass through but aren't
    // metered.
    const int metered = std::min(channels, 8);
    if ((flags & kAudioMixerFaderMeter) != 0)
    {
        float blockRMS = 0.0f, blockPeak = 0.0f, blockRMSHold = 0.0f, blockPeakHold = 0.0f;
        for (int c = 0; c < metered; ++c)
        {
            for (unsigned int f = 0; f < length; ++f)
            {
                const float x = out[static_cast<size_t>(f) * static_cast<size_t>(channels) + static_cast<size_t>(c)];
                fader.meanSquare[c] += (x * x - fader.meanSquare[c]) * fader.meterCoefficient;
                const float rms = std::sqrt(fader.meanSquare[c]);
                // A new maximum restarts the hold time. After it the held value stands still for
                // holdFrames frames, then shrinks by the decay factor each frame until the live
                // value catches up with it. The peak below works the same way.
                if (rms >= fader.rmsHold[c])
                {
                    fader.rmsHold[c] = rms;
                    fader.rmsHoldLeft[c] = fader.holdFrames;
                }
                else if (fader.rmsHoldLeft[c] > 0.0f)
                    fader.rmsHoldLeft[c] -= 1.0f;
                else
                    fader.rmsHold[c] *= fader.rmsDecay;
                const float peak = std::fabs(x);
                if (peak >= fader.peakHold[c])
                {
                    fader.peakHold[c] = peak;
                    fader.peakHoldLeft[c] = fader.holdFrames;
                }
                else if (fader.peakHoldLeft[c] > 0.0f)
                    fader.peakHoldLeft[c] -= 1.0f;
                else
                    fader.peakHold[c] *= fader.peakDecay;
                blockRMS = std::max(blockRMS, rms);
                blockPeak = std::max(blockPeak, peak);
            }
            blockRMSHold = std::max(blockRMSHold, fader.rmsHold[c]);
            blockPeakHold = std::max(blockPeakHold, fader.peakHold[c]);
        }
        fader.maxRMS = blockRMS;
        fader.maxPeak = blockPeak;
        fader.maxRMSHold = blockRMSHold;
        fader.maxPeakHold = blockPeakHold;
    }
    if ((flags & kAudioMixerFaderTrackLevel) != 0)
    {
        float level = fader.trackedLevel.load(std::memory_order_relaxed);
        for (unsigned int f = 0; f < length; ++f)
        {
            float loudest = 0.0f;
            for (int c = 0; c < channels; ++c)
            {
                const float x = out[static_cast<size_t>(f) * static_cast<size_t>(channels) + static_cast<size_t>(c)];
                loudest = std::max(loudest, x * x);
            }
            // A smoothed power of the loudest channel, not an amplitude or a dB value.
            level += (loudest - level) * fader.meterCoefficient;
        }
        fader.trackedLevel.store(level, std::memory_order_relaxed);
        const int64_t left = fader.countdown.load(std::memory_order_relaxed);
        // Only a positive count is run down, and it stops at 0, so the -1 that marks a suspended
        // master is never changed here.
        if (left > 0)
            fader.countdown.store(std::max<int64_t>(0, left - static_cast<int64_t>(length)), std::memory_order_relaxed);
    }
    return FMOD_OK;
}

FMOD_DSP_DESCRIPTION AudioMixerUnitDescription(const char* name, FMOD_DSP_READCALLBACK read, void* userdata)
{
    // Zero-initialised, so the name stays terminated after a copy of at most size - 1 characters,
    // and callbacks that aren't set are null.
    FMOD_DSP_DESCRIPTION description{};
    std::strncpy(description.name, name, sizeof(description.name) - 1);
    description.version = 0x00010000;
    description.read = read;
    description.userdata = userdata;
    return description;
}
} // namespace

// Returns false while no duck unit lives for the record. Either output pointer may be null. The
// envelope is a power and uses 10 x log10, the gain is an amplitude and uses 20 x log10.
bool AudioMixerDuckMetering(const AudioMixerEffectRecord& record, float* envelopeDecibels, float* gainDecibels)
{
    const AudioMixerDuckState* duck = record.duckState;
    if (duck == nullptr)
        return false;
    // The detector never reads below 1e-11 (-110 dB); the state starts below it, at 0.
    constexpr float kFloor = 1e-11f;
    if (envelopeDecibels != nullptr)
        *envelopeDecibels = 10.0f * std::log10(std::max(duck->envelope.load(std::memory_order_relaxed), kFloor));
    if (gainDecibels != nullptr)
        *gainDecibels = 20.0f * std::log10(std::max(duck->gain.load(std::memory_order_relaxed), kFloor));
    return true;
}

const AudioEffectParameterDefinition* AudioMixerDuckVolumeParameters()
{
    return kAudioMixerDuckParameters;
}

FMOD_DSP_DESCRIPTION AudioMixerDuckVolumeDescription(AudioMixerEffectRecord* record)
{
    // The kit's table is filled on first use and exactly once, even if several threads ask for a
    // description together.
    std::call_once(s_AudioMixerDuckKitParametersOnce, [] {
        for (int i = 0; i < kAudioMixerDuckParameterCount; ++i)
        {
            FMOD_DSP_PARAMETERDESC& kit = s_AudioMixerDuckKitParameters[i];
            kit.min = kAudioMixerDuckParameters[i].min;
            kit.max = kAudioMixerDuckParameters[i].max;
            kit.defaultval = kAudioMixerDuckParameters[i].defaultValue;
            std::strncpy(kit.name, kAudioMixerDuckParameters[i].name, sizeof(kit.name) - 1);
            std::strncpy(kit.label, kAudioMixerDuckParameters[i].unit, sizeof(kit.label) - 1);
            kit.description = kAudioMixerDuckParameters[i].description;
        }
    });
    FMOD_DSP_DESCRIPTION description = AudioMixerUnitDescription("Duck Volume", &AudioMixerDuckRead, record);
    description.create = &AudioMixerDuckCreate;
    description.release = &AudioMixerDuckRelease;
    description.numparameters = kAudioMixerDuckParameterCount;
    description.paramdesc = s_AudioMixerDuckKitParameters;
    description.setparameter = &AudioMixerDuckSetParameter;
    description.getparameter = &AudioMixerDuckGetParameter;
    return description;
}

FMOD_DSP_DESCRIPTION AudioMixerReceiveDescription(AudioMixerEffectRecord* record)
{
    return AudioMixerUnitDescription("Receive", &AudioMixerReceiveRead, record);
}

FMOD_DSP_DESCRIPTION AudioMixerSendDescription(AudioMixerEffectRecord* record)
{
    return AudioMixerUnitDescription("Send", &AudioMixerSendRead, record);
}

FMOD_DSP_DESCRIPTION AudioMixerFaderDescription(const char* name, AudioMixerFaderState* state)
{
    return AudioMixerUnitDescription(name, &AudioMixerFaderRead, state);
}

// Derives the meter's per-frame constants from the sample rate. Until it is called the coefficient
// is 0 and the mean square and tracked level don't move. The fields are plain floats that the read
// callback uses, so set them before the unit is processed.
void AudioMixerSetFaderRate(AudioMixerFaderState& state, int sampleRate)
{
    const float rate = static_cast<float>(std::max(sampleRate, 1));
    // Reaches 99% of a steady level in 0.3 s, which is 14400 frames at 48000 Hz.
    state.meterCoefficient = 1.0f - std::pow(0.01f, 1.0f / (0.3f * rate));
    state.holdFrames = 2.0f * rate;
    // Once the two-second hold is over, the held RMS falls by 10 dB per second, and the held peak
    // by 20 dB in 1.7 s.
    state.rmsDecay = std::pow(10.0f, -0.5f / rate);
    state.peakDecay = std::pow(0.1f, 1.0f / (1.7f * rate));
}
