/*
 * Plays one movie through an AVFoundation player and hands its frames and audio to the engine.
 * Opening starts an asynchronous key load, whose completion queues Prepare; Prepare builds the
 * player item and player, and once the tracks are read and the item is current, ConfigureOutput
 * attaches the frame output and the audio taps. Work from player and audio callbacks goes through
 * a locked queue of blocks that UpdateQueueFlush runs, so the owner has to flush regularly for
 * anything to progress. Movies opened as a file slice are read back through the resource loader
 * delegate. Close undoes it all and leaves the loader ready for another open.
 */
#include "Modules/Video/Public/Media/AVFoundation/AVFoundationMediaLoader.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <pthread.h>
#include "Modules/Audio/Public/AudioSampleProvider.h"
#include "Modules/Video/Public/Base/MediaComponent.h"
#include "Modules/Video/Public/Base/VideoUrl.h"
#include "Modules/Video/Public/Media/AVFoundation/VideoReadBufferPool.h"
#include "Platform/AVFoundation/AVAsset.h"
#include "Platform/AVFoundation/AVPlayer.h"
#include "Platform/AVFoundation/AVPlayerItem.h"
#include "Platform/AVFoundation/MediaClock.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/Thread.h"

// Not a scheme the system can load itself, so the asset turns to the resource loader delegate for
// its bytes; the delegate declines requests with another scheme.
const char kVideoURLScheme[] = "tevravideo";
const char kVideoContentType[] = "public.mpeg-4";

namespace
{
// Bounds for one read in bytes: 128 KiB to 16 MiB. The two defaults, 4 MiB a read and 8 MiB a
// request, apply while m_ReadChunkSize is 0, that is until ReadTracks has run.
constexpr uint64_t kMinReadChunk = 0x20000;
constexpr uint64_t kMaxReadChunk = 0x1000000;
constexpr uint64_t kDefaultReadChunk = 4194304;
constexpr uint64_t kDefaultReadLimit = 8388608;
// The "tracks" key may fail while the file is still being written: it is re-opened up to four times.
constexpr int32_t kMaxTrackReopenAttempts = 3;
}

// Divides by enlarging the timescale, which keeps the value exact: 6000/600 (10 s) divided by 2
// becomes 6000/1200 (5 s). It is the inverse of the multiplication in GetCurrentTime.
CMTime AVFoundationMediaLoader::DivideTime(CMTime t, int32_t m)
{
    int32_t scale = 0;
    if (!__builtin_mul_overflow(t.timescale, m, &scale))
    {
        const CMTime r = CMTimeMake(t.value, scale);
        if (CMTIME_IS_VALID(r) && CMTIME_IS_NUMERIC(t))
            return r;
    }
    // Reached when the enlarged timescale overflows 32 bits or the time is not numeric; the
    // floating-point product may round, but it copes with both.
    if (m != 0)
        return CMTimeMultiplyByFloat64(t, 1.0 / m);
    // From here the divisor is 0. A finite time gives an infinity with the sign of the time, or an
    // invalid time for 0/0; times that are already infinite, indefinite or invalid pass through
    // unchanged.
    if ((t.flags & (kCMTimeFlags_Valid | 28u)) == kCMTimeFlags_Valid)
    {
        if (t.value == 0)
            return kCMTimeInvalid;
        return (t.value < 0) == (t.timescale < 0) ? kCMTimePositiveInfinity : kCMTimeNegativeInfinity;
    }
    return t;
}

// Rounds to the nearest power of two, then clamps to the read bounds. 600000 lies between 524288
// and 1048576, 75712 above the lower and 448576 below the upper, so the result is 524288. A value
// exactly halfway goes up.
uint64_t AVFoundationMediaLoader::ReadChunkSizeFor(double perFrame)
{
    // Past the largest read the power of two above the quotient wraps in 32 bits (above 2^31),
    // which would give the smallest read to the largest rates.
    if (perFrame >= static_cast<double>(kMaxReadChunk))
        return kMaxReadChunk;
    const uint32_t q = perFrame >= 4294967295.0 ? 0xFFFFFFFFu : (perFrame > 0.0 ? static_cast<uint32_t>(perFrame) : 0u);
    // Copies the highest set bit into all lower ones, so that adding 1 gives the next power of
    // two. Starting from q - 1 keeps an exact power as it is. For q = 0 the subtraction wraps to
    // all ones and the addition wraps back to 0, which the clamp raises to the smallest read.
    uint32_t p = q - 1;
    p |= p >> 1;
    p |= p >> 2;
    p |= p >> 4;
    p |= p >> 8;
    p |= p >> 16;
    p += 1;
    const uint32_t half = p / 2;
    uint64_t chunk = (q - half) < (p - q) ? half : p;
    return std::clamp<uint64_t>(chunk, kMinReadChunk, kMaxReadChunk);
}

// An unknown frame rate (0) counts as a quotient of 0 and so gives the smallest read. A data rate
// of 24000000 at 30 frames gives 800000, which rounds to 1048576.
uint64_t AVFoundationMediaLoader::ReadChunkSizeForTrack(double estimatedDataRate, double frameRate)
{
    return ReadChunkSizeFor(frameRate > 0.0 ? estimatedDataRate / frameRate : 0.0);
}

// The owner pointer is borrowed, not owned; StopOutput is what clears it.
AVFoundationMediaLoader::AVFoundationMediaLoader(PlayerPriv* priv, bool hasSplitAlpha) : m_HasSplitAlpha(hasSplitAlpha), m_PlayerPriv(priv) {}

AVFoundationMediaLoader::~AVFoundationMediaLoader()
{
    Close();
}

void AVFoundationMediaLoader::SetErrorCallback(ErrorCallback callback, void* target)
{
    m_ErrorCallback = callback;
    m_ErrorCallbackTarget = target;
}

void AVFoundationMediaLoader::SetReadyCallback(Callback callback, void* target)
{
    m_ReadyCallback = callback;
    m_ReadyCallbackTarget = target;
}

