/*
 * Decodes an asset's movie on demand, driven by the item time its callers pass in. Pictures and
 * sound come from two demuxers opened on the same asset, so each is read at its own pace. A video
 * output asks for a time, the item decodes forward until that picture is current, and a serial
 * number tells the output whether it already copied it. Audio is pushed instead: FeedAudio hands
 * samples to the taps of the audio mix until they catch up with the given time. Decoding runs
 * forward only; going back takes a Seek, which resets both sides.
 */
#include "Platform/AVFoundation/AVPlayerItem.h"

#include <algorithm>
#include <cmath>

const char AVAudioTimePitchAlgorithmTimeDomain[] = "TimeDomain";
const char AVAudioTimePitchAlgorithmVarispeed[] = "Varispeed";

namespace
{
// The longest block a tap receives at once.
constexpr uint32_t kTapMaxFrames = 4096;
}

// The tap pointer starts out null here, so the setter only adds a reference for this copy. Copying
// the raw pointer would leave two owners sharing one reference.
AVMutableAudioMixInputParameters::AVMutableAudioMixInputParameters(const AVMutableAudioMixInputParameters& other)
    : trackID(other.trackID), volume(other.volume), hasVolume(other.hasVolume)
{
    setAudioTapProcessor(other.audioTapProcessor);
}

AVMutableAudioMixInputParameters& AVMutableAudioMixInputParameters::operator=(const AVMutableAudioMixInputParameters& other)
{
    if (this != &other)
    {
        trackID = other.trackID;
        volume = other.volume;
        hasVolume = other.hasVolume;
        setAudioTapProcessor(other.audioTapProcessor);
    }
    return *this;
}

AVMutableAudioMixInputParameters::~AVMutableAudioMixInputParameters()
{
    setAudioTapProcessor(nullptr);
}

// Retains the new tap before releasing the old one, so setting the tap already held cannot drop
// its last reference in between. Null just lets go of the current tap.
void AVMutableAudioMixInputParameters::setAudioTapProcessor(MTAudioProcessingTap* tap)
{
    if (tap != nullptr)
        tap->retain();
    if (audioTapProcessor != nullptr)
        audioTapProcessor->release();
    audioTapProcessor = tap;
}

// Asking decodes the item forward to the time, which moves the current picture for every output of
// the item. m_LastSerial is left alone, so repeated calls keep answering true until
// copyPixelBufferForItemTime takes the picture.
bool AVPlayerItemVideoOutput::hasNewPixelBufferForItemTime(CMTime itemTime)
{
    if (m_Item == nullptr || !CMTIME_IS_NUMERIC(itemTime))
        return false;
    std::string error;
    if (!m_Item->DecodeVideoTo(CMTimeGetSeconds(itemTime), error))
        return false;
    return m_Item->GetPictureSerial() != 0 && m_Item->GetPictureSerial() != m_LastSerial;
}

CVPixelBuffer* AVPlayerItemVideoOutput::copyPixelBufferForItemTime(CMTime itemTime, CMTime* itemTimeForDisplay)
{
    if (m_Item == nullptr || !CMTIME_IS_NUMERIC(itemTime))
        return nullptr;
    std::string error;
    if (!m_Item->DecodeVideoTo(CMTimeGetSeconds(itemTime), error))
        return nullptr;
    double seconds = 0.0;
    CVPixelBuffer* buffer = m_Item->CopyCurrentPicture(&seconds);
    if (buffer != nullptr)
    {
        // Only a copy marks the picture as seen. With the item at serial 7 and this output at 6,
        // both are 7 afterwards, and hasNewPixelBufferForItemTime stays false until picture 8
        // comes due.
        m_LastSerial = m_Item->GetPictureSerial();
        // Reports the picture's own time, not the one asked for: with pictures at 0.04 s and 0.08
        // s, a request for 0.05 s gives 0.04 s.
        if (itemTimeForDisplay != nullptr)
            *itemTimeForDisplay = CMTimeMakeWithSeconds(seconds, 1000000000);
    }
    return buffer;
}

