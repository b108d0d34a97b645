#pragma once
// A movie file opened through FFmpeg: its tracks, and decoding of its first video track to BGRA
// pixels and of its audio tracks to interleaved float samples. The bytes come from a file or from
// a reader function (a slice served by a resource loader). Not thread-safe: one user at a time.
//
//   MovieDemuxer movie;
//   std::string error;
//   if (!movie.OpenFile("/data/intro.mov", error)) ... refused, error says why
//   MovieVideoFrame frame;
//   while (movie.NextVideoFrame(frame)) ... frame.bgra, frame.seconds
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The largest single allocation the movie library may make (a picture of 8192 x 8192 BGRA): more,
// asked for by a damaged file's counts, is refused.
inline constexpr size_t kMovieLargestAllocation = size_t(256) << 20;

struct MovieVideoFrame
{
    double seconds = 0.0; // presentation time
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> bgra; // top row first, width * 4 bytes a row
};

struct MovieAudioTrackInfo
{
    int streamIndex = -1;
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    std::string language; // ISO 639-2 as the container stores it; empty when none
    bool decodable = false;
};

struct MovieVideoTrackInfo
{
    int streamIndex = -1;
    uint32_t width = 0;
    uint32_t height = 0;
    int32_t timeScale = 0;       // the stream's time base denominator
    double durationSeconds = 0.0;
    double frameRate = 0.0;
    double dataRate = 0.0;       // bytes per second (estimated)
    bool hasAlpha = false;
    bool decodable = false;
    std::string codecName;
};

class MovieDemuxer
{
public:
    // Reads up to size bytes at position into buffer; answers the bytes read (0 at the end or on
    // failure).
    typedef std::function<size_t(uint64_t position, void* buffer, size_t size)> ReadFunction;

    // The largest picture accepted (either side); bigger pictures are refused before decoding.
    static constexpr uint32_t kMaxPictureSide = 8192;

    MovieDemuxer();
    ~MovieDemuxer();
    MovieDemuxer(const MovieDemuxer&) = delete;
    MovieDemuxer& operator=(const MovieDemuxer&) = delete;

    // False, with the reason in error, for a missing or unreadable file, a container FFmpeg does
    // not recognise, or one without streams.
    bool OpenFile(const std::string& path, std::string& error);
    bool OpenReader(ReadFunction read, uint64_t size, std::string& error);
    void Close();
    bool IsOpen() const;

    bool HasVideo() const { return m_Video.streamIndex >= 0; }
    const MovieVideoTrackInfo& GetVideoTrack() const { return m_Video; }
    const std::vector<MovieAudioTrackInfo>& GetAudioTracks() const { return m_Audio; }
    double GetDurationSeconds() const { return m_DurationSeconds; }

    // The next decoded frame of the video track; false at its end or when it cannot be decoded
    // (the reason in GetLastError()).
    bool NextVideoFrame(MovieVideoFrame& frame);
    // Decoded samples of an audio track (index into GetAudioTracks), interleaved floats, appended
    // to samples: at least one packet's worth when there is one; false at the end or on failure.
    // startSeconds receives the time of the first appended sample.
    bool NextAudioSamples(size_t track, std::vector<float>& samples, double& startSeconds);
    // Goes back (or forward) to the last key frame at or before the time; decoding continues
    // from there and every track's decoder starts afresh.
    bool Seek(double seconds);
    const std::string& GetLastError() const { return m_LastError; }

private:
    struct Impl;
    bool Finish(std::string& error);
    bool ReadPacketFor(int streamIndex);

    std::unique_ptr<Impl> m_Impl;
    MovieVideoTrackInfo m_Video;
    std::vector<MovieAudioTrackInfo> m_Audio;
    double m_DurationSeconds = 0.0;
    std::string m_LastError;
};