void AVFoundationMediaLoader::SetReachedEndCallback(Callback callback, void* target)
{
    m_ReachedEndCallback = callback;
    m_ReachedEndCallbackTarget = target;
}

// Can be called from other threads than the flushing one, such as the asset's loading completion.
// Blocks that arrive after termination are dropped without running.
void AVFoundationMediaLoader::UpdateQueueAdd(Block block)
{
    ReadWriteSpinLock::AutoWriteLock lock(m_UpdateQueueLock);
    if (!IsTerminated())
        m_UpdateQueue.push_back(std::move(block));
}

void AVFoundationMediaLoader::UpdateQueueFlush()
{
    // The player's turn first: its end and failure notices post blocks of their own.
    // (kept alive through the turn: an owner may close the loader from a callback it leads to)
    if (std::shared_ptr<AVPlayer> player = m_Player; player && !IsTerminated())
        player->Advance();
    std::vector<Block> taken;
    {
        // The lock covers just the swap. Blocks run without it, so they may queue further blocks;
        // those wait for the next flush.
        ReadWriteSpinLock::AutoWriteLock lock(m_UpdateQueueLock);
        taken.swap(m_UpdateQueue);
    }
    for (Block& block : taken)
    {
        // Checked before every block, because the one before it may have led the owner to
        // terminate the loader.
        if (IsTerminated())
            break;
        block();
    }
}

// Cuts the loader off from its owner: queued blocks are discarded unrun, and the taps stop passing
// samples on. The player itself is left as it is; Close takes it down.
void AVFoundationMediaLoader::StopOutput()
{
    {
        ReadWriteSpinLock::AutoWriteLock lock(m_UpdateQueueLock);
        m_PlayerPriv = nullptr;
        m_UpdateQueue.clear();
    }
    SetTapsStopped();
}

// The flag makes TapProcess return before it touches the owner's playback table. The tap still
// silences the player's own output by then, so a stopped track is not heard from either side.
void AVFoundationMediaLoader::SetTapsStopped()
{
    for (MTAudioProcessingTap* tap : m_AudioTaps)
        if (tap != nullptr)
            if (VideoAudioTapStorage* storage = static_cast<VideoAudioTapStorage*>(MTAudioProcessingTapGetStorage(tap)))
                storage->stopped = true;
}

// On the main thread the callback runs before this returns, and it may close the loader, so
// callers must not rely on their state afterwards. From other threads it is queued. Text beyond
// 2047 characters is cut off.
void AVFoundationMediaLoader::ReportError(const char* format, ...)
{
    char text[2048];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    const core::string message(text);
    if (Thread::IsMainThread())
    {
        if (m_ErrorCallback != nullptr)
            m_ErrorCallback(m_ErrorCallbackTarget, message);
        return;
    }
    UpdateQueueAdd([this, message] {
        // Tested when the block runs, not when it is queued, since Close may have removed the
        // callback in between.
        if (m_ErrorCallback != nullptr)
            m_ErrorCallback(m_ErrorCallbackTarget, message);
    });
}

bool AVFoundationMediaLoader::schemeSupported(const std::string& scheme)
{
    return scheme == kVideoURLScheme;
}

bool AVFoundationMediaLoader::IsNetworkURL() const
{
    if (!m_Asset)
        return false;
    const std::string scheme = AVURLScheme(m_Asset->URL());
    return scheme == "http" || scheme == "https";
}

// Needs a loader without a data provider. If one is still there the open fails, and the failure
// path closes the movie that was open.
bool AVFoundationMediaLoader::OpenWithFile(const core::string& path, uint64_t offset, uint64_t size)
{
    bool opened = false;
    if (m_DataProvider == nullptr && !path.empty())
    {
        m_DataProvider = TEVRA_NEW(VideoDataFileProvider, kMemVideo)();
        // The provider must exist before Open, which installs the resource loader delegate just
        // when there is one. The path is escaped so that spaces and similar characters still form
        // a valid URL.
        if (m_DataProvider->Init(path, offset, size))
            opened = Open(std::string(kVideoURLScheme) + "://" + AVPercentEscape(path.c_str()));
    }
    if (!opened)
    {
        // Closing resets the status; the failure stays visible after it.
        Close();
        m_Status = 2;
    }
    return opened;
}

bool AVFoundationMediaLoader::OpenWithURL(const core::string& url)
{
    bool opened = false;
    if (!url.empty())
    {
        std::string text(url.c_str());
        if (text.find('\\') != std::string::npos)
        {
            TEVRA_LOG_WARNING("URL passed to VideoPlayer contains '\\' which is explicitly forbidden by RFC 2396. They were changed to '/'.\n%s\n", text.c_str());
            std::replace(text.begin(), text.end(), '\\', '/');
        }
        const std::string scheme = AVURLScheme(text);
        // Everything but http and https is treated as a local file, resolved first and then turned
        // into a file URL.
        if (scheme != "http" && scheme != "https")
            text = AVFileURLWithPath(VideoUrlToLocalPath(core::string(text.c_str())).c_str());
        opened = Open(text);
    }
    if (!opened)
    {
        // Closing resets the status; the failure stays visible after it.
        Close();
        m_Status = 2;
    }
    return opened;
}

// Refuses while an asset is present. The count of failed track loads is deliberately left alone
// here, because Prepare reopens through this method and would otherwise retry without end.
bool AVFoundationMediaLoader::Open(const std::string& url)
{
    if (m_Asset)
        return false;
    m_Asset = AVURLAsset::URLAssetWithURL(url);
    if (!m_Asset)
        return false;
    if (m_DataProvider != nullptr)
        m_Asset->resourceLoader().setDelegate(this);
    m_PlayerReady = false;
    m_PendingAudioTaps = 0;
    m_PlayerItemReady = false;
    m_AssetTracksReady = false;
    m_ReadChunkSize = 0;
    m_TrackWidth = m_TrackHeight = 0.0;
    m_Duration = 0.0;
    m_FrameRate = 0.0;
    m_SourceHasAlpha = false;
    m_Initialized = true;
    std::vector<std::string> keys = {"tracks", "playable"};
    // For network movies the duration is not waited for; ReadTracks takes it from the video track
    // later.
    if (!IsNetworkURL())
        keys.push_back("duration");
    // Ties the completion to this open. If Close or another Open comes before the block runs, the
    // numbers differ and the late result is ignored.
    const uint64_t generation = ++m_OpenGeneration;
    m_Asset->loadValuesAsynchronouslyForKeys(keys, [this, keys, generation] {
        UpdateQueueAdd([this, keys, generation] {
            if (generation == m_OpenGeneration)
                Prepare(keys);
        });
    });
    return true;
}

