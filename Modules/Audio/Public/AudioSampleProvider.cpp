// The provider's registry and producing side; the consuming side is AudioSampleProviderConsume.
#include "Modules/Audio/Public/AudioSampleProvider.h"
#include <cstring>
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Containers/HashMap.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/AudioScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingThreadAttachScope.h"
#include "Runtime/Threads/ReadWriteSpinLock.h"

namespace
{
// Hands out sample providers by id and fills their ring buffers from the producing side. The
// registry maps each id to a provider and holds a reference; Acquire adds another, so a provider
// outlives its removal for as long as someone holds it. QueueSampleFrames copies samples in,
// advances the write index and then sends free-space and overflow notices to native callbacks and
// the script object. The indices count samples and keep growing; the position in the ring is the
// index modulo its size.
std::atomic<uint32_t> s_SampleProviderNextId{1};
ReadWriteSpinLock s_SampleProviderRegistryLock;

typedef core::hash_map<uint32_t, AudioSampleProvider*> SampleProviderRegistryMap;

// Created on first use; entries hold one reference each.
SampleProviderRegistryMap& SampleProviderRegistry()
{
    // The map is not destroyed at exit. Callers hold s_SampleProviderRegistryLock, for writing
    // when they insert or erase.
    static SampleProviderRegistryMap* s_Map = TEVRA_NEW(SampleProviderRegistryMap, kMemAudio)(kMemAudio);
    return *s_Map;
}

uint32_t NextSampleProviderId()
{
    uint32_t id = s_SampleProviderNextId.fetch_add(1, std::memory_order_relaxed);
    // Id 0 is not handed out: when the counter wraps to 0, that value is discarded and 1 follows.
    while (id == 0)
        id = s_SampleProviderNextId.fetch_add(1, std::memory_order_relaxed);
    return id;
}
} // namespace

AudioSampleProvider::AudioSampleProvider(uint16_t channelCount, uint32_t sampleRate)
    : ThreadSharedObject(kMemAudio),
      m_ProviderId(NextSampleProviderId()),
      m_ChannelCount(channelCount),
      m_SampleRate(sampleRate)
{
    // One second of audio, counted in samples: 48000 Hz with 2 channels gives 96000 floats. The
    // size is a multiple of the channel count, so the ring holds whole frames.
    m_RingSize = size_t(sampleRate) * channelCount;
    if (m_RingSize > 0)
    {
        m_Ring = static_cast<float*>(TEVRA_MALLOC_ALIGNED(kMemAudio, m_RingSize * sizeof(float), 64));
        std::memset(m_Ring, 0, m_RingSize * sizeof(float));
    }
}

AudioSampleProvider::~AudioSampleProvider()
{
    // Called first, while the ring and the script object still exist. The receiver must not keep
    // the pointer.
    if (m_DestroyedCallback != nullptr)
        m_DestroyedCallback(m_DestroyedUserData, this);
    m_ScriptObject.ReleaseAndClear();
    if (m_Ring != nullptr)
        TEVRA_FREE(kMemAudio, m_Ring);
}

uint32_t AudioSampleProvider::Create(uint16_t channelCount, uint32_t sampleRate)
{
    AudioSampleProvider* provider =
        TEVRA_NEW_ALIGNED(AudioSampleProvider, kMemAudio, 64)(channelCount, sampleRate);
    // Read before the provider is published: once it is in the map, another thread could release
    // it, so the local copy is returned.
    const uint32_t id = provider->m_ProviderId;
    ReadWriteSpinLock::AutoWriteLock lock(s_SampleProviderRegistryLock);
    SampleProviderRegistry().insert(id, provider);
    return id;
}

bool AudioSampleProvider::Release(uint32_t id)
{
    AudioSampleProvider* provider = nullptr;
    {
        ReadWriteSpinLock::AutoWriteLock lock(s_SampleProviderRegistryLock);
        SampleProviderRegistryMap& map = SampleProviderRegistry();
        auto found = map.find(id);
        if (found == map.end())
            return false;
        provider = found->second;
        // From here on the id is unknown, so a second Release returns false, though other holders
        // may keep the provider alive.
        map.erase(found);
    }
    // Outside the lock: the destructor may call out.
    provider->Release();
    return true;
}