std::shared_ptr<AVPlayerItem> AVPlayerItem::playerItemWithAsset(const std::shared_ptr<AVURLAsset>& asset)
{
    if (!asset)
        return nullptr;
    std::shared_ptr<AVPlayerItem> item(new AVPlayerItem(asset));
    // Runs before the caller holds the item, so no observer can be set yet; setStatusObserver
    // reports the outcome by calling its observer at once.
    item->Open();
    return item;
}

AVPlayerItem::~AVPlayerItem()
{
    // The item does not own its outputs. Clearing their back pointer makes an output that outlives
    // the item answer false or null.
    for (AVPlayerItemVideoOutput* output : m_Outputs)
        output->m_Item = nullptr;
}

void AVPlayerItem::Open()
{
    for (const AVAssetTrack& track : m_Asset->tracks())
        m_Tracks.push_back(AVPlayerItemTrack{&track, true});
    std::string error;
    if (!m_Asset->OpenDemuxer(m_Movie, error))
    {
        SetStatus(AVPlayerItemStatusFailed, "The movie cannot be opened: " + error);
        return;
    }
    // A movie without video passes this check; one whose video cannot be decoded fails as a whole,
    // even if its sound could be.
    if (m_Movie.HasVideo() && !m_Movie.GetVideoTrack().decodable)
    {
        SetStatus(AVPlayerItemStatusFailed, "The video codec \"" + m_Movie.GetVideoTrack().codecName + "\" is not supported.");
        return;
    }
    if (!m_Movie.GetAudioTracks().empty() && !m_Asset->OpenDemuxer(m_Sound, error))
    {
        SetStatus(AVPlayerItemStatusFailed, "The movie's sound cannot be opened: " + error);
        return;
    }
    // One feed per audio track, indexed by the demuxer's track number. FeedAudio relies on this
    // size matching the track list.
    m_AudioFeeds.resize(m_Sound.GetAudioTracks().size());
    SetStatus(AVPlayerItemStatusReadyToPlay, std::string());
}

void AVPlayerItem::SetStatus(AVPlayerItemStatus status, const std::string& error)
{
    m_Status = status;
    m_Error = error;
    // Status and error are both stored first, so an observer that reads them sees a matching pair.
    if (m_StatusObserver)
        m_StatusObserver();
}

void AVPlayerItem::setStatusObserver(std::function<void()> observer)
{
    m_StatusObserver = std::move(observer);
    if (m_StatusObserver)
        m_StatusObserver();
}

double AVPlayerItem::GetDurationSeconds() const
{
    // The video track's length wins over the movie's, so with 10.0 s of pictures in a 10.2 s movie
    // the item ends at 10.0 s.
    if (m_Movie.HasVideo() && m_Movie.GetVideoTrack().durationSeconds > 0.0)
        return m_Movie.GetVideoTrack().durationSeconds;
    return m_Movie.GetDurationSeconds();
}

CMTime AVPlayerItem::duration() const
{
    if (m_Status != AVPlayerItemStatusReadyToPlay)
        return kCMTimeInvalid;
    return CMTimeMakeWithSeconds(GetDurationSeconds(), 1000000000);
}

double AVPlayerItem::GetVideoFrameDuration() const
{
    const double rate = m_Movie.HasVideo() ? m_Movie.GetVideoTrack().frameRate : 0.0;
    return rate > 0.0 ? 1.0 / rate : 0.0;
}

void AVPlayerItem::addOutput(AVPlayerItemVideoOutput* output)
{
    if (output == nullptr || std::find(m_Outputs.begin(), m_Outputs.end(), output) != m_Outputs.end())
        return;
    output->m_Item = this;
    // Serials start at 1, so 0 makes a picture that is already current count as new for this
    // output.
    output->m_LastSerial = 0;
    m_Outputs.push_back(output);
}