// Runs from the queue once the key load has ended, with or without success. Any key that did not
// load stops the preparation; "tracks" gets its retries first, the other keys fail at once.
void AVFoundationMediaLoader::Prepare(const std::vector<std::string>& keys)
{
    if (!m_Asset)
        return;
    for (const std::string& key : keys)
    {
        std::string error;
        if (m_Asset->statusOfValueForKey(key, &error) == AVKeyValueStatusLoaded)
            continue;
        // The counter is tested before it is raised: 0, 1, 2 and 3 pass, and the fifth failure in
        // a row is reported. It goes back to 0 when all keys have loaded or on Close.
        if (key == "tracks" && m_FailedLoadTracksAttempts++ <= kMaxTrackReopenAttempts)
        {
            // Copied first, since the asset that holds the URL is gone before the new open.
            const std::string url = m_Asset->URL();
            // The old asset's loading thread ends before a new one starts.
            std::shared_ptr<AVURLAsset> old = std::move(m_Asset);
            old->resourceLoader().setDelegate(nullptr);
            old.reset();
            // On success the new load queues its own Prepare. On failure there may be no asset
            // left, which is why the report below tests for one.
            if (Open(url))
                return;
        }
        m_Status = 2;
        ReportError("Player failed to load \"%s\"", m_Asset ? m_Asset->URL().c_str() : "");
        return;
    }
    m_FailedLoadTracksAttempts = 0;
    if (!m_Asset->isPlayable())
        TEVRA_LOG_WARNING("Video unsupported by hardware: may not play smoothly or play at all.");
    // No time-scaled composition here: the player's own rate carries every playback rate.
    m_CompositionRateMultiplier = 1;
    m_PlayerItem = AVPlayerItem::playerItemWithAsset(m_Asset);
    if (!m_PlayerItem)
    {
        ReportError("Player failed to create playback item for [%s]", m_Asset->URL().c_str());
        return;
    }
    m_PlayerItem->setAudioTimePitchAlgorithm(AVAudioTimePitchAlgorithmTimeDomain);
    // Runs at the end of each pass, so a looping movie reports its end every time round. State 2
    // keeps a later rate change from starting the player again.
    m_PlayerItem->didPlayToEndTime = [this] {
        if (m_ChangingCompositionRateMultiplier)
            return;
        if (m_Looping)
            SeekTo(kCMTimeZero);
        else
            m_PlayState = 2;
        UpdateQueueAdd([this] {
            if (m_ReachedEndCallback != nullptr)
                m_ReachedEndCallback(m_ReachedEndCallbackTarget);
        });
    };
    m_PlayerItem->failedToPlayToEndTime = [this](const std::string& error) {
        ReportError("Player failed to play to end \"%s\"\n%s", m_Asset ? m_Asset->URL().c_str() : "", error.c_str());
    };
    // Seeking to the present position is what makes the player resume. GetCurrentTime and SeekTo
    // convert with the same multiplier, so the position is unchanged.
    m_PlayerItem->playbackStalled = [this] {
        const double seconds = CMTimeGetSeconds(GetCurrentTime());
        TEVRA_LOG_WARNING("Video playback stalled at %.2fs. Forcing resume.\n\nUnable to maintain real-time playback of clip.", seconds);
        SeekTo(GetCurrentTime());
    };
    m_PlayerItem->setStatusObserver([this] {
        // Taken before anything changes, so that CheckBothReady can tell the step to ready from a
        // repeated notice.
        const bool wasReady = m_PlayerItemReady && m_AssetTracksReady;
        if (!m_PlayerItem)
            return;
        if (m_PlayerItem->status() == AVPlayerItemStatusFailed)
            ReportError("Error decoding %s\n%s", m_Asset->URL().c_str(), m_PlayerItem->error().c_str());
        else if (m_PlayerItem->status() == AVPlayerItemStatusReadyToPlay && !m_AssetTracksReady)
            ReadTracks();
        CheckBothReady(wasReady);
    });
    // If the observer runs while it is being registered, its error report can lead the owner to
    // close the loader; the item is gone then.
    if (!m_PlayerItem)
        return;
    m_Player = AVPlayer::playerWithPlayerItem(m_PlayerItem);
    if (!m_Player)
    {
        ReportError("Player failed to initialize with [%s]", m_Asset->URL().c_str());
        return;
    }
    m_Player->setCurrentItemObserver([this] {
        const bool wasReady = m_PlayerItemReady && m_AssetTracksReady;
        if (m_Player && m_Player->currentItem())
        {
            m_PlayerItemReady = true;
            // Audio tracks stay off until ConfigureAudioOutput has decided which of them play and
            // by which way; otherwise they could be heard before their taps exist.
            for (AVPlayerItemTrack& track : m_Player->currentItem()->tracks())
                if (track.assetTrack->mediaType == AVMediaTypeAudio)
                    track.enabled = false;
        }
        CheckBothReady(wasReady);
    });
    m_Player->replaceCurrentItemWithPlayerItem(m_PlayerItem);
}

// The item becoming current and the tracks being read may happen in either order; whichever comes
// second queues the configuration. It is queued, not called, because ConfigureOutput runs the
// owner's ready callback, which should not happen inside a player observer.
void AVFoundationMediaLoader::CheckBothReady(bool wasReady)
{
    if (m_PlayerItemReady && m_AssetTracksReady && !wasReady)
        UpdateQueueAdd([this] { ConfigureOutput(); });
}