// The provider argument is both input and output: it must be null or a reference the caller owns,
// which is released on success. If the id is unknown, it stays unchanged.
bool AudioSampleProvider::Acquire(uint32_t id, AudioSampleProvider*& provider)
{
    AudioSampleProvider* previous = provider;
    {
        ReadWriteSpinLock::AutoReadLock lock(s_SampleProviderRegistryLock);
        SampleProviderRegistryMap& map = SampleProviderRegistry();
        auto found = map.find(id);
        if (found == map.end())
            return false;
        // Added under the read lock, so a concurrent Release cannot drop the registry's reference
        // between the lookup and this step.
        found->second->AddRef();
        provider = found->second;
    }
    // Released after the new reference is taken, so passing in the same provider again does not
    // destroy it, and outside the lock because a destructor may run.
    if (previous != nullptr)
        previous->Release();
    return true;
}

bool AudioSampleProvider::Exists(uint32_t id)
{
    ReadWriteSpinLock::AutoReadLock lock(s_SampleProviderRegistryLock);
    const SampleProviderRegistryMap& map = SampleProviderRegistry();
    // True just for the moment of the lookup; use Acquire to keep the provider.
    return map.find(id) != map.end();
}

void AudioSampleProvider::SetNextProviderIdForTests(uint32_t next)
{
    s_SampleProviderNextId.store(next, std::memory_order_relaxed);
}

void AudioSampleProvider::SetScriptObject(ScriptingObjectPtr object)
{
    m_ScriptObject.ReleaseAndClear();
    m_ScriptDomain = nullptr;
    if (object == nullptr)
        return;
    m_ScriptObject.AcquireStrong(object);
    // NotifyScript attaches the producing thread to this domain before it touches the object.
    m_ScriptDomain = osk::GetRootDomain();
}

void AudioSampleProvider::SetSilencePadding(bool enabled)
{
    // exchange returns the old setting, so m_Faded is raised on a real change and not when the
    // same value is set again.
    if (m_SilencePadding.exchange(enabled, std::memory_order_relaxed) != enabled)
        m_Faded.store(true, std::memory_order_relaxed);
}

void AudioSampleProvider::SetSampleFramesAvailableCallback(SampleFramesCallback callback, void* userData)
{
    // Install this before frames are queued, as the callback and its user data are stored in two
    // steps.
    m_AvailableCallback = callback;
    m_AvailableUserData = userData;
}

void AudioSampleProvider::SetSampleFramesNeededCallback(SampleFramesCallback callback, void* userData)
{
    m_NeededCallback = callback;
    m_NeededUserData = userData;
}

void AudioSampleProvider::SetSampleFramesOverflowCallback(SampleFramesCallback callback, void* userData)
{
    m_OverflowCallback = callback;
    m_OverflowUserData = userData;
}

void AudioSampleProvider::SetDestroyedCallback(DestroyedCallback callback, void* userData)
{
    m_DestroyedCallback = callback;
    m_DestroyedUserData = userData;
}

uint32_t AudioSampleProvider::GetQueuedSampleFrameCount() const
{
    if (m_ChannelCount == 0)
        return 0;
    const uint64_t queued = m_WriteIndex.load(std::memory_order_acquire) - m_ReadIndex.load(std::memory_order_acquire);
    // The indices count samples, so 960 queued samples in 2 channels are 480 frames. Frames that
    // ClearSampleFrames marked for skipping are still included.
    return uint32_t(queued / m_ChannelCount);
}

uint32_t AudioSampleProvider::GetFreeSampleFrameCount() const
{
    if (m_ChannelCount == 0)
        return 0;
    const uint64_t queued = m_WriteIndex.load(std::memory_order_acquire) - m_ReadIndex.load(std::memory_order_acquire);
    return uint32_t((m_RingSize - queued) / m_ChannelCount);
}

void AudioSampleProvider::NotifyScript(bool overflow, uint32_t count)
{
    if (!m_ScriptObject.HasTarget())
        return;
    const AudioScriptingClasses& classes = GetAudioScriptingClasses();
    ScriptingMethodPtr method = overflow ? classes.audioSampleProviderInvokeSampleFramesOverflow
                                         : classes.audioSampleProviderInvokeSampleFramesAvailable;
    if (method == nullptr)
        return;
    // The thread must be attached before the object is resolved or invoked. A script exception
    // ends in the local variable and does not reach the producer.
    ScriptingThreadAttachScope attach(m_ScriptDomain);
    ScriptingObjectPtr object = m_ScriptObject.Resolve();
    if (object == nullptr)
        return;
    ScriptingInvocation invocation(object, method);
    invocation.AddInt(int32_t(count));
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception, false);
}

