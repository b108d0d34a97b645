/*
 * Plays a video through the platform player, into a view or frame by frame into a texture, with
 * its audio tracks tapped into a mixer. loadVideo starts an asynchronous load whose completion
 * only queues work; Update must be called regularly, as it runs that work and advances the player.
 * The work builds the item and the player, and playback can start once both the item's status and
 * the player's current item have been reported. For textures, a separate asset reader supplies the
 * pictures and curFrameTexture keeps them in step with the player's clock. unloadPlayer takes
 * everything down again except the asset.
 */
#include "Classes/UI/VideoPlayer.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include "Modules/Video/Public/Base/MediaComponent.h"
#include "Modules/Video/Public/Media/AVFoundation/AVFoundationMediaLoader.h"
#include "Platform/AVFoundation/AVAsset.h"
#include "Platform/AVFoundation/AVAudioSession.h"
#include "Platform/AVFoundation/AVAssetReader.h"
#include "Platform/AVFoundation/AVPlayer.h"
#include "Platform/AVFoundation/AVPlayerItem.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSRunLoop.h"

namespace
{
// One flag for the whole process, shared by all players: the first stopped player that asks for a
// frame takes it. Atomic, so that reading and clearing it is one step.
std::atomic<bool> s_AudioRouteChanged{false};

void OnAudioRouteChange(const NSNotification&, void*)
{
    VideoPlayer::SetAudioRouteChanged(true);
}
}

void VideoPlayer::SetAudioRouteChanged(bool changed)
{
    s_AudioRouteChanged = changed;
}

bool VideoPlayer::AudioRouteChanged()
{
    return s_AudioRouteChanged;
}

VideoPlayer::VideoPlayer() : m_AudioOwner(new PlayerPriv())
{
    VideoSamplingInit(&m_VideoSampling);
}

VideoPlayer::~VideoPlayer()
{
    // Goes first, so the observers that capture this are detached while the player is still whole.
    // Work that the loading thread queues afterwards is never run.
    unloadPlayer();
    // The asset's loading thread (whose completion posts to this player) ends before the
    // player's memory goes.
    if (m_Asset)
        m_Asset->waitUntilLoaded();
    m_Asset.reset();
}

// Give either error or text: text is printed only when error is null. The delegate receives the
// error pointer, so for a text-only report it gets null. The string is valid during the call only
// where the caller holds it in a local, as the callers here do.
void VideoPlayer::reportError(const char* category, const std::string* error, const char* text)
{
    if (error != nullptr)
        printf("[%s]Error: %s\n", category, error->c_str());
    else
        printf("[%s]Error: %s\n", category, text);
    fflush(stdout);
    if (delegate != nullptr)
        delegate->onPlayerError(error);
}

bool VideoPlayer::loadVideo(const std::string& url)
{
    std::shared_ptr<AVURLAsset> asset = AVURLAsset::URLAssetWithURL(url);
    if (!asset)
        return false;
    // prepareAsset later checks the status of these same keys, so both are captured with the work.
    const std::vector<std::string> keys = {"tracks", "playable"};
    // A previous asset's load ends first: its completion then finds this asset's.
    if (m_Asset != asset && m_Asset)
        m_Asset->waitUntilLoaded();
    asset->loadValuesAsynchronouslyForKeys(keys, [this, keys] {
        // The completion may run on the loading thread, so it touches nothing but the queue, under
        // its mutex. prepareAsset itself waits for the next Update.
        std::lock_guard<std::mutex> lock(m_MainQueueMutex);
        m_MainQueue.push_back([this, keys] { prepareAsset(keys); });
    });
    m_Asset = asset;
    // On the virtual clock the load finishes within the turn that started it, as every load of
    // a virtual-clock run does, so that a run is the same on any machine.
    if (NSRunLoop::mainRunLoop()->usesVirtualClock())
        asset->waitUntilLoaded();
    return true;
}

