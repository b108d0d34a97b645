/*
 * Turns a movie URL into track, duration and playability facts, loaded on a background thread. The
 * URL helpers decide how the bytes are reached: a file path goes straight to the demuxer, a
 * private scheme through the resource loader. A load starts by waiting for the previous one, opens
 * a demuxer of its own, gathers results in locals and publishes them together under m_Mutex before
 * it calls the completion. The same mutex guards the cancel flag, which resource-loader reads
 * check. The track list and duration are read without the lock, so callers wait for a loaded
 * status first.
 */
#include "Platform/AVFoundation/AVAsset.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

const char AVMediaTypeVideo[] = "vide";
const char AVMediaTypeAudio[] = "soun";

// Works byte by byte, so a space becomes "%20" and a two-byte UTF-8 letter becomes two escapes.
// '/' is kept so that paths stay readable; '%', '?' and '#' are escaped, which lets AVFileURLPath
// restore the same path.
std::string AVPercentEscape(const std::string& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Unsigned on purpose: a negative char would be invalid for isalnum and would give c >> 4 an
    // index outside kHex.
    for (unsigned char c : text)
    {
        if (std::isalnum(c) || strchr("-._~/!$&'()*+,;=:@", c) != nullptr)
            out += static_cast<char>(c);
        else
        {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string AVFileURLWithPath(const std::string& path)
{
    return "file://" + AVPercentEscape(path);
}

std::string AVURLScheme(const std::string& url)
{
    size_t i = 0;
    while (i < url.size() && (std::isalnum(static_cast<unsigned char>(url[i])) || url[i] == '+' || url[i] == '-' || url[i] == '.'))
        ++i;
    if (i == 0 || i >= url.size() || url[i] != ':' || !std::isalpha(static_cast<unsigned char>(url[0])))
        return std::string();
    std::string scheme = url.substr(0, i);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return scheme;
}

std::string AVFileURLPath(const std::string& url)
{
    if (AVURLScheme(url) != "file")
        return std::string();
    std::string rest = url.substr(5);
    if (rest.compare(0, 2, "//") == 0)
        rest = rest.substr(2);
    std::string out;
    for (size_t i = 0; i < rest.size(); ++i)
    {
        // The bound makes sure both digits exist and the isxdigit checks keep stoi from throwing.
        // A '%' without two hex digits after it is copied as it stands.
        if (rest[i] == '%' && i + 2 < rest.size() && std::isxdigit(static_cast<unsigned char>(rest[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(rest[i + 2])))
        {
            out += static_cast<char>(std::stoi(rest.substr(i + 1, 2), nullptr, 16));
            i += 2;
        }
        else
            out += rest[i];
    }
    return out;
}

std::shared_ptr<AVURLAsset> AVURLAsset::URLAssetWithURL(const std::string& url)
{
    if (url.empty())
        return nullptr;
    // The constructor is private, so make_shared could not reach it.
    return std::shared_ptr<AVURLAsset>(new AVURLAsset(url));
}

AVURLAsset::~AVURLAsset()
{
    // Cancel before joining, so that a load reading through the resource loader gets 0 bytes at
    // its next read and ends sooner. The join is needed because the thread works on this object's
    // members.
    cancelLoading();
    if (m_Loader.joinable())
        m_Loader.join();
}

void AVURLAsset::cancelLoading()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Cancelled = true;
}

void AVURLAsset::waitUntilLoaded()
{
    std::thread loader;
    {
        // The thread is moved out under the lock but joined outside it: Load takes the same mutex
        // to publish, so joining while holding it would deadlock.
        std::lock_guard<std::mutex> lock(m_Mutex);
        loader = std::move(m_Loader);
    }
    // When called from the completion, this is the loading thread itself. It cannot join itself,
    // so the handle is detached instead.
    if (loader.joinable() && loader.get_id() != std::this_thread::get_id())
        loader.join();
    else if (loader.joinable())
        loader.detach();
}

void AVURLAsset::loadValuesAsynchronouslyForKeys(const std::vector<std::string>& keys, std::function<void()> completion)
{
    // Must come before the lock and before m_Loader is assigned: assigning to a std::thread that
    // is still joinable terminates the program.
    waitUntilLoaded();
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Cancelled = false;
    m_Status = AVKeyValueStatusLoading;
    // Replaces the earlier key list, so a key asked for only in a previous load reports Unknown
    // again.
    m_LoadedKeys = keys;
    // The thread keeps the asset alive only through this pointer: the asset's destructor joins it.
    m_Loader = std::thread([this, keys, completion] { Load(keys, completion); });
}

AVKeyValueStatus AVURLAsset::statusOfValueForKey(const std::string& key, std::string* error) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // A key that was not requested is Unknown and leaves error untouched. Requested keys share one
    // status, since Load opens the movie once for them together.
    if (std::find(m_LoadedKeys.begin(), m_LoadedKeys.end(), key) == m_LoadedKeys.end())
        return AVKeyValueStatusUnknown;
    if (error != nullptr)
        *error = m_Error;
    return m_Status;
}

// The pointers lead into m_Tracks, so they hold only until another load replaces that vector or
// the asset goes away.
std::vector<const AVAssetTrack*> AVURLAsset::tracksWithMediaType(const char* mediaType) const
{
    std::vector<const AVAssetTrack*> found;
    for (const AVAssetTrack& track : m_Tracks)
        if (track.mediaType == mediaType)
            found.push_back(&track);
    return found;
}

bool AVURLAsset::OpenDemuxer(MovieDemuxer& demuxer, std::string& error)
{
    const std::string scheme = AVURLScheme(m_URL);
    if (scheme == "file")
        return demuxer.OpenFile(AVFileURLPath(m_URL), error);
    if (scheme == "http" || scheme == "https")
    {
        error = "network movies are not played here";
        return false;
    }
    // Without a scheme the text is used as a path directly, with no unescaping.
    if (scheme.empty())
        return demuxer.OpenFile(m_URL, error);
    AVAssetResourceLoadingContentInformationRequest information;
    if (!m_ResourceLoader.LoadContentInformation(m_URL, information))
    {
        error = "the resource loader declined " + m_URL;
        return false;
    }
    const std::string url = m_URL;
    // The callback captures this, so a demuxer opened here must not outlive the asset.
    return demuxer.OpenReader(
        [this, url](uint64_t position, void* buffer, size_t size) -> size_t
        {
            {
                // The lock covers just the flag check and is released before the delegate is
                // asked, so cancelLoading and status queries need not wait for a slow read.
                std::lock_guard<std::mutex> lock(m_Mutex);
                if (m_Cancelled)
                    return 0;
            }
            return m_ResourceLoader.Load(url, position, buffer, size);
        },
        information.contentLength, error);
}

void AVURLAsset::Load(std::vector<std::string> keys, std::function<void()> completion)
{
    MovieDemuxer demuxer;
    std::string error;
    const bool opened = OpenDemuxer(demuxer, error);
    std::vector<AVAssetTrack> tracks;
    bool playable = false;
    CMTime duration = kCMTimeInvalid;
    if (opened)
    {
        // IDs count from 1 across both kinds: with video the first audio track is 2, without it 1.
        int32_t id = 1;
        if (demuxer.HasVideo())
        {
            const MovieVideoTrackInfo& info = demuxer.GetVideoTrack();
            AVAssetTrack track;
            track.trackID = id++;
            track.mediaType = AVMediaTypeVideo;
            track.naturalWidth = info.width;
            track.naturalHeight = info.height;
            track.naturalTimeScale = info.timeScale;
            track.timeRange.start = kCMTimeZero;
            // A time scale of 600 stands in when the movie gives none; 2.5 seconds then becomes
            // 1500/600.
            track.timeRange.duration = CMTimeMakeWithSeconds(info.durationSeconds, info.timeScale > 0 ? info.timeScale : 600);
            track.nominalFrameRate = static_cast<float>(info.frameRate);
            // The demuxer's rate is in bytes: 125000 bytes a second is stored as 1000000 bits.
            track.estimatedDataRate = static_cast<float>(info.dataRate * 8.0);
            track.playable = info.decodable;
            track.hasAlpha = info.hasAlpha;
            track.mediaSubType = 0;
            tracks.push_back(track);
            playable = info.decodable;
        }
        for (size_t a = 0; a < demuxer.GetAudioTracks().size(); ++a)
        {
            const MovieAudioTrackInfo& info = demuxer.GetAudioTracks()[a];
            AVAssetTrack track;
            track.trackID = id++;
            track.mediaType = AVMediaTypeAudio;
            track.naturalTimeScale = static_cast<int32_t>(info.sampleRate);
            track.timeRange.start = kCMTimeZero;
            track.timeRange.duration = CMTimeMakeWithSeconds(demuxer.GetDurationSeconds(), 1000000);
            track.languageCode = info.language;
            track.playable = info.decodable;
            track.channelsPerFrame = info.channels;
            track.sampleRate = info.sampleRate;
            // Counts audio tracks alone, so it differs from trackID: the first audio track has
            // index 0 here.
            track.demuxerTrack = a;
            tracks.push_back(track);
            // With video, the picture track alone decides whether the movie is playable. Without
            // it, one decodable audio track is enough.
            if (!demuxer.HasVideo())
                playable = playable || info.decodable;
        }
        duration = CMTimeMakeWithSeconds(demuxer.GetDurationSeconds(), 1000000);
    }
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // A cancel wins over the outcome, even if the movie had already opened.
        if (m_Cancelled)
            m_Status = AVKeyValueStatusCancelled;
        else
            m_Status = opened ? AVKeyValueStatusLoaded : AVKeyValueStatusFailed;
        m_Error = opened ? std::string() : error;
        m_Tracks = std::move(tracks);
        m_Playable = playable;
        m_Duration = duration;
    }
    (void)keys;
    // Called after the lock is released and the results are in place, so the completion may query
    // statusOfValueForKey without deadlocking.
    if (completion)
        completion();
}