// Takes size, rate and duration from the first video track. Without a video track the tracks-ready
// flag stays false, so the output is not configured and the loader does not become ready.
void AVFoundationMediaLoader::ReadTracks()
{
    std::vector<const AVAssetTrack*> video = m_Asset->tracksWithMediaType(AVMediaTypeVideo);
    if (video.empty())
    {
        ReportError("No video tracks found in %s", m_Asset->URL().c_str());
        return;
    }
    const AVAssetTrack& track = *video[0];
    m_TrackWidth = track.naturalWidth;
    m_TrackHeight = track.naturalHeight;
    m_TimeScale = track.naturalTimeScale;
    m_Duration = CMTimeGetSeconds(track.timeRange.duration);
    // Written as a negation so that it catches NaN as well, which an invalid or indefinite
    // duration gives.
    if (!(m_Duration >= 0.0))
        m_Duration = 0.0;
    m_FrameRate = track.nominalFrameRate;
    m_SourceHasAlpha = track.hasAlpha;
    // From here on the resource loader reads in chunks fitted to this movie instead of the default
    // ones.
    m_ReadChunkSize = ReadChunkSizeForTrack(track.estimatedDataRate, m_FrameRate);
    m_AssetTracksReady = true;
    m_CompositionRateMultiplier = 1;
    m_PlayerItem->setAudioTimePitchAlgorithm(AVAudioTimePitchAlgorithmVarispeed);
    // The last setting counts: the time domain algorithm keeps the pitch when the rate changes,
    // while varispeed would shift it.
    m_PlayerItem->setAudioTimePitchAlgorithm(AVAudioTimePitchAlgorithmTimeDomain);
}

// An existing output means it has run already, and a missing item means the movie was closed while
// the block was waiting.
void AVFoundationMediaLoader::ConfigureOutput()
{
    if (m_VideoOutput || !m_PlayerItem)
        return;
    m_VideoOutput.reset(new AVPlayerItemVideoOutput(kCVPixelFormatType_32BGRA));
    // The item gets a plain pointer while m_VideoOutput keeps ownership, so Close removes the
    // output from the item before resetting it.
    m_PlayerItem->addOutput(m_VideoOutput.get());
    ConfigureAudioOutput();
    bool first = true;
    for (AVPlayerItemTrack& track : m_PlayerItem->tracks())
    {
        if (track.assetTrack->mediaType != AVMediaTypeVideo)
            continue;
        // One video track stays on: the first in the item's list. Further ones are switched off.
        track.enabled = first;
        first = false;
    }
    m_PlayerReady = true;
    if (m_ReadyCallback != nullptr)
        m_ReadyCallback(m_ReadyCallbackTarget);
    // State 0 is a play request made before the loader was ready. If the ready callback closed the
    // loader the state is 2 by now and nothing starts. If taps are still pending, Play leaves it
    // at 0 for TapPrepare to pick up.
    if (m_PlayState == 0)
        Play();
}

// Sends each enabled audio track one of two ways: through a tap into the engine when the table has
// an output target for it, or directly out of the player. Tracks that are off, unplayable or
// without a usable format are disabled.
bool AVFoundationMediaLoader::ConfigureAudioOutput()
{
    std::vector<const AVAssetTrack*> audio = m_Asset->tracksWithMediaType(AVMediaTypeAudio);
    const size_t n = audio.size();
    if (n == 0)
        return true;
    // Indexed by audio track, with null for tracks without a tap, so the accessors can use the
    // track number as it is.
    m_AudioTaps.resize(n, nullptr);
    m_PendingAudioTaps = 0;
    AVMutableAudioMix mix;
    bool directNeeded = false;
    MediaComponent* table = m_PlayerPriv != nullptr ? m_PlayerPriv->playback : nullptr;
    for (size_t i = 0; i < n; ++i)
    {
        AudioStreamBasicDescription format;
        const bool enabled = audio[i]->playable && GetAudioFormat(static_cast<uint16_t>(i), format) && table != nullptr &&
                             table->IsTrackEnabled(static_cast<uint32_t>(i));
        for (AVPlayerItemTrack& track : m_PlayerItem->tracks())
            if (track.assetTrack == audio[i])
                track.enabled = enabled;
        if (!enabled)
            continue;
        // The table cannot be null here, since enabled is false without one.
        if (!table->HasAudioOutputTarget(static_cast<uint32_t>(i)))
        {
            directNeeded = true;
            continue;
        }
        MTAudioProcessingTapRef tap = CreateTrackAudioTap(m_PlayerPriv, static_cast<uint16_t>(i));
        if (tap == nullptr)
            return false;
        m_AudioTaps[i] = tap;
        // IsReady holds playback back until this count is 0 again; the block queued by TapPrepare
        // lowers it.
        ++m_PendingAudioTaps;
        AVMutableAudioMixInputParameters parameters;
        parameters.trackID = audio[i]->trackID;
        parameters.setAudioTapProcessor(tap);
        mix.inputParameters.push_back(parameters);
    }
    // Sized for all audio tracks, not just the direct ones, so it shares the track numbering.
    // While it is empty the direct volume and mute setters do nothing.
    if (directNeeded)
        m_DirectAudioInfos.resize(n);
    m_PlayerItem->setAudioMix(&mix);
    return true;
}

MTAudioProcessingTapRef AVFoundationMediaLoader::CreateTrackAudioTap(PlayerPriv* owner, uint16_t trackIndex)
{
    MTAudioProcessingTapCallbacks callbacks;
    callbacks.version = kMTAudioProcessingTapCallbacksVersion_0;
    callbacks.clientInfo = owner;
    callbacks.init = &TapInit;
    callbacks.prepare = &TapPrepare;
    callbacks.process = &TapProcess;
    callbacks.finalize = &TapFinalize;
    MTAudioProcessingTapRef tap = nullptr;
    if (MTAudioProcessingTapCreate(nullptr, &callbacks, kMTAudioProcessingTapCreationFlag_PostEffects, &tap) != 0 || tap == nullptr)
        return nullptr;
    // TapInit receives just the owner, so the track number is filled in once the tap and its
    // storage exist.
    static_cast<VideoAudioTapStorage*>(MTAudioProcessingTapGetStorage(tap))->trackIndex = trackIndex;
    return tap;
}

