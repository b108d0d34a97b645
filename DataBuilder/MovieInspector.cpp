/*
 * Checks a movie by decoding it rather than trusting its headers. InspectMovie opens the file,
 * runs through the pictures, then rewinds for each sound track and counts its samples, and only
 * then prints, so a refusal while opening or decoding pictures comes out alone, without half a
 * report. Tracks without a decoder are still listed, with a count of zero.
 * FileStartsWithMovieSignature is a cheap test on the first bytes that needs no demuxer.
 */
#include "DataBuilder/MovieInspector.h"

#include <cstdio>
#include <cstring>
#include <vector>
#include "Platform/AVFoundation/MovieDemuxer.h"

bool FileStartsWithMovieSignature(const std::string& path)
{
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    // A box starts with a four-byte size and a four-byte type, so the type is compared at offset
    // 4. A file shorter than eight bytes is no movie.
    char head[8] = {};
    const bool read = fread(head, 1, sizeof(head), file) == sizeof(head);
    fclose(file);
    if (!read)
        return false;
    static const char* const kBoxes[] = {"ftyp", "moov", "mdat", "wide", "free"};
    for (const char* box : kBoxes)
        if (memcmp(head + 4, box, 4) == 0)
            return true;
    return false;
}

int InspectMovie(const std::string& path, bool json, std::ostream& out)
{
    MovieDemuxer movie;
    std::string error;
    if (!movie.OpenFile(path, error))
    {
        out << "movie '" << path << "' refused: " << error << "\n";
        return 1;
    }
    uint64_t pictures = 0;
    if (movie.HasVideo() && movie.GetVideoTrack().decodable)
    {
        MovieVideoFrame frame;
        while (movie.NextVideoFrame(frame))
            ++pictures;
        // NextVideoFrame returns false at the end and on failure alike; only the error text tells
        // them apart. The count of pictures decoded so far is also the zero-based number of the
        // one that failed.
        if (!movie.GetLastError().empty())
        {
            out << "movie '" << path << "' refused: picture " << pictures << ": " << movie.GetLastError() << "\n";
            return 1;
        }
    }
    std::vector<uint64_t> samples(movie.GetAudioTracks().size(), 0);
    for (size_t t = 0; t < samples.size(); ++t)
    {
        // Earlier passes have moved the reading position, so each track starts again from the
        // beginning.
        movie.Seek(0.0);
        std::vector<float> block;
        double start = 0.0;
        while (movie.GetAudioTracks()[t].decodable && movie.NextAudioSamples(t, block, start))
        {
            // The block interleaves its channels: 2048 floats of a stereo track count as 1024
            // sample frames.
            samples[t] += block.size() / movie.GetAudioTracks()[t].channels;
            block.clear();
        }
    }
    const MovieVideoTrackInfo& video = movie.GetVideoTrack();
    char line[512];
    if (json)
    {
        out << "{\"duration\":" << movie.GetDurationSeconds();
        // Without video the key is left out, while audio is an array even when it has no tracks.
        if (movie.HasVideo())
        {
            snprintf(line, sizeof(line), ",\"video\":{\"codec\":\"%s\",\"width\":%u,\"height\":%u,\"frameRate\":%.3f,\"pictures\":%llu,\"decodable\":%s}",
                     video.codecName.c_str(), video.width, video.height, video.frameRate, static_cast<unsigned long long>(pictures),
                     video.decodable ? "true" : "false");
            out << line;
        }
        out << ",\"audio\":[";
        for (size_t t = 0; t < samples.size(); ++t)
        {
            const MovieAudioTrackInfo& audio = movie.GetAudioTracks()[t];
            // The casts match %llu, as uint64_t is a different type on some platforms.
            snprintf(line, sizeof(line), "%s{\"channels\":%u,\"sampleRate\":%u,\"samples\":%llu,\"decodable\":%s}", t > 0 ? "," : "",
                     audio.channels, audio.sampleRate, static_cast<unsigned long long>(samples[t]), audio.decodable ? "true" : "false");
            out << line;
        }
        out << "]}\n";
        return 0;
    }
    snprintf(line, sizeof(line), "movie '%s': %.3f s\n", path.c_str(), movie.GetDurationSeconds());
    out << line;
    if (movie.HasVideo())
    {
        snprintf(line, sizeof(line), "  video: %s %ux%u at %.3f frames a second, %llu pictures%s\n", video.codecName.c_str(), video.width,
                 video.height, video.frameRate, static_cast<unsigned long long>(pictures), video.decodable ? "" : " (no decoder)");
        out << line;
    }
    for (size_t t = 0; t < samples.size(); ++t)
    {
        const MovieAudioTrackInfo& audio = movie.GetAudioTracks()[t];
        snprintf(line, sizeof(line), "  audio %zu: %u channels at %u Hz, %llu sample frames%s\n", t, audio.channels, audio.sampleRate,
                 static_cast<unsigned long long>(samples[t]), audio.decodable ? "" : " (no decoder)");
        out << line;
    }
    return 0;
}