void AVPlayerItem::removeOutput(AVPlayerItemVideoOutput* output)
{
    auto found = std::find(m_Outputs.begin(), m_Outputs.end(), output);
    if (found == m_Outputs.end())
        return;
    output->m_Item = nullptr;
    m_Outputs.erase(found);
}

void AVPlayerItem::setAudioMix(const AVMutableAudioMix* mix)
{
    // The copy holds its own references to the taps, so the caller may drop its mix afterwards.
    // Null leaves an empty mix and releases the taps of the old one.
    m_AudioMix = mix != nullptr ? *mix : AVMutableAudioMix();
}

bool AVPlayerItem::Seek(double seconds)
{
    if (m_Status != AVPlayerItemStatusReadyToPlay)
        return false;
    seconds = std::clamp(seconds, 0.0, std::max(0.0, GetDurationSeconds()));
    m_Time = seconds;
    if (m_Movie.HasVideo())
    {
        if (!m_Movie.Seek(seconds))
            return false;
        // m_Serial is not reset: the first picture after a seek gets a fresh number, so outputs
        // see it as new even if it is the one they copied last.
        m_HaveCurrent = m_HaveNext = m_VideoEnded = false;
    }
    if (m_Sound.IsOpen())
    {
        m_Sound.Seek(seconds);
        for (AudioFeed& feed : m_AudioFeeds)
        {
            // Drops samples decoded for the old position and clears the ended mark. Counting then
            // restarts from the new start time.
            feed = AudioFeed();
            feed.startSeconds = seconds;
        }
    }
    return true;
}

// Keeps one picture of lookahead: m_Next is decoded early and waits until its time comes. Pictures
// that are already late are passed over within one call, each still raising the serial. A time
// before the current picture changes nothing.
bool AVPlayerItem::DecodeVideoTo(double seconds, std::string& error)
{
    if (m_Status != AVPlayerItemStatusReadyToPlay || !m_Movie.HasVideo())
        return false;
    for (;;)
    {
        if (!m_HaveNext && !m_VideoEnded)
        {
            m_HaveNext = m_Movie.NextVideoFrame(m_Next);
            if (!m_HaveNext)
            {
                // Set for a failure as well as for the real end, so no further decoding is tried
                // until Seek clears it.
                m_VideoEnded = true;
                if (!m_Movie.GetLastError().empty())
                {
                    error = m_Movie.GetLastError();
                    return false;
                }
            }
        }
        // The next picture becomes current once its time has come (the first one at once).
        if (m_HaveNext && (!m_HaveCurrent || m_Next.seconds <= seconds + 1e-6))
        {
            // The tolerance in the test above absorbs rounding to nanoseconds: a picture at 1/30 s
            // is still due when the time arrives as 0.033333333 s.
            std::swap(m_Current, m_Next);
            m_HaveCurrent = true;
            m_HaveNext = false;
            ++m_Serial;
            continue;
        }
        return m_HaveCurrent;
    }
}

CVPixelBuffer* AVPlayerItem::CopyCurrentPicture(double* pictureSeconds)
{
    if (!m_HaveCurrent)
        return nullptr;
    if (pictureSeconds != nullptr)
        *pictureSeconds = m_Current.seconds;
    return new CVPixelBuffer(m_Current.width, m_Current.height, m_Current.bgra);
}