void VideoPlayer::Update()
{
    std::vector<std::function<void()>> taken;
    {
        // Swapping keeps the lock short and leaves it free while the work runs. The work can reach
        // the delegate, which may call unloadPlayer, and that locks the same mutex.
        std::lock_guard<std::mutex> lock(m_MainQueueMutex);
        taken.swap(m_MainQueue);
    }
    for (std::function<void()>& work : taken)
        work();
    // The player's notices may unload this player: the turn keeps the platform player alive.
    if (std::shared_ptr<AVPlayer> player = m_Player)
        player->Advance();
}

void VideoPlayer::prepareAsset(const std::vector<std::string>& keys)
{
    if (!m_Asset)
        return;
    // One failed key ends the preparation with its own error, before the playable flag is asked
    // for.
    for (const std::string& key : keys)
    {
        std::string error;
        if (m_Asset->statusOfValueForKey(key, &error) == AVKeyValueStatusFailed)
        {
            reportError("prepareAsset", &error, nullptr);
            return;
        }
    }
    if (!m_Asset->isPlayable())
    {
        reportError("prepareAsset", nullptr, "Item cannot be played");
        return;
    }
    // A second video on the same player: the old item's taps and observers go before the item
    // does, or its notices would still arrive here.
    if (m_PlayerItem)
    {
        releaseAudioOutputs();
        m_PlayerItem->setStatusObserver(nullptr);
        m_PlayerItem->didPlayToEndTime = nullptr;
        m_PlayerItem.reset();
    }
    m_PlayerItem = AVPlayerItem::playerItemWithAsset(m_Asset);
    m_PlayerItem->didPlayToEndTime = [this] {
        if (delegate != nullptr)
            delegate->onPlayerDidFinishPlayingVideo();
    };
    m_PlayerItem->failedToPlayToEndTime = [this](const std::string& error) { reportError("prepareAsset", &error, nullptr); };
    m_PlayerItem->setStatusObserver([this] { itemStatusChanged(); });
    if (!m_PlayerItem)
        return;
    if (!m_Player)
    {
        m_Player = AVPlayer::playerWithPlayerItem(m_PlayerItem);
        m_Player->setCurrentItemObserver([this] { currentItemChanged(); });
        m_Player->setAllowsExternalPlayback(false);
        // An audio device that goes away stops the platform's player; the next frame request
        // starts it again.
        if (m_RouteObserver == 0)
            m_RouteObserver =
                NSNotificationCenter::defaultCenter()->addObserver(AVAudioSessionRouteChangeNotification, &OnAudioRouteChange, nullptr);
    }
    // A player just made already holds this item and only needs to start at zero. A player kept
    // from an earlier video gets the item swapped in.
    if (m_Player->currentItem() == m_PlayerItem)
        m_Player->seekToTime(kCMTimeZero);
    else
        m_Player->replaceCurrentItemWithPlayerItem(m_PlayerItem);
}

void VideoPlayer::currentItemChanged()
{
    if (!m_Player || !m_Player->currentItem())
        return;
    // Readiness needs two notices, this one and the item's status, in either order. Whichever
    // comes second finds the other's flag set and tells the delegate; m_PlayerReady keeps that to
    // one call until unloadPlayer clears the flags.
    m_ItemReady = true;
    if (m_AssetReady && !m_PlayerReady)
    {
        m_PlayerReady = true;
        if (delegate != nullptr)
            delegate->onPlayerReady();
    }
}