// Copies as many frames as fit without waiting, drops the rest and returns the number written. It
// expects one producing thread at a time, because the copy position is worked out before the write
// index moves.
uint32_t AudioSampleProvider::QueueSampleFrames(const float* samples, uint32_t frameCount)
{
    if (samples == nullptr || !m_Valid.load(std::memory_order_relaxed) || m_ChannelCount == 0)
        return 0;
    const size_t total = size_t(frameCount) * m_ChannelCount;
    if (total == 0)
        return 0;

    const size_t ringSize = RingSize();
    uint64_t write = m_WriteIndex.load(std::memory_order_relaxed);
    const uint64_t readBefore = m_ReadIndex.load(std::memory_order_acquire);
    const int64_t freeBefore = int64_t((ringSize + readBefore - write) / m_ChannelCount);

    size_t written = 0;
    while (written < total)
    {
        // Read again on each pass, since the consumer may free room meanwhile. A piece ends at the
        // ring's end, at the free room or at the end of the input. With a ring of 8, write 6, read
        // 2 and 6 samples to queue, the passes copy 2 and 2, then find no room; 2 samples are
        // dropped.
        const uint64_t read = m_ReadIndex.load(std::memory_order_acquire);
        const size_t position = size_t(write % ringSize);
        size_t space = ringSize - position;
        const size_t room = size_t(ringSize + read - write);
        if (room < space)
            space = room;
        if (space == 0)
            break;
        const size_t piece = space < total - written ? space : total - written;
        std::memcpy(m_Ring + position, samples + written, piece * sizeof(float));
        // The index moves after the copy, so a reader that acquires it finds the samples already
        // in place.
        write = m_WriteIndex.fetch_add(piece, std::memory_order_acq_rel) + piece;
        written += piece;
    }
    const uint32_t writtenFrames = uint32_t(written / m_ChannelCount);

    // The free-space notice: when the free count crosses the threshold, or is below a threshold
    // that has not been announced yet.
    const int32_t threshold = m_FreeSampleFrameCountLowThreshold;
    const int64_t freeAfter = freeBefore - writtenFrames;
    // With threshold 8, a fall from 10 free frames to 6 notifies. A further fall from 6 to 3 does
    // not, as 8 is already announced, but raising the threshold to 9 notifies once more.
    if (threshold >= freeAfter && (threshold < freeBefore || m_LastNotifiedThreshold < threshold))
    {
        m_LastNotifiedThreshold = threshold;
        // Counts what remains after pending skips, less 64 frames while m_Faded is unset: 480
        // queued with 100 to skip reports 316. A negative result becomes 0.
        int64_t available = int64_t(GetQueuedSampleFrameCount()) - m_SkipCount.load(std::memory_order_acquire);
        if (!m_Faded.load(std::memory_order_relaxed))
            available -= 64;
        if (available < 0)
            available = 0;
        if (m_AvailableCallback != nullptr)
            m_AvailableCallback(m_AvailableUserData, m_ProviderId, uint32_t(available));
        if (m_EnableSampleFramesAvailableEvents)
            NotifyScript(false, uint32_t(available));
    }

    if (written < total)
    {
        const uint32_t dropped = uint32_t((total - written) / m_ChannelCount);
        if (m_OverflowCallback != nullptr)
            m_OverflowCallback(m_OverflowUserData, m_ProviderId, dropped);
        // Unlike the free-space notice, this one does not depend on
        // m_EnableSampleFramesAvailableEvents.
        NotifyScript(true, dropped);
        TEVRA_LOG_WARNING("AudioSampleProvider buffer overflow. %u sample frames discarded.", dropped);
    }
    return writtenFrames;
}

void AudioSampleProvider::ClearSampleFrames()
{
    if (m_ChannelCount == 0)
        return;
    // Discards frames by marking them for skipping, and leaves the read index alone.
    int32_t expected = m_SkipCount.load(std::memory_order_acquire);
    for (;;)
    {
        const uint64_t queued =
            m_WriteIndex.load(std::memory_order_acquire) - m_ReadIndex.load(std::memory_order_acquire);
        const int32_t frames = int32_t(queued / m_ChannelCount);
        // Replaces the skip count instead of adding to it, because the queued total already
        // includes frames waiting to be skipped: 300 queued with 100 pending gives 300, not 400.
        // If the count changed meanwhile, the exchange fails, reloads expected, and the total is
        // taken again.
        if (m_SkipCount.compare_exchange_weak(expected, frames, std::memory_order_acq_rel))
            break;
    }
}