// The storage made here lives as long as the tap and is deleted in TapFinalize.
void AVFoundationMediaLoader::TapInit(MTAudioProcessingTapRef, void* clientInfo, void** storageOut)
{
    VideoAudioTapStorage* storage = TEVRA_NEW(VideoAudioTapStorage, kMemVideo)();
    storage->owner = static_cast<PlayerPriv*>(clientInfo);
    *storageOut = storage;
}

// Called by the audio system before processing starts. With a loader the work is queued, because
// it uses the owner's table and changes the loader's state; without one it is done on the spot.
void AVFoundationMediaLoader::TapPrepare(MTAudioProcessingTapRef tap, CMItemCount maxFrames, const AudioStreamBasicDescription* format)
{
    VideoAudioTapStorage* storage = static_cast<VideoAudioTapStorage*>(MTAudioProcessingTapGetStorage(tap));
    if (storage == nullptr || storage->owner == nullptr || format == nullptr)
        return;
    const uint16_t channels = static_cast<uint16_t>(format->mChannelsPerFrame);
    const uint32_t rate = static_cast<uint32_t>(format->mSampleRate);
    // The track's provider (and its channel into the mixer) for the format, and the tap's
    // interleaving buffer; false when the table refuses the track.
    auto prepare = [storage, maxFrames, channels, rate](MediaComponent* table) {
        if (table == nullptr || !table->PrepareTrackAudio(storage->trackIndex, channels, rate))
            return false;
        if (AudioSampleProvider* provider = table->GetAudioSampleProvider(storage->trackIndex))
        {
            // The new reference is taken before the old one is dropped, so a provider that is the
            // same as before does not reach zero in between.
            provider->AddRef();
            if (storage->provider != nullptr)
                storage->provider->Release();
            storage->provider = provider;
        }
        // Room for the largest block in samples: 4096 frames of 2 channels need 8192. The buffer
        // grows but does not shrink.
        const size_t size = static_cast<size_t>(maxFrames) * channels;
        if (storage->buffer.size() < size)
        {
            storage->buffer.reserve(size);
            storage->buffer.resize(size);
        }
        return true;
    };
    AVFoundationMediaLoader* loader = storage->owner->loader;
    if (loader == nullptr)
    {
        prepare(storage->owner->playback);
        return;
    }
    loader->UpdateQueueAdd([loader, prepare] {
        if (!prepare(loader->m_PlayerPriv != nullptr ? loader->m_PlayerPriv->playback : nullptr))
            return;
        --loader->m_PendingAudioTaps;
        // Play was asked for but had to wait. With several taps this runs after each of them while
        // the state is 0; a Play that comes too early simply sets 0 again. The owner is known to
        // be set, as prepare fails without a table.
        if (loader->m_PlayState == 0 && loader->m_PlayerPriv->playRequestedReady != nullptr)
            loader->m_PlayerPriv->playRequestedReady(loader->m_PlayerPriv->playRequestedTarget);
    });
}

// Runs on the audio system's thread for every block of sound: fetches the track's samples,
// interleaves them and queues them with the provider. Each channel arrives in a buffer of its own.
void AVFoundationMediaLoader::TapProcess(MTAudioProcessingTapRef tap, CMItemCount frames, MTAudioProcessingTapFlags, AudioBufferList* list,
                                         CMItemCount* framesOut, MTAudioProcessingTapFlags* flagsOut)
{
    VideoAudioTapStorage* storage = static_cast<VideoAudioTapStorage*>(MTAudioProcessingTapGetStorage(tap));
    CMTimeRange range;
    CMItemCount got = 0;
    if (MTAudioProcessingTapGetSourceAudio(tap, frames, list, flagsOut, &range, &got) != 0 || list == nullptr || list->mNumberBuffers == 0)
        return;
    if (framesOut != nullptr)
        *framesOut = got;
    const uint32_t c = list->mNumberBuffers;
    size_t f = static_cast<size_t>(got);
    // Cuts the block to what the buffer holds: 5000 frames of 2 channels against 8192 samples
    // leave 4096 frames. Before the preparation has run the buffer is empty and no frame is
    // copied.
    if (storage->buffer.size() < c * f)
        f = storage->buffer.size() / c;
    for (uint32_t i = 0; i < c; ++i)
    {
        const float* source = static_cast<const float*>(list->mBuffers[i].mData);
        // Frame j of channel i goes to j * c + i; with two channels, frame 3 of the second lands
        // at index 7.
        for (size_t j = 0; j < f && source != nullptr; ++j)
            storage->buffer[j * c + i] = source[j];
        // The player's own output of the track goes silent: the engine plays it.
        list->mBuffers[i].mDataByteSize = 0;
    }
    PlayerPriv* owner = storage->owner;
    if (storage->stopped || owner == nullptr || owner->playback == nullptr || !owner->playback->IsTrackEnabled(storage->trackIndex))
        return;
    // A block without a numeric start and a positive duration has no place on the timeline. Its
    // samples are not queued, and what was queued before is discarded.
    const bool rangeUsable = CMTIME_IS_NUMERIC(range.start) && CMTIME_IS_NUMERIC(range.duration) && range.duration.epoch == 0 &&
                             range.duration.value > 0;
    if (rangeUsable && storage->provider != nullptr)
        storage->provider->QueueSampleFrames(storage->buffer.data(), static_cast<uint32_t>(f));
    else if (!rangeUsable)
        owner->playback->DiscardQueuedAudio();
}

// Gives back the provider reference taken in TapPrepare, then the storage itself.
void AVFoundationMediaLoader::TapFinalize(MTAudioProcessingTapRef tap)
{
    VideoAudioTapStorage* storage = static_cast<VideoAudioTapStorage*>(MTAudioProcessingTapGetStorage(tap));
    if (storage == nullptr)
        return;
    if (storage->provider != nullptr)
        storage->provider->Release();
    TEVRA_DELETE(storage, kMemVideo);
}

bool AVFoundationMediaLoader::IsReady() const
{
    return m_Player && m_PlayerReady && m_PendingAudioTaps == 0;
}