void VideoPlayer::itemStatusChanged()
{
    if (!m_PlayerItem)
        return;
    if (m_PlayerItem->status() == AVPlayerItemStatusReadyToPlay)
    {
        // The size and duration are stored before the flags, so a delegate that reads them in
        // onPlayerReady finds them filled. A video without picture tracks keeps the previous size.
        std::vector<const AVAssetTrack*> video = m_Asset->tracksWithMediaType(AVMediaTypeVideo);
        if (!video.empty())
        {
            m_VideoWidth = video[0]->naturalWidth;
            m_VideoHeight = video[0]->naturalHeight;
        }
        m_Duration = m_PlayerItem->duration();
        m_AssetReady = true;
        if (m_ItemReady && !m_PlayerReady)
        {
            m_PlayerReady = true;
            if (delegate != nullptr)
                delegate->onPlayerReady();
        }
    }
    else if (m_PlayerItem->status() == AVPlayerItemStatusFailed)
    {
        const std::string error = m_PlayerItem->error();
        reportError("prepareAsset", &error, nullptr);
    }
}

bool VideoPlayer::playToView(VideoPlayerView* view)
{
    if (!m_PlayerReady || view == nullptr)
        return false;
    // Unlike playToTexture, this starts no reader, so no pictures are decoded for curFrameTexture
    // by this call.
    view->setPlayer(m_Player);
    m_CurFrameTimestamp = m_LastFrameTimestamp = kCMTimeZero;
    prepareAudioOutputs();
    m_Player->play();
    return true;
}

bool VideoPlayer::playToTexture()
{
    // The order matters: prepareReader needs the track and duration details that exist only once
    // the player is ready. If it fails, playback does not start.
    if (!m_PlayerReady || !prepareReader())
        return false;
    m_CurFrameTimestamp = m_LastFrameTimestamp = kCMTimeZero;
    // Before play, so that the taps are in the item's mix when sound begins. A repeated start
    // finds the outputs in place and leaves them.
    prepareAudioOutputs();
    m_Player->play();
    return true;
}

bool VideoPlayer::playVideoPlayer()
{
    if (!m_PlayerReady)
        return false;
    m_CurFrameTimestamp = m_LastFrameTimestamp = kCMTimeZero;
    prepareAudioOutputs();
    m_Player->play();
    return true;
}

bool VideoPlayer::isPlaying() const
{
    // Judged by the player's rate, so a player stopped by the system counts as not playing too.
    return m_PlayerReady && m_Player && m_Player->rate() != 0.0f;
}

void VideoPlayer::pause()
{
    if (isPlaying())
        m_Player->pause();
}

void VideoPlayer::resume()
{
    if (!m_PlayerReady || isPlaying())
        return;
    // Continues from where the clock stands. The frame times and audio outputs are left alone,
    // unlike in the play methods, which begin anew.
    m_Player->seekToTime(m_Player->currentTime());
    m_Player->play();
}

void VideoPlayer::rewind()
{
    seekToTimestamp(kCMTimeZero);
}

void VideoPlayer::seekTo(float seconds)
{
    // Whole seconds: the time scale is 1.
    seekToTimestamp(CMTimeMakeWithSeconds(seconds, 1));
}

void VideoPlayer::seekToTimestamp(CMTime time)
{
    if (!m_Player)
        return;
    // Zero tolerance on both sides asks for the exact time rather than a nearby key frame, which
    // can take longer.
    m_Player->seekToTime(time, kCMTimeZero, kCMTimeZero, nullptr);
    // Both frame times follow the jump. After a rewind an old, later m_LastFrameTimestamp would
    // make curFrameTexture treat earlier frames as already shown.
    m_CurFrameTimestamp = m_LastFrameTimestamp = time;
}

bool VideoPlayer::setAudioVolume(float volume)
{
    if (!m_PlayerReady)
        return false;
    AVMutableAudioMix mix = m_PlayerItem->audioMix();
    std::vector<AVMutableAudioMixInputParameters> parameters;
    for (const AVAssetTrack* track : m_Asset->tracksWithMediaType(AVMediaTypeAudio))
    {
        AVMutableAudioMixInputParameters input;
        input.trackID = track->trackID;
        // The track's existing entry is copied and only its volume changed, because the entry may
        // carry the audio tap from prepareAudioOutputs. A fresh entry would cut the track off from
        // the mixer.
        for (const AVMutableAudioMixInputParameters& existing : mix.inputParameters)
            if (existing.trackID == track->trackID)
                input = existing;
        input.setVolumeAtTime(volume, kCMTimeZero);
        parameters.push_back(input);
    }
    mix.inputParameters = parameters;
    m_PlayerItem->setAudioMix(&mix);
    return true;
}

