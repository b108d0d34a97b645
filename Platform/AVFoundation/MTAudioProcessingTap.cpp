/*
 * Wraps a set of client callbacks around blocks of decoded audio. Process publishes one block,
 * calls the client, and withdraws the block again; in between, the client may call back into
 * GetSourceAudio for the samples. No samples are copied on the way: the buffer lists point into
 * the caller's memory, so what the client writes there lands in the caller's block.
 */
#include "Platform/AVFoundation/MTAudioProcessingTap.h"

#include <algorithm>

MTAudioProcessingTap::MTAudioProcessingTap(const MTAudioProcessingTapCallbacks& callbacks) : m_Callbacks(callbacks)
{
    // The client may store a pointer of its own through the last argument; GetStorage returns it
    // from then on.
    if (m_Callbacks.init != nullptr)
        m_Callbacks.init(this, m_Callbacks.clientInfo, &m_Storage);
}

MTAudioProcessingTap::~MTAudioProcessingTap()
{
    // Unprepare is called only for a tap that was prepared, and before finalize, which comes last.
    if (m_Prepared && m_Callbacks.unprepare != nullptr)
        m_Callbacks.unprepare(this);
    if (m_Callbacks.finalize != nullptr)
        m_Callbacks.finalize(this);
}

void MTAudioProcessingTap::Prepare(CMItemCount maxFrames, const AudioStreamBasicDescription& format)
{
    if (m_Prepared)
        return;
    // Later calls do nothing, so the tap keeps the first format and block size it was given.
    m_Prepared = true;
    if (m_Callbacks.prepare != nullptr)
        m_Callbacks.prepare(this, maxFrames, &format);
}

void MTAudioProcessingTap::Process(float* const* channels, uint32_t channelCount, CMItemCount frames, CMTimeRange range)
{
    m_Source = channels;
    // Channels beyond the eight a list can hold are not passed to the client.
    m_SourceChannels = std::min(channelCount, AudioBufferList::kMaxBuffers);
    m_SourceFrames = frames;
    m_SourceRange = range;
    m_List = AudioBufferList();
    m_List.mNumberBuffers = m_SourceChannels;
    for (uint32_t c = 0; c < m_SourceChannels; ++c)
    {
        m_List.mBuffers[c].mNumberChannels = 1;
        m_List.mBuffers[c].mDataByteSize = static_cast<uint32_t>(frames * sizeof(float));
        m_List.mBuffers[c].mData = channels[c];
    }
    if (m_Callbacks.process != nullptr)
    {
        CMItemCount framesOut = 0;
        MTAudioProcessingTapFlags flagsOut = 0;
        m_Callbacks.process(this, frames, 0, &m_List, &framesOut, &flagsOut);
    }
    // Reads the sizes as the client left them. For 512 frames a buffer starts at 2048 bytes and
    // keeps that unless the callback changes it; buffers outside the list count as 0.
    for (uint32_t c = 0; c < AudioBufferList::kMaxBuffers; ++c)
        m_LastOutput[c] = c < m_List.mNumberBuffers ? m_List.mBuffers[c].mDataByteSize : 0;
    // From here on GetSourceAudio returns an error, since the sample pointers are good only during
    // the callback.
    m_Source = nullptr;
}

OSStatus MTAudioProcessingTap::GetSourceAudio(CMItemCount frames, AudioBufferList* list, MTAudioProcessingTapFlags* flagsOut, CMTimeRange* rangeOut,
                                              CMItemCount* framesOut)
{
    if (list == nullptr || m_Source == nullptr)
        return kMTAudioProcessingTapError_InvalidArgument;
    // A request for more than the block holds is cut to its length: 1024 frames asked of a
    // 512-frame block give 512. The reported time range still covers the whole block.
    const CMItemCount count = std::min(frames, m_SourceFrames);
    // The list the tap was handed already points at the source samples; another list gets them
    // described the same way.
    if (list != &m_List)
        *list = m_List;
    for (uint32_t c = 0; c < list->mNumberBuffers; ++c)
        list->mBuffers[c].mDataByteSize = static_cast<uint32_t>(count * sizeof(float));
    if (flagsOut != nullptr)
        *flagsOut = 0;
    if (rangeOut != nullptr)
        *rangeOut = m_SourceRange;
    if (framesOut != nullptr)
        *framesOut = count;
    return 0;
}

// The callbacks are copied, so the caller's struct need not outlive this call. The init callback
// runs before the new tap is stored in tapOut and must use the tap passed to it. On an error
// tapOut is left untouched.
OSStatus MTAudioProcessingTapCreate(void*, const MTAudioProcessingTapCallbacks* callbacks, uint32_t, MTAudioProcessingTapRef* tapOut)
{
    if (callbacks == nullptr || tapOut == nullptr || callbacks->version != static_cast<int>(kMTAudioProcessingTapCallbacksVersion_0))
        return kMTAudioProcessingTapError_InvalidArgument;
    *tapOut = new MTAudioProcessingTap(*callbacks);
    return 0;
}

void* MTAudioProcessingTapGetStorage(MTAudioProcessingTapRef tap)
{
    return tap != nullptr ? tap->GetStorage() : nullptr;
}

OSStatus MTAudioProcessingTapGetSourceAudio(MTAudioProcessingTapRef tap, CMItemCount numberFrames, AudioBufferList* bufferListInOut,
                                            MTAudioProcessingTapFlags* flagsOut, CMTimeRange* timeRangeOut, CMItemCount* numberFramesOut)
{
    if (tap == nullptr)
        return kMTAudioProcessingTapError_InvalidArgument;
    return tap->GetSourceAudio(numberFrames, bufferListInOut, flagsOut, timeRangeOut, numberFramesOut);
}
