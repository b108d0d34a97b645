#pragma once
// Wraps the media layer's player for one movie URL: loads the asset in the background, reports
// readiness, the end and errors to its delegate, and plays either to a view or to a texture. For
// a texture an asset reader decodes the video track in step with the player's clock and each
// new picture becomes the engine texture of CMVideoSampling. The movie's audio tracks are heard
// through the engine's mixer: a tap on each track feeds its samples, as the player's clock
// reaches them, to a sample provider played by a channel of its own, until the player is
// unloaded. Main thread only; the asset's background completion is moved to the main thread
// (Update).
//
//   VideoPlayer player;
//   player.delegate = &me;                  // onPlayerReady, onPlayerDidFinishPlayingVideo, onPlayerError
//   player.loadVideo(AVFileURLWithPath(path));
//   each frame: player.Update(); then, once ready and playing to a texture, player.curFrameTexture()
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>
#include "Classes/UI/CMVideoSampling.h"
#include "Platform/AVFoundation/CMTime.h"

class AVAssetReader;
class AVAssetReaderTrackOutput;
class AVPlayer;
class AVPlayerItem;
class AVURLAsset;
class CMSampleBuffer;
class MediaComponent;
class Texture2D;
struct PlayerPriv;

class VideoPlayerDelegate
{
public:
    virtual ~VideoPlayerDelegate() = default;
    virtual void onPlayerReady() = 0;
    virtual void onPlayerDidFinishPlayingVideo() = 0;
    // error: the platform's description, or null when the report is a text of the player's own.
    virtual void onPlayerError(const std::string* error) = 0;
};

// The view a player draws into (the shell's full-screen playback draws it through the device).
class VideoPlayerView
{
public:
    AVPlayer* player() const { return m_Player.get(); }
    void setPlayer(std::shared_ptr<AVPlayer> player) { m_Player = std::move(player); }
    ~VideoPlayerView() { m_Player.reset(); }

private:
    std::shared_ptr<AVPlayer> m_Player;
};

class VideoPlayer
{
public:
    VideoPlayer();
    ~VideoPlayer();
    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;

    VideoPlayerDelegate* delegate = nullptr;

    bool loadVideo(const std::string& url);
    bool playToView(VideoPlayerView* view);
    bool playToTexture();
    bool playVideoPlayer();
    bool isPlaying() const;
    void pause();
    void resume();
    void rewind();
    void seekTo(float seconds);
    void seekToTimestamp(CMTime time);
    // The texture of the picture for the player's current time; null when texture playback is
    // not set up or the pictures ran out.
    Texture2D* curFrameTexture();
    bool setAudioVolume(float volume);
    void unloadPlayer();

    bool readyToPlay() const { return m_PlayerReady; }
    double videoWidth() const { return m_VideoWidth; }
    double videoHeight() const { return m_VideoHeight; }
    CMTime duration() const { return m_Duration; }
    double durationSeconds() const;
    const std::shared_ptr<AVPlayer>& player() const { return m_Player; }

    static bool CanPlayToTexture(const std::string& url);
    static bool CheckScalingModeAspectFill(double videoWidth, double videoHeight, double screenWidth, double screenHeight);

    // The main thread's turn: the asset's completion, and the player's (its end).
    void Update();
    // The route-change flag of the process (an audio device went away): set by the platform's
    // route-change notification while a player is loaded, spent by the frame request that
    // restarts a stopped player.
    static void SetAudioRouteChanged(bool changed);
    static bool AudioRouteChanged();

private:
    void prepareAsset(const std::vector<std::string>& keys);
    bool prepareReader();
    void reportError(const char* category, const std::string* error, const char* text);
    void itemStatusChanged();
    void currentItemChanged();
    void releaseTextureState();
    // Taps on the item's audio tracks into a table of track outputs that play through the mixer
    // (once per item); released with the item.
    void prepareAudioOutputs();
    void releaseAudioOutputs();

    std::shared_ptr<AVURLAsset> m_Asset;
    std::shared_ptr<AVPlayerItem> m_PlayerItem;
    std::shared_ptr<AVPlayer> m_Player;
    std::unique_ptr<AVAssetReader> m_Reader;
    std::unique_ptr<AVAssetReaderTrackOutput> m_VideoOut;
    CMSampleBuffer* m_SampleBuffer = nullptr;
    CMVideoSampling m_VideoSampling;
    bool m_SamplingReady = false;
    std::unique_ptr<MediaComponent> m_AudioOutputs;
    // The taps' owner record (kept for the player's life; its table goes with the item).
    std::unique_ptr<PlayerPriv> m_AudioOwner;
    CMTime m_Duration = kCMTimeZero;
    CMTime m_CurTime = kCMTimeZero;
    CMTime m_CurFrameTimestamp = kCMTimeZero;
    CMTime m_LastFrameTimestamp = kCMTimeZero;
    double m_VideoWidth = 0.0;
    double m_VideoHeight = 0.0;
    bool m_PlayerReady = false;
    bool m_AssetReady = false;
    bool m_ItemReady = false;
    uint64_t m_RouteObserver = 0;
    std::mutex m_MainQueueMutex;
    std::vector<std::function<void()>> m_MainQueue;
};