double VideoPlayer::durationSeconds() const
{
    // An indefinite or invalid duration, such as that of a live stream, has no number of seconds
    // and is given as 0.
    return CMTIME_IS_NUMERIC(m_Duration) ? CMTimeGetSeconds(m_Duration) : 0.0;
}

bool VideoPlayer::CanPlayToTexture(const std::string& url)
{
    // AVAssetReader reads local files only, so remote videos cannot be drawn to a texture.
    return AVURLScheme(url) == "file";
}

bool VideoPlayer::CheckScalingModeAspectFill(double videoWidth, double videoHeight, double screenWidth, double screenHeight)
{
    if (screenHeight <= 0.0 || videoHeight <= 0.0)
        return false;
    const double s = screenWidth / screenHeight;
    const double v = videoWidth / videoHeight;
    // True when scaling both sides by v / s leaves them unchanged. 1920x1080 on 1280x720 has v = s
    // and gives true; 1000x1000 on 2000x1000 has v / s = 0.5, gives 500 and is false. The cast to
    // float drops tiny division errors that ceil would otherwise raise to the next whole number.
    return videoWidth == std::ceil(static_cast<float>(videoWidth * v / s)) && videoHeight == std::ceil(static_cast<float>(videoHeight * v / s));
}

bool VideoPlayer::prepareReader()
{
    if (!m_PlayerReady)
        return false;
    // A reader cannot be started twice, so each texture playback cancels the old one and makes a
    // new one. From here on a failure leaves m_Reader null, which makes curFrameTexture return
    // null.
    if (m_Reader)
        m_Reader->cancelReading();
    m_VideoOut.reset();
    m_Reader.reset();
    if (!CanPlayToTexture(m_Asset->URL()))
    {
        reportError("prepareReader", nullptr, "non-file url. no video to texture.");
        return false;
    }
    std::string error;
    m_Reader = AVAssetReader::assetReaderWithAsset(m_Asset, error);
    if (!m_Reader)
    {
        reportError("prepareReader", &error, nullptr);
        return false;
    }
    // The range has to be set before reading starts; AVAssetReader does not accept it later.
    m_Reader->setTimeRange(CMTimeRange{kCMTimeZero, m_Duration});
    std::vector<const AVAssetTrack*> video = m_Asset->tracksWithMediaType(AVMediaTypeVideo);
    m_VideoOut.reset(new AVAssetReaderTrackOutput(video.empty() ? nullptr : video[0], kCVPixelFormatType_32BGRA));
    // Spares a copy of each picture. The sample's data may then be shared, so it must be treated
    // as read-only.
    m_VideoOut->setAlwaysCopiesSampleData(false);
    if (!m_Reader->canAddOutput(m_VideoOut.get()))
    {
        reportError("prepareReader", nullptr, "canAddOutput returned false");
        m_VideoOut.reset();
        m_Reader.reset();
        return false;
    }
    m_Reader->addOutput(m_VideoOut.get());
    if (!m_Reader->startReading())
    {
        const std::string reason = m_Reader->error();
        reportError("prepareReader", &reason, nullptr);
        m_VideoOut.reset();
        m_Reader.reset();
        return false;
    }
    // Drops the last sample and textures of an earlier playback only once the new reader runs,
    // then starts with empty sampling state.
    releaseTextureState();
    VideoSamplingInit(&m_VideoSampling);
    m_SamplingReady = true;
    return true;
}