int32_t AVFoundationMediaLoader::GetTimeScale() const
{
    // A nanosecond scale stands in until the track's own is known.
    return m_AssetTracksReady ? m_TimeScale : 1000000000;
}

uint32_t AVFoundationMediaLoader::GetWidth() const
{
    if (!m_AssetTracksReady)
        return 0;
    const uint32_t width = static_cast<uint32_t>(m_TrackWidth);
    // With split alpha half of each frame's width carries the alpha, so a track 3840 wide reports
    // 1920.
    return m_HasSplitAlpha ? width >> 1 : width;
}

uint32_t AVFoundationMediaLoader::GetHeight() const
{
    return m_AssetTracksReady ? static_cast<uint32_t>(m_TrackHeight) : 0;
}

int32_t AVFoundationMediaLoader::GetPixelFormat() const
{
    // Known from construction, so this holds even before the tracks are read.
    if (m_HasSplitAlpha)
        return 1;
    return m_AssetTracksReady && m_SourceHasAlpha ? 1 : 0;
}

CMTime AVFoundationMediaLoader::GetCurrentTime() const
{
    if (!IsReady())
        return kCMTimeZero;
    // While the multiplier changes, the player's clock does not match it yet, so the seek target
    // is reported instead.
    if (m_ChangingCompositionRateMultiplier)
        return m_PendingSeekTime;
    return CMTimeMultiply(m_Player->currentTime(), m_CompositionRateMultiplier);
}

void AVFoundationMediaLoader::SetEffectivePlayerRate(float rate)
{
    if (!m_Player)
        return;
    m_Player->setRate(rate);
}

// Play state 0 means requested but not ready, 1 playing, 2 paused or stopped. Restarting the frame
// clock keeps the time spent paused from counting as a streaming problem.
void AVFoundationMediaLoader::Play()
{
    if (IsReady())
    {
        SetEffectivePlayerRate(m_PlaybackRate);
        m_PlayState = 1;
        m_LastProducedPixelBufferTime = MediaClockNow();
    }
    else
        m_PlayState = 0;
}

// Works before the loader is ready too, where it withdraws a waiting play request.
void AVFoundationMediaLoader::Pause()
{
    if (m_Player)
        m_Player->pause();
    m_PlayState = 2;
}

void AVFoundationMediaLoader::Stop()
{
    if (IsReady())
    {
        m_Player->pause();
        // Asking for callbacks with none given replaces the stored completion, so one left from an
        // earlier seek is not called for this one.
        SeekTo(kCMTimeZero, true, nullptr, nullptr, kCMTimeZero, kCMTimeZero);
    }
    m_PlayState = 2;
}

void AVFoundationMediaLoader::SetPlaybackRate(float rate)
{
    m_PlaybackRate = rate;
    // Setting a rate other than 0 starts an AVPlayer, so in the other states the value is just
    // kept for the next Play.
    if (m_PlayState == 1)
        SetEffectivePlayerRate(rate);
}

// Has no effect until the loader is ready, so a loop wish made earlier has to be repeated. With no
// action at the end the player keeps its rate, and the seek in the end notice carries on from the
// start.
void AVFoundationMediaLoader::SetLoop(bool loop)
{
    if (!IsReady())
        return;
    m_Looping = loop;
    m_Player->setActionAtItemEnd(loop ? AVPlayerActionAtItemEndNone : AVPlayerActionAtItemEndPause);
}

bool AVFoundationMediaLoader::CanStep() const
{
    return m_PlayerItem && m_PlayerItem->canStepForward();
}

void AVFoundationMediaLoader::StepForward()
{
    if (CanStep())
        m_Player->stepByCount(1);
}

void AVFoundationMediaLoader::SeekTo(CMTime time)
{
    SeekTo(time, false, nullptr, nullptr, kCMTimeZero, kCMTimeZero);
}

// Takes a time in the movie's scale and converts it to the item's. There is one slot for the
// completion: a later seek with callbacks replaces it, one without leaves it alone.
void AVFoundationMediaLoader::SeekTo(CMTime time, bool doCallbacks, Callback completion, void* target, CMTime before, CMTime after)
{
    if (!m_Player)
        return;
    if (doCallbacks)
    {
        m_SeekCompletedCallback = completion;
        m_SeekCompletedCallbackTarget = target;
    }
    m_PendingSeekTime = time;
    m_Player->seekToTime(DivideTime(time, m_CompositionRateMultiplier), before, after, [this, doCallbacks](bool finished) {
        // A seek that a newer one interrupts ends unfinished. The pending time then belongs to the
        // newer seek and must stay.
        if (!finished)
            return;
        UpdateQueueAdd([this, doCallbacks] {
            // Invalid means no seek is pending, which lets copyPixelBufferForItemTime watch for
            // missing frames again.
            m_PendingSeekTime = kCMTimeInvalid;
            m_LastProducedPixelBufferTime = MediaClockNow();
            if (m_ChangingCompositionRateMultiplier)
            {
                m_ChangingCompositionRateMultiplier = false;
                SetEffectivePlayerRate(m_PlaybackRate);
            }
            if (doCallbacks && m_SeekCompletedCallback != nullptr)
                m_SeekCompletedCallback(m_SeekCompletedCallbackTarget);
        });
    });
}

