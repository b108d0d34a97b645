// The draining side of the provider: copies what is queued into the mixer's block, discards what
// the producer cleared, and smooths every start, stop and cut with a 64-frame fade.
#include <cstring>
#include "Modules/Audio/Public/AudioSampleProvider.h"
#include "Modules/Audio/Public/SampleFades.h"

// Runs the callback on the consuming thread at the end of each ReadSamples, so a slow callback
// delays the mixer; a full ring makes no call.
void AudioSampleProvider::NotifyFramesNeeded()
{
    if (m_NeededCallback == nullptr)
        return;
    const uint32_t freeFrames = GetFreeSampleFrameCount();
    if (freeFrames > 0)
        m_NeededCallback(m_NeededUserData, m_ProviderId, freeFrames);
}

// Both indices count samples and are reduced modulo the ring size only to find a position, so
// their difference is the queued amount. With a ring of 8, read index 6 and write index 11, a
// request for 4 copies 2 samples from position 6 and then 2 from position 0, leaving 1 queued.
size_t AudioSampleProvider::ReadSamples(float* destination, size_t maxSamples)
{
    const size_t ringSize = RingSize();
    size_t copied = 0;
    while (copied < maxSamples)
    {
        const uint64_t read = m_ReadIndex.load(std::memory_order_relaxed);
        const uint64_t queued = m_WriteIndex.load(std::memory_order_acquire) - read;
        const size_t position = size_t(read % ringSize);
        size_t run = ringSize - position;
        if (queued < run)
            run = size_t(queued);
        if (maxSamples - copied < run)
            run = maxSamples - copied;
        if (run == 0)
            break;
        std::memcpy(destination + copied, m_Ring + position, run * sizeof(float));
        // The index moves only after the copy, since moving it hands the slots back to the
        // producer.
        m_ReadIndex.fetch_add(run, std::memory_order_acq_rel);
        copied += run;
    }
    NotifyFramesNeeded();
    return copied;
}

uint32_t AudioSampleProvider::ConsumeSampleFrames(float* block, size_t samples)
{
    const size_t channels = m_ChannelCount;
    if (channels == 0 || block == nullptr)
        return 0;
    // Only whole frames are handled: 1025 samples on 2 channels become 512 frames, and the last
    // float is left untouched.
    const size_t frames = samples / channels;
    if (frames == 0)
        return 0;
    const bool padding = m_SilencePadding.load(std::memory_order_relaxed);
    const size_t blockSamples = frames * channels;

    if (GetQueuedSampleFrameCount() == 0)
    {
        if (m_NeededCallback != nullptr)
            m_NeededCallback(m_NeededUserData, m_ProviderId, GetFreeSampleFrameCount());
        // The callback may have queued frames on the spot, so the ring is checked again before
        // giving up.
        if (GetQueuedSampleFrameCount() == 0)
        {
            if (!padding)
                return 0;
            std::memset(block, 0, blockSamples * sizeof(float));
            return uint32_t(frames);
        }
    }

    SampleFadeState fade{m_ChannelCount, m_Faded.load(std::memory_order_relaxed)};
    const bool consumeEnabled = m_ConsumeEnabled.load(std::memory_order_relaxed);
    size_t viewStart = 0;
    size_t viewEnd = blockSamples;

    const int32_t skip = m_SkipCount.load(std::memory_order_acquire);
    if (skip > 0)
    {
        // The cleared frames: the first of them fade out (unless the output is silent already),
        // the rest are dropped unheard.
        size_t faded = 0;
        if (!fade.fadedOut)
        {
            // Say 1000 stereo frames were cleared while sound is audible and the block holds 512:
            // 64 frames are read and faded out, viewStart becomes 128, and the other 936 frames
            // are discarded below.
            size_t fadeFrames = size_t(skip) < kSampleFadeFrames ? size_t(skip) : kSampleFadeFrames;
            if (fadeFrames > frames)
                fadeFrames = frames;
            faded = ReadSamples(block, fadeFrames * channels) / channels;
            FadeOutTail(fade, block, faded * channels, block);
            fade.fadedOut = true;
            viewStart = faded * channels;
        }
        const size_t ringSize = RingSize();
        size_t toDiscard = (size_t(skip) - faded) * channels;
        size_t discarded = 0;
        while (discarded < toDiscard)
        {
            const uint64_t read = m_ReadIndex.load(std::memory_order_relaxed);
            const uint64_t queued = m_WriteIndex.load(std::memory_order_acquire) - read;
            size_t run = ringSize - size_t(read % ringSize);
            if (queued < run)
                run = size_t(queued);
            if (toDiscard - discarded < run)
                run = toDiscard - discarded;
            if (run == 0)
                break;
            m_ReadIndex.fetch_add(run, std::memory_order_acq_rel);
            discarded += run;
        }
        // Subtracting what was handled, rather than storing zero, keeps a count added meanwhile
        // and leaves any rest for the next call.
        m_SkipCount.fetch_sub(int32_t(faded + discarded / channels), std::memory_order_acq_rel);
    }
    else if (consumeEnabled && fade.fadedOut)
    {
        // After silence the data starts with up to 64 frames of quiet before it fades in.
        size_t quietFrames = frames < kSampleFadeFrames ? frames : kSampleFadeFrames;
        std::memset(block, 0, quietFrames * channels * sizeof(float));
        viewStart = quietFrames * channels;
    }

    float* view = block + viewStart;
    const size_t viewLength = viewEnd - viewStart;
    size_t read = 0;
    bool dry = true;
    if (consumeEnabled)
    {
        read = ReadSamples(view, viewLength);
        dry = GetQueuedSampleFrameCount() == 0;
    }
    if (read > 0 && fade.fadedOut)
        FadeInHead(fade, view, read);
    // A full view also gets the fade when the ring has just run empty, because the next call may
    // find nothing and could no longer soften the cut.
    if (read < viewLength || dry)
    {
        // With 600 stereo samples read, the tail is 64 frames and starts at sample 472; a shorter
        // read fades over its whole length.
        const size_t tailFrames = read / channels < kSampleFadeFrames ? read / channels : kSampleFadeFrames;
        FadeOutTail(fade, view, read, view + read - tailFrames * channels);
        if (read < viewLength)
        {
            if (padding)
                std::memset(view + read, 0, (viewLength - read) * sizeof(float));
            else
                viewEnd = viewStart + read;
        }
    }
    m_Faded.store(fade.fadedOut, std::memory_order_relaxed);
    // Frames written ahead of the view count too: with viewStart 128 and 600 stereo samples read,
    // the answer is 364 frames without padding and the full block with it.
    return uint32_t(viewEnd / channels);
}