void VideoPlayer::releaseTextureState()
{
    // The sample is held by a manual reference, so it is released exactly once here and the
    // pointer is cleared for repeated calls.
    if (m_SampleBuffer != nullptr)
        m_SampleBuffer->release();
    m_SampleBuffer = nullptr;
    VideoSamplingRelease(&m_VideoSampling);
    m_SamplingReady = false;
}

Texture2D* VideoPlayer::curFrameTexture()
{
    if (!m_Reader)
        return nullptr;
    // Fetched up front as the answer for every case in which no newer picture is due.
    Texture2D* result = VideoSamplingCurrentTexture(&m_VideoSampling);
    const CMTime now = m_Player->currentTime();
    // A route change restarts a stopped player once: the flag is spent by the restart, so that a
    // pause made after it holds.
    if (s_AudioRouteChanged && m_Player->rate() == 0.0f && s_AudioRouteChanged.exchange(false))
        m_Player->setRate(1.0f);
    // A clock that has not moved, as in a pause, needs no new picture, and a reader that is done
    // or failed has none.
    if (CMTimeCompare(now, m_CurTime) == 0 || m_Reader->status() != AVAssetReaderStatusReading)
        return result;
    m_CurTime = now;
    while (m_Reader->status() == AVAssetReaderStatusReading)
    {
        // Reads on until a picture lies past the clock, dropping those in between. With pictures
        // at 0, 0.04 and 0.08 s and the clock at 0.05 s, it stops at 0.08. At 0.06 s that picture
        // is still ahead, so nothing is read.
        if (m_SampleBuffer != nullptr && CMTimeCompare(m_CurFrameTimestamp, m_CurTime) > 0)
            break;
        if (m_SampleBuffer != nullptr)
            m_SampleBuffer->release();
        m_SampleBuffer = m_VideoOut->copyNextSampleBuffer();
        if (m_SampleBuffer == nullptr)
        {
            // The pictures ran out: the last one stays on screen, the texture state goes. A
            // picture the decoder refused ends the pictures too, and says why (the delegate may
            // unload this player: nothing of it is touched after the report).
            releaseTextureState();
            if (m_Reader->status() == AVAssetReaderStatusFailed)
            {
                const std::string reason = m_Reader->error();
                reportError("curFrameTexture", &reason, nullptr);
            }
            return nullptr;
        }
        m_CurFrameTimestamp = m_SampleBuffer->GetPresentationTimeStamp();
    }
    // A picture already uploaded is not uploaded again. The check on result matters at the start:
    // the first picture's time 0 is not later than the initial 0, yet it must be drawn because
    // there is no texture so far.
    if (m_SampleBuffer == nullptr || (CMTimeCompare(m_LastFrameTimestamp, m_CurFrameTimestamp) >= 0 && result != nullptr))
        return result;
    m_LastFrameTimestamp = m_CurFrameTimestamp;
    uint32_t width = 0;
    uint32_t height = 0;
    Texture2D* texture = CMVideoSampling_SampleBuffer(&m_VideoSampling, m_SampleBuffer->GetImageBuffer(), &width, &height);
    // The size now follows the decoded picture and replaces the track's natural size from
    // itemStatusChanged.
    m_VideoWidth = width;
    m_VideoHeight = height;
    return texture;
}