// Returns null when there is no new frame for the time, which is normal between frames. The loader
// keeps no reference to a buffer it returns.
CVPixelBuffer* AVFoundationMediaLoader::copyPixelBufferForItemTime(CMTime time)
{
    if (!m_VideoOutput)
        return nullptr;
    const CMTime itemTime = DivideTime(time, m_CompositionRateMultiplier);
    if (m_VideoOutput->hasNewPixelBufferForItemTime(itemTime))
    {
        if (CVPixelBuffer* buffer = m_VideoOutput->copyPixelBufferForItemTime(itemTime, nullptr))
        {
            m_LastProducedPixelBufferTime = MediaClockNow();
            m_HaveReportedConnectivityError = false;
            return buffer;
        }
    }
    if (!m_HaveReportedConnectivityError && m_PlayState == 1 && !CMTIME_IS_VALID(m_PendingSeekTime) && IsNetworkURL())
    {
        const double rate = m_Player ? m_Player->rate() : 0.0;
        // Two frame intervals, but at least five seconds: 30 frames at rate 1 give 5 s, a quarter
        // frame per second gives 8 s. A rate or frame rate of 0 also gives 5 s.
        const double threshold = std::max(rate * m_FrameRate > 0.0 ? 2.0 / (m_FrameRate * rate) : 0.0, 5.0);
        if (MediaClockNow() - m_LastProducedPixelBufferTime > threshold)
        {
            // Set before the report, so that it comes once per interruption; the next frame
            // delivered clears it.
            m_HaveReportedConnectivityError = true;
            ReportError("Player having difficulty streaming video \"%s\"", m_Asset->URL().c_str());
        }
    }
    return nullptr;
}

core::string AVFoundationMediaLoader::GetAudioLanguageCode(uint16_t track) const
{
    if (!m_Asset)
        return core::string();
    std::vector<const AVAssetTrack*> audio = m_Asset->tracksWithMediaType(AVMediaTypeAudio);
    if (track >= audio.size())
        return core::string();
    return core::string(audio[track]->languageCode.c_str());
}

bool AVFoundationMediaLoader::GetAudioFormat(uint16_t track, AudioStreamBasicDescription& format) const
{
    if (!m_Asset)
        return false;
    std::vector<const AVAssetTrack*> audio = m_Asset->tracksWithMediaType(AVMediaTypeAudio);
    if (track >= audio.size() || audio[track]->channelsPerFrame == 0 || audio[track]->sampleRate <= 0.0)
        return false;
    // Written after the checks, so a failed call leaves the caller's format as it was. 32 bits
    // matches the float samples the taps handle.
    format = AudioStreamBasicDescription();
    format.mChannelsPerFrame = audio[track]->channelsPerFrame;
    format.mSampleRate = audio[track]->sampleRate;
    format.mBitsPerChannel = 32;
    return true;
}

// The caller gets a reference of its own and must release it. Null for a track without a tap or
// one whose preparation has not run.
AudioSampleProvider* AVFoundationMediaLoader::GetSampleProvider(uint16_t track) const
{
    if (track >= m_AudioTaps.size() || m_AudioTaps[track] == nullptr)
        return nullptr;
    VideoAudioTapStorage* storage = static_cast<VideoAudioTapStorage*>(MTAudioProcessingTapGetStorage(m_AudioTaps[track]));
    if (storage == nullptr || storage->provider == nullptr)
        return nullptr;
    storage->provider->AddRef();
    return storage->provider;
}

bool AVFoundationMediaLoader::HasEnabledAudioSource(uint16_t track) const
{
    if (track >= m_AudioTaps.size() || m_AudioTaps[track] == nullptr || m_PlayerPriv == nullptr || m_PlayerPriv->playback == nullptr)
        return false;
    return m_PlayerPriv->playback->IsTrackEnabled(track) && m_PlayerPriv->playback->HasAudioOutputTarget(track);
}

uint16_t AVFoundationMediaLoader::GetAudioChannelCount(uint16_t track) const
{
    if (!IsReady())
        return 0;
    // For a track the engine plays, the provider's value counts and is 0 while there is no
    // provider; other tracks answer from the asset.
    if (HasEnabledAudioSource(track))
    {
        AudioSampleProvider* provider = GetSampleProvider(track);
        const uint16_t channels = provider != nullptr ? provider->GetChannelCount() : 0;
        if (provider != nullptr)
            provider->Release();
        return channels;
    }
    AudioStreamBasicDescription format;
    return GetAudioFormat(track, format) ? static_cast<uint16_t>(format.mChannelsPerFrame) : 0;
}

uint32_t AVFoundationMediaLoader::GetAudioSampleRate(uint16_t track) const
{
    if (!IsReady())
        return 0;
    if (HasEnabledAudioSource(track))
    {
        AudioSampleProvider* provider = GetSampleProvider(track);
        const uint32_t rate = provider != nullptr ? provider->GetSampleRate() : 0;
        if (provider != nullptr)
            provider->Release();
        return rate;
    }
    AudioStreamBasicDescription format;
    return GetAudioFormat(track, format) ? static_cast<uint32_t>(format.mSampleRate) : 0;
}

void AVFoundationMediaLoader::SetDirectAudioVolume(float volume, uint16_t track)
{
    if (track >= m_DirectAudioInfos.size() || m_DirectAudioInfos[track].volume == volume)
        return;
    m_DirectAudioInfos[track].volume = volume;
    // A muted track just remembers the volume; SetDirectAudioMute applies it when the sound comes
    // back.
    if (m_DirectAudioInfos[track].mute != 0 || !m_PlayerItem)
        return;
    std::vector<const AVAssetTrack*> audio = m_Asset->tracksWithMediaType(AVMediaTypeAudio);
    if (track >= audio.size())
        return;
    AVMutableAudioMix mix;
    AVMutableAudioMixInputParameters parameters;
    parameters.trackID = audio[track]->trackID;
    parameters.setVolumeAtTime(volume, kCMTimeZero);
    mix.inputParameters.push_back(parameters);
    m_PlayerItem->setAudioMix(&mix);
}

float AVFoundationMediaLoader::GetDirectAudioVolume(uint16_t track) const
{
    return track < m_DirectAudioInfos.size() ? m_DirectAudioInfos[track].volume : 0.0f;
}

void AVFoundationMediaLoader::SetDirectAudioMute(bool mute, uint16_t track)
{
    if (track >= m_DirectAudioInfos.size() || (m_DirectAudioInfos[track].mute != 0) == mute)
        return;
    m_DirectAudioInfos[track].mute = mute ? 1 : 0;
    if (!m_PlayerItem)
        return;
    std::vector<const AVAssetTrack*> audio = m_Asset->tracksWithMediaType(AVMediaTypeAudio);
    if (track >= audio.size())
        return;
    AVMutableAudioMix mix;
    AVMutableAudioMixInputParameters parameters;
    parameters.trackID = audio[track]->trackID;
    // The stored volume survives muting: at 0.8 a mute sends 0 and the unmute sends 0.8 again.
    parameters.setVolumeAtTime(mute ? 0.0f : m_DirectAudioInfos[track].volume, kCMTimeZero);
    mix.inputParameters.push_back(parameters);
    m_PlayerItem->setAudioMix(&mix);
}

