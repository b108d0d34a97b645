#pragma once
// Interleaved float frames carried from a producer on any thread to the audio mixer through a
// one-second ring. Providers are shared and reference-counted, found by a non-zero ID through a
// process-wide registry, so that script wrappers, native producers and the mixer can each hold
// one safely. One thread produces (QueueSampleFrames), one consumes (ConsumeSampleFrames); neither
// side locks or allocates.
//
//   uint32_t id = AudioSampleProvider::Create(2, 48000);
//   AudioSampleProvider* provider = nullptr;
//   AudioSampleProvider::Acquire(id, provider);        // a reference of the caller's own
//   provider->QueueSampleFrames(frames, frameCount);   // producer thread
//   provider->ConsumeSampleFrames(block, samples);     // mixer thread
//   provider->Release(); AudioSampleProvider::Release(id);
#include <atomic>
#include <cstddef>
#include <cstdint>
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/SharedObject.h"

class AudioSampleProvider : public ThreadSharedObject<AudioSampleProvider, SharedObjectFactory<AudioSampleProvider>>
{
public:
    // (user data, provider ID, sample frames): frames available, frames needed, frames dropped.
    typedef void (*SampleFramesCallback)(void* userData, uint32_t providerId, uint32_t sampleFrameCount);
    typedef void (*DestroyedCallback)(void* userData, AudioSampleProvider* provider);

    AudioSampleProvider(uint16_t channelCount, uint32_t sampleRate);
    ~AudioSampleProvider() override;

    // The registry. Create answers the new provider's ID (the registry holds its first reference).
    static uint32_t Create(uint16_t channelCount, uint32_t sampleRate);
    // Drops the registry's reference; false when the ID is unknown.
    static bool Release(uint32_t id);
    // Replaces `provider` with a new reference on the provider of that ID (the old one dropped);
    // false, leaving it unchanged, when the ID is unknown.
    static bool Acquire(uint32_t id, AudioSampleProvider*& provider);
    static bool Exists(uint32_t id);
    using ThreadSharedObject::Release;

    // Producing side. Answers the frames taken; what does not fit is reported as an overflow.
    uint32_t QueueSampleFrames(const float* samples, uint32_t frameCount);
    // Everything queued so far is discarded by the consumer (faded out, never played).
    void ClearSampleFrames();
    // Consuming side: fills the block (samples floats, whole frames) and answers the frames
    // produced. Mixer thread, or whoever drains the provider.
    uint32_t ConsumeSampleFrames(float* block, size_t samples);

    // The script wrapper that receives the available and overflow notices (null: none).
    void SetScriptObject(ScriptingObjectPtr object);
    ScriptingObjectPtr GetScriptObject() const { return m_ScriptObject.Resolve(); }

    void SetSilencePadding(bool enabled);
    bool GetSilencePadding() const { return m_SilencePadding.load(std::memory_order_relaxed); }
    void SetConsumeEnabled(bool enabled) { m_ConsumeEnabled.store(enabled, std::memory_order_relaxed); }
    void SetValid(bool valid) { m_Valid.store(valid, std::memory_order_relaxed); }
    bool IsValid() const { return m_Valid.load(std::memory_order_relaxed); }
    void SetFreeSampleFrameCountLowThreshold(int32_t threshold) { m_FreeSampleFrameCountLowThreshold = threshold; }
    int32_t GetFreeSampleFrameCountLowThreshold() const { return m_FreeSampleFrameCountLowThreshold; }
    void SetEnableSampleFramesAvailableEvents(bool enabled) { m_EnableSampleFramesAvailableEvents = enabled; }

    void SetSampleFramesAvailableCallback(SampleFramesCallback callback, void* userData);
    void SetSampleFramesNeededCallback(SampleFramesCallback callback, void* userData);
    void SetSampleFramesOverflowCallback(SampleFramesCallback callback, void* userData);
    void SetDestroyedCallback(DestroyedCallback callback, void* userData);

    uint32_t GetProviderId() const { return m_ProviderId; }
    uint16_t GetChannelCount() const { return m_ChannelCount; }
    uint32_t GetSampleRate() const { return m_SampleRate; }
    // Frames queued and not yet consumed, and room left in the ring.
    uint32_t GetQueuedSampleFrameCount() const;
    uint32_t GetFreeSampleFrameCount() const;
    uint32_t GetMaxSampleFrameCount() const { return m_SampleRate; }
    int32_t GetSkipCount() const { return m_SkipCount.load(std::memory_order_acquire); }
    bool IsFaded() const { return m_Faded.load(std::memory_order_relaxed); }

    // Test hook: the value the ID counter hands out next.
    static void SetNextProviderIdForTests(uint32_t next);

private:
    size_t RingSize() const { return m_RingSize; }
    // Copies up to maxSamples queued samples into the destination (at most two pieces); then
    // tells the producer how much room there is. Answers the samples copied.
    size_t ReadSamples(float* destination, size_t maxSamples);
    void NotifyFramesNeeded();
    // Calls the script wrapper's available (or overflow) handler with the count, when it has one.
    void NotifyScript(bool overflow, uint32_t count);

    uint32_t m_ProviderId;
    uint16_t m_ChannelCount;
    uint32_t m_SampleRate;
    ScriptingGCHandle m_ScriptObject;
    ScriptingDomainPtr m_ScriptDomain = nullptr;
    int32_t m_FreeSampleFrameCountLowThreshold = 0;
    int32_t m_LastNotifiedThreshold = 0;
    bool m_EnableSampleFramesAvailableEvents = false;
    SampleFramesCallback m_AvailableCallback = nullptr;
    void* m_AvailableUserData = nullptr;
    SampleFramesCallback m_NeededCallback = nullptr;
    void* m_NeededUserData = nullptr;
    SampleFramesCallback m_OverflowCallback = nullptr;
    void* m_OverflowUserData = nullptr;
    DestroyedCallback m_DestroyedCallback = nullptr;
    void* m_DestroyedUserData = nullptr;
    std::atomic<int32_t> m_SkipCount{0};
    alignas(64) std::atomic<uint64_t> m_ReadIndex{0};
    alignas(64) std::atomic<uint64_t> m_WriteIndex{0};
    alignas(64) float* m_Ring = nullptr;
    size_t m_RingSize = 0;
    std::atomic<bool> m_SilencePadding{false};
    std::atomic<bool> m_Faded{true};
    std::atomic<bool> m_Valid{true};
    std::atomic<bool> m_ConsumeEnabled{true};
};