void VideoPlayer::prepareAudioOutputs()
{
    // Existing outputs make this a no-op, so every play method can call it. The outputs belong to
    // one item and have to be released before the next item gets its own.
    if (m_AudioOutputs || !m_PlayerItem || !m_Asset)
        return;
    std::vector<const AVAssetTrack*> audio = m_Asset->tracksWithMediaType(AVMediaTypeAudio);
    if (audio.empty())
        return;
    m_AudioOutputs.reset(new MediaComponent());
    m_AudioOutputs->SetTrackCount(static_cast<uint32_t>(audio.size()));
    m_AudioOwner->loader = nullptr;
    m_AudioOwner->playback = m_AudioOutputs.get();
    // The volumes already set stay with their tracks.
    AVMutableAudioMix mix = m_PlayerItem->audioMix();
    for (size_t i = 0; i < audio.size(); ++i)
    {
        if (!audio[i]->playable)
            continue;
        // The tap is bound to the position among the audio tracks, which is also the table's
        // index. Tracks skipped above keep their slot: if the second of three is not playable,
        // entries 0 and 2 are used.
        MTAudioProcessingTapRef tap = AVFoundationMediaLoader::CreateTrackAudioTap(m_AudioOwner.get(), static_cast<uint16_t>(i));
        if (tap == nullptr)
            continue;
        // Each track's entry plays its provider through a channel into the mixer.
        m_AudioOutputs->GetTrack(static_cast<uint32_t>(i))->enabled = true;
        for (AVPlayerItemTrack& track : m_PlayerItem->tracks())
            if (track.assetTrack == audio[i])
                track.enabled = true;
        // Looked up again for each track, because emplace_back can move the entries and leave an
        // older pointer dangling.
        AVMutableAudioMixInputParameters* input = nullptr;
        for (AVMutableAudioMixInputParameters& existing : mix.inputParameters)
            if (existing.trackID == audio[i]->trackID)
                input = &existing;
        if (input == nullptr)
        {
            mix.inputParameters.emplace_back();
            input = &mix.inputParameters.back();
            input->trackID = audio[i]->trackID;
        }
        input->setAudioTapProcessor(tap);
        // Gives back the reference obtained at creation, after the mix entry has been handed the
        // tap.
        tap->release();
    }
    // Set once after the loop, so the item receives all taps together with the volumes it had.
    m_PlayerItem->setAudioMix(&mix);
}

void VideoPlayer::releaseAudioOutputs()
{
    // The taps go with the item's mix first, so that none feeds the table as it goes; the
    // table's channels then stop and free the track providers.
    if (m_PlayerItem && m_AudioOutputs)
        m_PlayerItem->setAudioMix(nullptr);
    // Cleared before the table is destroyed, so the owner never points at freed memory.
    m_AudioOwner->playback = nullptr;
    m_AudioOutputs.reset();
}

void VideoPlayer::unloadPlayer()
{
    // Must come before m_PlayerItem is reset, as it removes the taps through the item's mix.
    releaseAudioOutputs();
    releaseTextureState();
    if (m_Reader)
        m_Reader->cancelReading();
    m_VideoOut.reset();
    m_Reader.reset();
    if (m_PlayerItem)
    {
        // These callbacks capture this, and the item may outlive this call if someone else holds
        // it, so they are cleared rather than left to the reset below.
        m_PlayerItem->setStatusObserver(nullptr);
        m_PlayerItem->didPlayToEndTime = nullptr;
        m_PlayerItem->failedToPlayToEndTime = nullptr;
    }
    if (m_RouteObserver != 0)
        NSNotificationCenter::defaultCenter()->removeObserver(m_RouteObserver);
    m_RouteObserver = 0;
    if (m_Player)
    {
        // Detached before the pause and reset, so that taking the player down brings no notice
        // back into this object. Update's own reference may keep the platform player alive a
        // little longer.
        m_Player->setCurrentItemObserver(nullptr);
        m_Player->pause();
    }
    m_Player.reset();
    m_PlayerItem.reset();
    {
        std::lock_guard<std::mutex> lock(m_MainQueueMutex);
        // Work queued by a load that has finished but was not yet prepared is dropped, or the next
        // Update would build the player again.
        m_MainQueue.clear();
    }
    m_VideoWidth = m_VideoHeight = 0.0;
    m_Duration = m_CurTime = m_CurFrameTimestamp = m_LastFrameTimestamp = kCMTimeZero;
    // With the flags clear the play methods return false until a new load has passed both
    // readiness notices.
    m_PlayerReady = m_AssetReady = m_ItemReady = false;
}
