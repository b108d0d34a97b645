#pragma once
// Plays one movie full-screen over the game: the engine is paused while it plays, the player's
// view shows the movie's pictures (drawn through the graphics device and presented at each
// frame-pump tick in place of the engine's frame), and the view is taken down and the engine
// resumed when the movie ends, fails, is dismissed or is cancelled by a touch. At most one
// playback is current. Main thread only.
//
//   AVKitVideoPlayback::initAndPlay(url, black, false, kVideoGravityResizeAspect, true);
//   each tick while IsFullScreenMoviePlaying(): AVKitVideoPlayback::Current()->Draw();
//   then AVKitVideoPlayback::ReleaseFinished();      // a finished playback goes
#include <memory>
#include <mutex>
#include <string>
#include "Classes/UI/VideoPlayer.h"
#include "Runtime/Math/Color.h"

extern const char kVideoGravityResizeAspect[];     // "AVLayerVideoGravityResizeAspect"
extern const char kVideoGravityResizeAspectFill[]; // "AVLayerVideoGravityResizeAspectFill"
extern const char kVideoGravityResize[];           // "AVLayerVideoGravityResize"

class Material;

class AVKitVideoPlayback : public VideoPlayerDelegate
{
public:
    // Pauses the engine and starts the movie on the main run loop's next turn.
    static AVKitVideoPlayback* initAndPlay(const std::string& url, const ColorRGBAf& bgColor, bool showControls, const char* videoGravity,
                                           bool cancelOnTouch);
    static bool IsFullScreenMoviePlaying();
    static void TryResumeFullScreenMovie();
    static AVKitVideoPlayback* Current();
    // Ends the current playback, if any (the process's teardown), and frees the finished ones.
    static void FinishCurrent();
    // Frees the playbacks that have finished (they stay until a call of theirs has returned).
    static void ReleaseFinished();

    ~AVKitVideoPlayback() override;

    void finish();
    // A touch on the player's view: ends the playback when cancelOnTouch is set; true when the
    // touch was taken (it never reaches the engine while the movie plays).
    bool handleTouchBegan();
    // The platform's own control dismissed the player.
    void dismissedByPlatform();
    void onPlayerTryResume();
    // One tick: the player's turn, then the current picture drawn full-screen and presented.
    void Draw();

    void onPlayerReady() override;
    void onPlayerDidFinishPlayingVideo() override;
    void onPlayerError(const std::string* error) override;

    const char* videoGravity() const { return m_VideoGravity; }
    bool isPresented() const { return m_Presented; }
    VideoPlayer* videoPlayer() const { return m_VideoPlayer.get(); }
    int GetFramesDrawn() const { return m_FramesDrawn; }

private:
    AVKitVideoPlayback(const ColorRGBAf& bgColor, bool showControls, const char* videoGravity, bool cancelOnTouch);
    static void StartTimer(void* userData);
    void actuallyStartTheMovie();

    std::unique_ptr<VideoPlayer> m_VideoPlayer;
    std::unique_ptr<VideoPlayer> m_RetiredPlayer;
    std::unique_ptr<VideoPlayerView> m_View;
    ColorRGBAf m_BgColor;
    const char* m_VideoGravity;
    bool m_ShowControls;
    bool m_CancelOnTouch;
    bool m_Presented = false;
    std::string m_URL;
    std::recursive_mutex m_Lock;
    Material* m_Material = nullptr;
    int m_FramesDrawn = 0;
};