bool AVFoundationMediaLoader::GetDirectAudioMute(uint16_t track) const
{
    return track < m_DirectAudioInfos.size() && m_DirectAudioInfos[track].mute != 0;
}

// Answers the asset's requests for bytes of the file slice. True means the request was taken and
// finished here, false that it could not be served: foreign scheme, no provider, no buffer or
// nothing read.
bool AVFoundationMediaLoader::shouldWaitForLoadingOfRequestedResource(AVAssetResourceLoadingRequest* request)
{
    if (request == nullptr || AVURLScheme(request->URL()) != kVideoURLScheme || m_DataProvider == nullptr)
        return false;
    if (AVAssetResourceLoadingContentInformationRequest* information = request->contentInformationRequest())
    {
        information->contentType = kVideoContentType;
        information->contentLength = m_DataProvider->GetSize();
        information->byteRangeAccessSupported = true;
    }
    AVAssetResourceLoadingDataRequest* data = request->dataRequest();
    if (data == nullptr)
    {
        request->finishLoading();
        return true;
    }
    uint64_t remaining = data->requestedLength();
    uint64_t offset = data->requestedOffset();
    const uint64_t chunk = m_ReadChunkSize != 0 ? m_ReadChunkSize : kDefaultReadChunk;
    // At least this much is delivered before the loop stops early. With the defaults a 20 MiB
    // request ends after two reads of 4 MiB, provided both are full.
    const uint64_t limit = m_ReadChunkSize != 0 ? 8 * m_ReadChunkSize : kDefaultReadLimit;
    VideoReadBufferPool& pool = VideoReadBufferPool::Get();
    do
    {
        const size_t n = static_cast<size_t>(std::min(chunk, remaining));
        void* buffer = pool.Take(n);
        if (buffer == nullptr)
            return false;
        uint64_t got = 0;
        {
            // Held for the read alone, since the provider has no lock of its own; handing the data
            // to the player happens outside it.
            SimpleLock::AutoLock lock(m_DataProviderLock);
            got = m_DataProvider->ReadAt(offset, n, buffer);
        }
        // The data object owns the buffer and returns it to the pool when its last reference goes.
        // It is given back with the size it was taken with, n, even if fewer bytes were read.
        NSData* bytes = new NSData(buffer, static_cast<size_t>(got), [n](void* p, size_t) { VideoReadBufferPool::Get().GiveBack(p, n); });
        if (got == 0 && n > 0)
        {
            bytes->release();
            return false;
        }
        data->respondWithData(bytes);
        bytes->release();
        // Counts what was really read, so a short read is followed by one that starts right behind
        // it.
        remaining -= got;
        if (remaining == 0 || request->isCancelled())
            break;
        offset += got;
    } while (data->requestedLength() - remaining < limit);
    request->finishLoading();
    return true;
}

// The order matters: late results are invalidated, then observers go before the item is taken out
// of the player, so none of them runs into a half-closed loader. It can be called at any stage,
// since each object is tested first.
void AVFoundationMediaLoader::Close()
{
    ++m_OpenGeneration;
    if (m_Player)
        m_Player->pause();
    if (m_PlayerItem)
    {
        m_PlayerItem->setStatusObserver(nullptr);
        m_PlayerItem->didPlayToEndTime = nullptr;
        m_PlayerItem->failedToPlayToEndTime = nullptr;
        m_PlayerItem->playbackStalled = nullptr;
        if (m_VideoOutput)
            m_PlayerItem->removeOutput(m_VideoOutput.get());
        // Done before the taps are released, so the item lets go of them first.
        m_PlayerItem->setAudioMix(nullptr);
    }
    if (m_Player)
    {
        m_Player->setCurrentItemObserver(nullptr);
        m_Player->replaceCurrentItemWithPlayerItem(nullptr);
    }
    if (m_Asset)
        m_Asset->resourceLoader().setDelegate(nullptr);
    for (MTAudioProcessingTap*& tap : m_AudioTaps)
    {
        if (tap != nullptr)
            tap->release();
        tap = nullptr;
    }
    m_AudioTaps.clear();
    m_VideoOutput.reset();
    m_PlayerItem.reset();
    m_Player.reset();
    // The asset's loading thread ends here; its completion posts into a generation already gone.
    m_Asset.reset();
    m_CompositionRateMultiplier = 0;
    m_PendingSeekTime = kCMTimeInvalid;
    m_ChangingCompositionRateMultiplier = false;
    if (m_DataProvider != nullptr)
        TEVRA_DELETE(m_DataProvider, kMemVideo);
    m_DataProvider = nullptr;
    m_TrackWidth = m_TrackHeight = 0.0;
    m_Duration = 0.0;
    m_PlaybackRate = 1.0f;
    m_SourceHasAlpha = false;
    m_PlayerReady = false;
    m_PendingAudioTaps = 0;
    m_PlayerItemReady = false;
    m_AssetTracksReady = false;
    m_FailedLoadTracksAttempts = 0;
    m_PlayState = 2;
    m_Status = 0;
    m_LastProducedPixelBufferTime = -1e300;
    m_HaveReportedConnectivityError = false;
    m_Looping = false;
    // Queued blocks may still run after this; they find the callbacks null and the player item
    // gone. The owner has to set its callbacks again for the next movie.
    m_ErrorCallback = nullptr;
    m_ReadyCallback = nullptr;
    m_ReachedEndCallback = nullptr;
    m_SeekCompletedCallback = nullptr;
    m_ErrorCallbackTarget = m_ReadyCallbackTarget = m_ReachedEndCallbackTarget = m_SeekCompletedCallbackTarget = nullptr;
    m_Initialized = false;
}
