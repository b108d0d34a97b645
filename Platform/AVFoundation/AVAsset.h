#pragma once
// A movie named by a URL: a local file ("file://" and a percent-escaped path), or any other
// scheme served through the asset's resource loader. Its keys ("tracks", "playable",
// "duration") load on a thread of the asset's own; the completion runs there.
//
//   std::shared_ptr<AVURLAsset> asset = AVURLAsset::URLAssetWithURL(AVFileURLWithPath(path));
//   asset->loadValuesAsynchronouslyForKeys({"tracks", "playable"}, [] { ... any thread ... });
//   if (asset->statusOfValueForKey("tracks", &error) == AVKeyValueStatusLoaded) ...
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include "Platform/AVFoundation/AVAssetResourceLoader.h"
#include "Platform/AVFoundation/CMTime.h"
#include "Platform/AVFoundation/MovieDemuxer.h"

enum AVKeyValueStatus
{
    AVKeyValueStatusUnknown = 0,
    AVKeyValueStatusLoading = 1,
    AVKeyValueStatusLoaded = 2,
    AVKeyValueStatusFailed = 3,
    AVKeyValueStatusCancelled = 4,
};

extern const char AVMediaTypeVideo[];
extern const char AVMediaTypeAudio[];

// "file://" and the path, percent-escaped as URLs need.
std::string AVFileURLWithPath(const std::string& path);
std::string AVPercentEscape(const std::string& text);
// The scheme in lower case; empty when the text has none.
std::string AVURLScheme(const std::string& url);
// The path of a file URL, unescaped; empty for anything else.
std::string AVFileURLPath(const std::string& url);

struct AVAssetTrack
{
    int32_t trackID = 0;
    std::string mediaType;
    double naturalWidth = 0.0;
    double naturalHeight = 0.0;
    int32_t naturalTimeScale = 0;
    CMTimeRange timeRange;
    float nominalFrameRate = 0.0f;
    float estimatedDataRate = 0.0f; // bits a second
    std::string languageCode;
    bool playable = false;
    // The first format description: media subtype, and for audio the stream's format.
    uint32_t mediaSubType = 0;
    bool hasAlpha = false;
    uint16_t channelsPerFrame = 0;
    double sampleRate = 0.0;
    size_t demuxerTrack = 0; // index among the movie's video or audio tracks
};

class AVURLAsset : public std::enable_shared_from_this<AVURLAsset>
{
public:
    // Null for an empty URL.
    static std::shared_ptr<AVURLAsset> URLAssetWithURL(const std::string& url);
    ~AVURLAsset();
    AVURLAsset(const AVURLAsset&) = delete;
    AVURLAsset& operator=(const AVURLAsset&) = delete;

    const std::string& URL() const { return m_URL; }
    AVAssetResourceLoader& resourceLoader() { return m_ResourceLoader; }

    // Starts loading (once; a second call while loading waits for the first to end first). The
    // completion runs on the loading thread.
    void loadValuesAsynchronouslyForKeys(const std::vector<std::string>& keys, std::function<void()> completion);
    // Waits until a started load has ended (the player's virtual clock waits for loads).
    void waitUntilLoaded();
    AVKeyValueStatus statusOfValueForKey(const std::string& key, std::string* error) const;
    // Stops a load at its next read; the keys become cancelled.
    void cancelLoading();

    // Valid once "tracks" loaded.
    const std::vector<AVAssetTrack>& tracks() const { return m_Tracks; }
    std::vector<const AVAssetTrack*> tracksWithMediaType(const char* mediaType) const;
    bool isPlayable() const { return m_Playable; }
    CMTime duration() const { return m_Duration; }

    // Opens the movie's bytes for a reader of its own (items and asset readers each have one).
    bool OpenDemuxer(MovieDemuxer& demuxer, std::string& error);

private:
    explicit AVURLAsset(std::string url) : m_URL(std::move(url)) {}
    void Load(std::vector<std::string> keys, std::function<void()> completion);

    std::string m_URL;
    AVAssetResourceLoader m_ResourceLoader;
    mutable std::mutex m_Mutex;
    std::thread m_Loader;
    std::vector<std::string> m_LoadedKeys;
    AVKeyValueStatus m_Status = AVKeyValueStatusUnknown;
    std::string m_Error;
    std::vector<AVAssetTrack> m_Tracks;
    bool m_Playable = false;
    CMTime m_Duration = kCMTimeInvalid;
    bool m_Cancelled = false;
};
