#pragma once
// Plays one clip through the media layer: a local file, a slice of a file (served to the layer
// through the "tevravideo" scheme and this loader as the resource-loader delegate) or a URL. It
// prepares a player with an item, hands decoded pictures out as pixel buffers for a media time,
// captures audio tracks through processing taps into the tracks' sample providers, and reports
// readiness, the end, seek completion and errors through plain callbacks.
//
// The media layer calls the loader on its own threads (asset loading, the resource loader);
// those calls touch no engine object but post blocks to an update queue that the owner flushes
// on its thread (UpdateQueueFlush), which also gives the player its turn.
//
//   PlayerPriv priv;                                       // owned by the playback
//   AVFoundationMediaLoader loader(&priv, false);
//   priv.loader = &loader; priv.playback = &outputs;        // outputs: the track audio table
//   loader.SetReadyCallback(OnReady, this);
//   loader.OpenWithFile(path, 0, 0);
//   each frame: loader.UpdateQueueFlush(); CVPixelBuffer* b = loader.copyPixelBufferForItemTime(t);
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "Modules/Video/Public/Base/VideoDataProvider.h"
#include "Platform/AVFoundation/AVAssetResourceLoader.h"
#include "Platform/AVFoundation/CMTime.h"
#include "Platform/AVFoundation/CVPixelBuffer.h"
#include "Platform/AVFoundation/MTAudioProcessingTap.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/Threads/ReadWriteSpinLock.h"
#include "Runtime/Threads/SimpleLock.h"

class AVFoundationMediaLoader;
class AVPlayer;
class AVPlayerItem;
class AVPlayerItemVideoOutput;
class AVURLAsset;
class AudioSampleProvider;
class MediaComponent;

// The owner's record: the loader reads the first two members.
struct PlayerPriv
{
    AVFoundationMediaLoader* loader = nullptr;
    MediaComponent* playback = nullptr; // the per-track audio output table
    bool flag = false;
    // Called when the taps became ready after play was asked for before them.
    void (*playRequestedReady)(void* target) = nullptr;
    void* playRequestedTarget = nullptr;
};

struct DirectAudioInfo
{
    float volume = 1.0f;
    uint32_t mute = 0;
};

// The tap's own record.
struct VideoAudioTapStorage
{
    PlayerPriv* owner = nullptr;
    std::vector<float> buffer;
    uint16_t trackIndex = 0;
    bool stopped = false;
    AudioSampleProvider* provider = nullptr; // a counted reference, null until prepared
};

extern const char kVideoURLScheme[];        // "tevravideo"
extern const char kVideoContentType[];      // "public.mpeg-4"

class AVFoundationMediaLoader : public AVAssetResourceLoaderDelegate
{
public:
    typedef void (*ErrorCallback)(void* target, const core::string& message);
    typedef void (*Callback)(void* target);
    typedef std::function<void()> Block;

    AVFoundationMediaLoader(PlayerPriv* priv, bool hasSplitAlpha);
    ~AVFoundationMediaLoader() override;
    AVFoundationMediaLoader(const AVFoundationMediaLoader&) = delete;
    AVFoundationMediaLoader& operator=(const AVFoundationMediaLoader&) = delete;

    void SetErrorCallback(ErrorCallback callback, void* target);
    void SetReadyCallback(Callback callback, void* target);
    void SetReachedEndCallback(Callback callback, void* target);
    void StopOutput();
    void UpdateQueueAdd(Block block);
    // Runs the posted blocks on the caller's thread, after the player's turn.
    void UpdateQueueFlush();

    bool OpenWithFile(const core::string& path, uint64_t offset, uint64_t size);
    bool OpenWithURL(const core::string& url);
    bool Open(const std::string& url);
    void Close();
    static bool schemeSupported(const std::string& scheme);

    void Play();
    void Pause();
    void Stop();
    void SeekTo(CMTime time);
    void SeekTo(CMTime time, bool doCallbacks, Callback completion, void* target, CMTime toleranceBefore, CMTime toleranceAfter);
    bool CanStep() const;
    void StepForward();
    void SetPlaybackRate(float rate);
    float GetPlaybackRate() const { return m_PlaybackRate; }
    void SetLoop(bool loop);
    bool GetLoop() const { return m_Looping; }
    void SetEffectivePlayerRate(float rate);

    bool IsReady() const;
    bool IsPlaying() const { return m_PlayState != 2; }
    bool IsTerminated() const { return m_PlayerPriv == nullptr; }
    int32_t GetStatus() const { return m_Status; }
    void SetStatus(int32_t status) { m_Status = status; }
    double GetFrameRate() const { return m_FrameRate; }
    double GetDuration() const { return m_Duration; }
    int32_t GetTimeScale() const;
    uint32_t GetWidth() const;
    uint32_t GetHeight() const;
    int32_t GetPixelFormat() const;
    bool HasSplitAlpha() const { return m_HasSplitAlpha; }
    CMTime GetCurrentTime() const;
    uint64_t GetReadChunkSize() const { return m_ReadChunkSize; }
    int32_t GetPlayState() const { return m_PlayState; }