// An item that is not ready or has no sound returns true, since having nothing to feed is no
// decoding failure. Tracks that are disabled, missing or not decodable are skipped in the same
// way.
bool AVPlayerItem::FeedAudio(double seconds, std::string& error)
{
    if (m_Status != AVPlayerItemStatusReadyToPlay || !m_Sound.IsOpen())
        return true;
    const std::vector<MovieAudioTrackInfo>& infos = m_Sound.GetAudioTracks();
    for (const AVMutableAudioMixInputParameters& parameters : m_AudioMix.inputParameters)
    {
        MTAudioProcessingTap* tap = parameters.audioTapProcessor;
        if (tap == nullptr)
            continue;
        const AVPlayerItemTrack* itemTrack = nullptr;
        for (const AVPlayerItemTrack& track : m_Tracks)
            if (track.assetTrack->trackID == parameters.trackID && track.assetTrack->mediaType == AVMediaTypeAudio)
                itemTrack = &track;
        if (itemTrack == nullptr || !itemTrack->enabled)
            continue;
        const size_t index = itemTrack->assetTrack->demuxerTrack;
        if (index >= infos.size() || !infos[index].decodable)
            continue;
        const MovieAudioTrackInfo& info = infos[index];
        AudioFeed& feed = m_AudioFeeds[index];
        if (!tap->IsPrepared())
        {
            AudioStreamBasicDescription format;
            format.mSampleRate = info.sampleRate;
            format.mChannelsPerFrame = info.channels;
            format.mBitsPerChannel = 32;
            // Samples go out one channel per buffer, so a frame in a buffer is a single 4-byte
            // float whatever the channel count.
            format.mBytesPerFrame = 4;
            format.mFramesPerPacket = 1;
            format.mBytesPerPacket = 4;
            tap->Prepare(kTapMaxFrames, format);
        }
        // The total due since the last seek, not the amount for this call. With a start of 10 s, a
        // time of 10.5 s and 48000 Hz, 24000 frames are due, and the loop feeds what samplesFed
        // lacks of that.
        const uint64_t wanted = static_cast<uint64_t>(std::max(0.0, seconds - feed.startSeconds) * info.sampleRate);
        while (feed.samplesFed < wanted)
        {
            if (feed.pending.empty())
            {
                if (feed.ended)
                    break;
                double start = 0.0;
                if (!m_Sound.NextAudioSamples(index, feed.pending, start))
                {
                    feed.ended = true;
                    if (!m_Sound.GetLastError().empty())
                    {
                        error = m_Sound.GetLastError();
                        return false;
                    }
                    break;
                }
                // Goes round again because a successful read may still have left pending empty.
                continue;
            }
            const uint64_t available = feed.pending.size() / info.channels;
            // A block is limited by what is decoded, what is due and the maximum promised in
            // Prepare. With enough decoded, 24000 frames go out as five blocks of 4096 and one of
            // 3520.
            const uint32_t frames = static_cast<uint32_t>(std::min<uint64_t>({available, wanted - feed.samplesFed, kTapMaxFrames}));
            m_Planar.resize(static_cast<size_t>(frames) * info.channels);
            float* planes[AudioBufferList::kMaxBuffers] = {};
            for (uint32_t c = 0; c < info.channels && c < AudioBufferList::kMaxBuffers; ++c)
            {
                // Each channel gets its own run of frames in m_Planar: for 100 stereo frames, the
                // left plane starts at 0 and the right one at 100.
                planes[c] = m_Planar.data() + static_cast<size_t>(c) * frames;
                for (uint32_t f = 0; f < frames; ++f)
                    planes[c][f] = feed.pending[static_cast<size_t>(f) * info.channels + c];
            }
            const int32_t scale = static_cast<int32_t>(info.sampleRate);
            // Block times are counted in samples, so they join without drift: from 10 s at 48000
            // Hz the first block starts at 480000 and, after 4096 frames, the next at 484096.
            const int64_t first = static_cast<int64_t>(std::llround(feed.startSeconds * info.sampleRate)) + static_cast<int64_t>(feed.samplesFed);
            CMTimeRange range{CMTimeMake(first, scale), CMTimeMake(frames, scale)};
            tap->Process(planes, info.channels, frames, range);
            feed.pending.erase(feed.pending.begin(), feed.pending.begin() + static_cast<ptrdiff_t>(frames) * info.channels);
            feed.samplesFed += frames;
        }
    }
    return true;
}
