#pragma once
// What a player plays: an asset's movie, decoded on demand. Video reaches its outputs as pixel
// buffers for an item time; audio reaches the taps of its audio mix. The item is ready to play
// once its movie opened with a decodable track, or failed with the reason.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>
#include "Platform/AVFoundation/AVAsset.h"
#include "Platform/AVFoundation/CMTime.h"
#include "Platform/AVFoundation/CVPixelBuffer.h"
#include "Platform/AVFoundation/MTAudioProcessingTap.h"
#include "Platform/AVFoundation/MovieDemuxer.h"

enum AVPlayerItemStatus
{
    AVPlayerItemStatusUnknown = 0,
    AVPlayerItemStatusReadyToPlay = 1,
    AVPlayerItemStatusFailed = 2,
};

extern const char AVAudioTimePitchAlgorithmTimeDomain[];
extern const char AVAudioTimePitchAlgorithmVarispeed[];

class AVPlayerItem;

struct AVPlayerItemTrack
{
    const AVAssetTrack* assetTrack = nullptr;
    bool enabled = true;
};

// One track's settings in an audio mix: its tap, and its volume from time zero.
struct AVMutableAudioMixInputParameters
{
    int32_t trackID = 0;
    MTAudioProcessingTap* audioTapProcessor = nullptr; // a reference of its own
    float volume = 1.0f;
    bool hasVolume = false;

    AVMutableAudioMixInputParameters() = default;
    AVMutableAudioMixInputParameters(const AVMutableAudioMixInputParameters& other);
    AVMutableAudioMixInputParameters& operator=(const AVMutableAudioMixInputParameters& other);
    ~AVMutableAudioMixInputParameters();
    void setAudioTapProcessor(MTAudioProcessingTap* tap);
    void setVolumeAtTime(float v, CMTime) { volume = v; hasVolume = true; }
};

struct AVMutableAudioMix
{
    std::vector<AVMutableAudioMixInputParameters> inputParameters;
};

class AVPlayerItemVideoOutput
{
public:
    // The pixel-buffer attributes are kept as given; the pictures are always 32-bit BGRA.
    explicit AVPlayerItemVideoOutput(uint32_t pixelFormat) : m_PixelFormat(pixelFormat) {}
    // True when the picture for the item time differs from the one copied last.
    bool hasNewPixelBufferForItemTime(CMTime itemTime);
    // The picture shown at the item time (a reference for the caller), or null.
    CVPixelBuffer* copyPixelBufferForItemTime(CMTime itemTime, CMTime* itemTimeForDisplay);
    uint32_t GetPixelFormat() const { return m_PixelFormat; }

private:
    friend class AVPlayerItem;
    AVPlayerItem* m_Item = nullptr;
    uint64_t m_LastSerial = 0;
    uint32_t m_PixelFormat;
};

class AVPlayerItem : public std::enable_shared_from_this<AVPlayerItem>
{
public:
    // The item opens the asset's movie at once; status tells whether it can play.
    static std::shared_ptr<AVPlayerItem> playerItemWithAsset(const std::shared_ptr<AVURLAsset>& asset);
    ~AVPlayerItem();

    const std::shared_ptr<AVURLAsset>& asset() const { return m_Asset; }
    AVPlayerItemStatus status() const { return m_Status; }
    const std::string& error() const { return m_Error; }
    // The observer is called at once with the current status and again at each change.
    void setStatusObserver(std::function<void()> observer);
    std::vector<AVPlayerItemTrack>& tracks() { return m_Tracks; }
    CMTime duration() const;
    CMTime currentTime() const { return CMTimeMakeWithSeconds(m_Time, 1000000000); }
    bool canStepForward() const { return m_Status == AVPlayerItemStatusReadyToPlay && m_Movie.HasVideo(); }
    void setAudioTimePitchAlgorithm(const char* algorithm) { m_PitchAlgorithm = algorithm; }
    const char* audioTimePitchAlgorithm() const { return m_PitchAlgorithm; }

    void addOutput(AVPlayerItemVideoOutput* output);
    void removeOutput(AVPlayerItemVideoOutput* output);
    const std::vector<AVPlayerItemVideoOutput*>& outputs() const { return m_Outputs; }
    void setAudioMix(const AVMutableAudioMix* mix);
    const AVMutableAudioMix& audioMix() const { return m_AudioMix; }

    // Notifications: the end was reached, playing failed before it (with the reason), playback
    // stalled.
    std::function<void()> didPlayToEndTime;
    std::function<void(const std::string& error)> failedToPlayToEndTime;
    std::function<void()> playbackStalled;

    // The player's side.
    void SetTime(double seconds) { m_Time = seconds; }
    double GetTime() const { return m_Time; }
    double GetDurationSeconds() const;
    // Goes to the time: the pictures restart from the key frame before it; the taps' audio from it.
    bool Seek(double seconds);
    // Feeds the taps of the enabled audio tracks up to the item time; false (with the reason)
    // when the audio cannot be decoded.
    bool FeedAudio(double seconds, std::string& error);
    // The picture shown at the time; false (with the reason) when decoding failed.
    bool DecodeVideoTo(double seconds, std::string& error);
    uint64_t GetPictureSerial() const { return m_Serial; }
    CVPixelBuffer* CopyCurrentPicture(double* pictureSeconds);
    double GetVideoFrameDuration() const;

private:
    explicit AVPlayerItem(std::shared_ptr<AVURLAsset> asset) : m_Asset(std::move(asset)) {}
    void Open();
    void SetStatus(AVPlayerItemStatus status, const std::string& error);

    std::shared_ptr<AVURLAsset> m_Asset;
    AVPlayerItemStatus m_Status = AVPlayerItemStatusUnknown;
    std::string m_Error;
    std::function<void()> m_StatusObserver;
    std::vector<AVPlayerItemTrack> m_Tracks;
    std::vector<AVPlayerItemVideoOutput*> m_Outputs;
    AVMutableAudioMix m_AudioMix;
    const char* m_PitchAlgorithm = nullptr;
    double m_Time = 0.0;

    MovieDemuxer m_Movie;        // pictures
    MovieDemuxer m_Sound;        // audio tracks
    MovieVideoFrame m_Current;
    MovieVideoFrame m_Next;
    bool m_HaveCurrent = false;
    bool m_HaveNext = false;
    bool m_VideoEnded = false;
    uint64_t m_Serial = 0;
    struct AudioFeed
    {
        uint64_t samplesFed = 0;     // sample frames handed to the tap since the last seek
        double startSeconds = 0.0;   // item time of the first of them
        bool ended = false;
        std::vector<float> pending;  // interleaved, decoded and not yet handed over
    };
    std::vector<AudioFeed> m_AudioFeeds;
    std::vector<float> m_Planar;
};