    uint16_t GetAudioTrackCount() const { return static_cast<uint16_t>(m_AudioTaps.size()); }
    core::string GetAudioLanguageCode(uint16_t track) const;
    // Channels and rate of the track's format; false out of range or without one.
    bool GetAudioFormat(uint16_t track, AudioStreamBasicDescription& format) const;
    // A new reference on the tap's provider (the caller releases it), or null.
    AudioSampleProvider* GetSampleProvider(uint16_t track) const;
    bool HasEnabledAudioSource(uint16_t track) const;
    uint16_t GetAudioChannelCount(uint16_t track) const;
    uint32_t GetAudioSampleRate(uint16_t track) const;
    void SetDirectAudioVolume(float volume, uint16_t track);
    float GetDirectAudioVolume(uint16_t track) const;
    void SetDirectAudioMute(bool mute, uint16_t track);
    bool GetDirectAudioMute(uint16_t track) const;

    // A retained picture for the media time, or null.
    CVPixelBuffer* copyPixelBufferForItemTime(CMTime time);

    // The resource loader's delegate (the file slice).
    bool shouldWaitForLoadingOfRequestedResource(AVAssetResourceLoadingRequest* request) override;

    // DivideTime of media time by the multiplier.
    static CMTime DivideTime(CMTime time, int32_t multiplier);
    // The read size for a data rate per frame: the nearer power of two, from 128 KiB to 16 MiB.
    static uint64_t ReadChunkSizeFor(double perFrame);
    // The read size of a video track: its estimated data rate (as the platform gives it, in bits
    // a second) over its frame rate, taken as the bytes of a read. A read so spans about eight
    // frames' bytes, fewer calls of the loader for the same data; 128 KiB without a frame rate.
    static uint64_t ReadChunkSizeForTrack(double estimatedDataRate, double frameRate);

    // A tap on one audio track whose samples go to that track's sample provider in the owner's
    // output table (owner->playback); the caller holds the reference it answers (null when the
    // layer refuses it). Without a loader in the owner the owner feeds its item on its own thread,
    // and the tap is prepared there at once rather than through the loader's update queue.
    static MTAudioProcessingTapRef CreateTrackAudioTap(PlayerPriv* owner, uint16_t trackIndex);

    // The taps' callbacks.
    static void TapInit(MTAudioProcessingTapRef tap, void* clientInfo, void** storageOut);
    static void TapPrepare(MTAudioProcessingTapRef tap, CMItemCount maxFrames, const AudioStreamBasicDescription* format);
    static void TapProcess(MTAudioProcessingTapRef tap, CMItemCount frames, MTAudioProcessingTapFlags flags, AudioBufferList* list,
                           CMItemCount* framesOut, MTAudioProcessingTapFlags* flagsOut);
    static void TapFinalize(MTAudioProcessingTapRef tap);

private:
    void Prepare(const std::vector<std::string>& keys);
    void ReadTracks();
    void ConfigureOutput();
    bool ConfigureAudioOutput();
    void ReportError(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void CheckBothReady(bool wasReady);
    void SetTapsStopped();
    bool IsNetworkURL() const;

    std::shared_ptr<AVURLAsset> m_Asset;
    std::shared_ptr<AVPlayerItem> m_PlayerItem;
    int32_t m_CompositionRateMultiplier = 0;
    CMTime m_PendingSeekTime = kCMTimeInvalid;
    bool m_ChangingCompositionRateMultiplier = false;
    std::shared_ptr<AVPlayer> m_Player;
    std::unique_ptr<AVPlayerItemVideoOutput> m_VideoOutput;
    VideoDataFileProvider* m_DataProvider = nullptr;
    SimpleLock m_DataProviderLock;
    std::vector<MTAudioProcessingTap*> m_AudioTaps;
    std::vector<DirectAudioInfo> m_DirectAudioInfos;
    bool m_Initialized = false;
    bool m_PlayerReady = false;
    int32_t m_PendingAudioTaps = 0;
    bool m_PlayerItemReady = false;
    bool m_AssetTracksReady = false;
    uint64_t m_ReadChunkSize = 0;
    int32_t m_FailedLoadTracksAttempts = 0;
    int32_t m_PlayState = 2;
    double m_TrackWidth = 0.0;
    double m_TrackHeight = 0.0;
    int32_t m_TimeScale = 0;
    double m_Duration = 0.0;
    float m_PlaybackRate = 1.0f;
    double m_FrameRate = 0.0;
    bool m_SourceHasAlpha = false;
    bool m_HasSplitAlpha = false;
    int32_t m_Status = 0;
    double m_LastProducedPixelBufferTime = -1e300;
    bool m_HaveReportedConnectivityError = false;
    ErrorCallback m_ErrorCallback = nullptr;
    Callback m_ReadyCallback = nullptr;
    Callback m_ReachedEndCallback = nullptr;
    Callback m_SeekCompletedCallback = nullptr;
    void* m_ErrorCallbackTarget = nullptr;
    void* m_ReadyCallbackTarget = nullptr;
    void* m_ReachedEndCallbackTarget = nullptr;
    void* m_SeekCompletedCallbackTarget = nullptr;
    bool m_Looping = false;
    std::vector<Block> m_UpdateQueue;
    ReadWriteSpinLock m_UpdateQueueLock;
    PlayerPriv* m_PlayerPriv = nullptr;
    // A generation that asset completions carry, so that a completion of an asset closed since
    // does nothing.
    uint64_t m_OpenGeneration = 0;
};
