#pragma once
// Audio processing taps: a tap sits on an audio track of a player item and receives its decoded
// samples (non-interleaved floats, one buffer per channel) before the player would play them.
// The item calls prepare once with the format, then process for each block, and finalize when
// the last reference goes.
#include <cstdint>
#include "Platform/AVFoundation/CMTime.h"
#include "Platform/Foundation/NSObject.h"

typedef int32_t OSStatus;
typedef int64_t CMItemCount;
typedef uint32_t MTAudioProcessingTapFlags;

constexpr uint32_t kMTAudioProcessingTapCreationFlag_PostEffects = 2;
constexpr uint32_t kMTAudioProcessingTapCallbacksVersion_0 = 0;
constexpr OSStatus kMTAudioProcessingTapError_InvalidArgument = -12780;

struct AudioStreamBasicDescription
{
    double mSampleRate = 0.0;
    uint32_t mFormatID = 0;
    uint32_t mFormatFlags = 0;
    uint32_t mBytesPerPacket = 0;
    uint32_t mFramesPerPacket = 0;
    uint32_t mBytesPerFrame = 0;
    uint32_t mChannelsPerFrame = 0;
    uint32_t mBitsPerChannel = 0;
};

struct AudioBuffer
{
    uint32_t mNumberChannels = 0;
    uint32_t mDataByteSize = 0;
    void* mData = nullptr;
};

struct AudioBufferList
{
    static constexpr uint32_t kMaxBuffers = 8;
    uint32_t mNumberBuffers = 0;
    AudioBuffer mBuffers[kMaxBuffers];
};

class MTAudioProcessingTap;
typedef MTAudioProcessingTap* MTAudioProcessingTapRef;

struct MTAudioProcessingTapCallbacks
{
    int version = 0;
    void* clientInfo = nullptr;
    void (*init)(MTAudioProcessingTapRef tap, void* clientInfo, void** tapStorageOut) = nullptr;
    void (*finalize)(MTAudioProcessingTapRef tap) = nullptr;
    void (*prepare)(MTAudioProcessingTapRef tap, CMItemCount maxFrames, const AudioStreamBasicDescription* processingFormat) = nullptr;
    void (*unprepare)(MTAudioProcessingTapRef tap) = nullptr;
    void (*process)(MTAudioProcessingTapRef tap, CMItemCount numberFrames, MTAudioProcessingTapFlags flags, AudioBufferList* bufferListInOut,
                    CMItemCount* numberFramesOut, MTAudioProcessingTapFlags* flagsOut) = nullptr;
};

class MTAudioProcessingTap : public NSObject
{
public:
    explicit MTAudioProcessingTap(const MTAudioProcessingTapCallbacks& callbacks);
    void* GetStorage() const { return m_Storage; }
    const MTAudioProcessingTapCallbacks& GetCallbacks() const { return m_Callbacks; }

    // The item's side. Prepare once; then Process hands one block of non-interleaved samples,
    // which the tap's process callback fetches with MTAudioProcessingTapGetSourceAudio.
    void Prepare(CMItemCount maxFrames, const AudioStreamBasicDescription& format);
    bool IsPrepared() const { return m_Prepared; }
    void Process(float* const* channels, uint32_t channelCount, CMItemCount frames, CMTimeRange range);
    OSStatus GetSourceAudio(CMItemCount frames, AudioBufferList* list, MTAudioProcessingTapFlags* flagsOut, CMTimeRange* rangeOut,
                            CMItemCount* framesOut);
    // The bytes each buffer carried back after the last process call (0: the tap silenced it).
    uint32_t GetLastOutputBytes(uint32_t buffer) const { return buffer < AudioBufferList::kMaxBuffers ? m_LastOutput[buffer] : 0; }

protected:
    ~MTAudioProcessingTap() override;

private:
    MTAudioProcessingTapCallbacks m_Callbacks;
    void* m_Storage = nullptr;
    bool m_Prepared = false;
    float* const* m_Source = nullptr;
    uint32_t m_SourceChannels = 0;
    CMItemCount m_SourceFrames = 0;
    CMTimeRange m_SourceRange;
    AudioBufferList m_List;
    uint32_t m_LastOutput[AudioBufferList::kMaxBuffers] = {};
};

OSStatus MTAudioProcessingTapCreate(void* allocator, const MTAudioProcessingTapCallbacks* callbacks, uint32_t flags, MTAudioProcessingTapRef* tapOut);
void* MTAudioProcessingTapGetStorage(MTAudioProcessingTapRef tap);
OSStatus MTAudioProcessingTapGetSourceAudio(MTAudioProcessingTapRef tap, CMItemCount numberFrames, AudioBufferList* bufferListInOut,
                                            MTAudioProcessingTapFlags* flagsOut, CMTimeRange* timeRangeOut, CMItemCount* numberFramesOut);
