/*
 * Writes small test movies into a temporary folder and derives damaged variants from them. A movie
 * is described by callbacks that compute each pixel and sound sample from its index, so tests can
 * predict the content. The variants read a finished file whole, change bytes in memory and write
 * the result under a new name; an empty returned path means failure.
 */
#include "Runtime/Testing/TestMovies.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include "DataBuilder/MovieWriter.h"

void KnownMovieFrameColour(uint32_t frame, uint8_t rgb[3])
{
    // Frame 0 gives (20, 90, 255) and frame 1 gives (73, 187, 224). Blue stays between 56 and 255,
    // so no frame is black.
    rgb[0] = static_cast<uint8_t>((frame * 53u + 20u) % 256u);
    rgb[1] = static_cast<uint8_t>((frame * 97u + 90u) % 256u);
    rgb[2] = static_cast<uint8_t>(255u - (frame * 31u) % 200u);
}

TestMovieFolder::TestMovieFolder()
{
    char pattern[] = "/tmp/tevra-movies-XXXXXX";
    const char* made = mkdtemp(pattern);
    m_Path = made != nullptr ? made : "/tmp";
}

TestMovieFolder::~TestMovieFolder()
{
    // When mkdtemp failed, the path is plain /tmp; this prefix test keeps the recursive removal
    // away from it.
    if (m_Path.rfind("/tmp/tevra-movies-", 0) == 0)
    {
        const std::string command = "rm -rf '" + m_Path + "'";
        if (system(command.c_str()) != 0)
            fprintf(stderr, "could not remove %s\n", m_Path.c_str());
    }
}

std::string TestMovieFolder::WriteKnownFramesMovie(const std::string& name, uint32_t frameCount, uint32_t framesPerSecond, bool withSound)
{
    MovieDescription movie;
    movie.width = 64;
    movie.height = 48;
    movie.frameCount = frameCount;
    movie.framesPerSecond = framesPerSecond;
    movie.quality = 2;
    movie.drawFrame = [](uint32_t frame, uint32_t width, uint32_t height, uint8_t* rgb)
    {
        uint8_t colour[3];
        KnownMovieFrameColour(frame, colour);
        for (uint32_t i = 0; i < width * height; ++i)
            memcpy(rgb + i * 3, colour, 3);
        // The square moves 4 pixels a frame and wraps before its right edge leaves the picture: at
        // width 64, frame 11 puts it at 44 and frame 12 back at 0.
        const uint32_t left = (frame * 4) % (width - 16);
        for (uint32_t y = 8; y < 24; ++y)
            for (uint32_t x = left; x < left + 16; ++x)
                memset(rgb + (y * width + x) * 3, 255, 3);
    };
    if (withSound)
    {
        movie.audioChannels = 2;
        movie.audioSampleRate = 48000;
        movie.makeSound = [](uint64_t first, uint32_t count, float* out)
        {
            for (uint32_t i = 0; i < count; ++i)
            {
                // The phase comes from the absolute sample index, in double precision, so the tone
                // runs on unbroken from one requested block to the next.
                const float v = 0.5f * static_cast<float>(std::sin(2.0 * M_PI * 440.0 * static_cast<double>(first + i) / 48000.0));
                out[i * 2] = v;
                // The right channel is the left one inverted, which lets a test tell them apart.
                out[i * 2 + 1] = -v;
            }
        };
    }
    const std::string path = m_Path + "/" + name;
    std::string error;
    if (!WriteMovie(path, movie, error))
    {
        ADD_FAILURE() << "writing " << path << ": " << error;
        return std::string();
    }
    return path;
}

std::vector<uint8_t> TestMovieFolder::ReadAll(const std::string& path)
{
    std::vector<uint8_t> bytes;
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr)
        return bytes;
    uint8_t block[65536];
    size_t got = 0;
    while ((got = fread(block, 1, sizeof(block), file)) > 0)
        bytes.insert(bytes.end(), block, block + got);
    fclose(file);
    return bytes;
}

static std::string WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr)
        return std::string();
    const bool ok = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    fclose(file);
    return ok ? path : std::string();
}

std::string TestMovieFolder::WriteTruncatedCopy(const std::string& source, const std::string& name, size_t keep)
{
    std::vector<uint8_t> bytes = ReadAll(source);
    // A file no longer than keep is copied whole.
    if (bytes.size() > keep)
        bytes.resize(keep);
    return WriteBytes(m_Path + "/" + name, bytes);
}

std::string TestMovieFolder::WriteUnsupportedCodecCopy(const std::string& source, const std::string& name)
{
    std::vector<uint8_t> bytes = ReadAll(source);
    // The sample description of a Motion-JPEG track names its codec "jpeg"; "zzzz" is nothing
    // FFmpeg decodes.
    bool replaced = false;
    // Adding to i rather than subtracting from the size keeps files under four bytes from wrapping
    // round. The replacement has the tag's length, so box sizes and offsets still hold.
    for (size_t i = 0; i + 4 <= bytes.size(); ++i)
    {
        if (memcmp(&bytes[i], "jpeg", 4) == 0 || memcmp(&bytes[i], "mjpa", 4) == 0)
        {
            memcpy(&bytes[i], "zzzz", 4);
            replaced = true;
        }
    }
    if (!replaced)
    {
        ADD_FAILURE() << "no Motion-JPEG codec tag in " << source;
        return std::string();
    }
    return WriteBytes(m_Path + "/" + name, bytes);
}

std::string TestMovieFolder::WriteCorruptPicturesCopy(const std::string& source, const std::string& name)
{
    std::vector<uint8_t> bytes = ReadAll(source);
    // The pictures lie in the media data box. Wiping each Motion-JPEG picture's start, frame and
    // scan markers (FF D8, FF C0, FF DA) leaves the decoder no picture in any sample, while the
    // boxes, the sample tables and the sound stay as they were.
    size_t mdat = 0;
    // A box starts with a four-byte size before its type, hence the start at 4 and the step back.
    // Zero stands for not found.
    for (size_t i = 4; i + 4 <= bytes.size() && mdat == 0; ++i)
        if (memcmp(&bytes[i], "mdat", 4) == 0)
            mdat = i - 4;
    if (mdat == 0)
    {
        ADD_FAILURE() << "no media data box in " << source;
        return std::string();
    }
    // The size is big-endian and counts the eight header bytes: 00 01 00 00 means 65536, of which
    // 65528 are data.
    const size_t size = (size_t(bytes[mdat]) << 24) | (size_t(bytes[mdat + 1]) << 16) | (size_t(bytes[mdat + 2]) << 8) | bytes[mdat + 3];
    // A stored size below 8 leaves nothing to scan, which ends in the failure below.
    const size_t end = std::min(bytes.size(), mdat + std::max<size_t>(size, 8));
    int pictures = 0;
    for (size_t i = mdat + 8; i + 3 <= end; ++i)
    {
        if (bytes[i] == 0xFF && (bytes[i + 1] == 0xD8 || bytes[i + 1] == 0xC0 || bytes[i + 1] == 0xDA))
        {
            // Only start markers count, so this is a number of pictures, not of wiped markers.
            pictures += bytes[i + 1] == 0xD8 ? 1 : 0;
            std::memset(&bytes[i], 0, 2);
        }
    }
    if (pictures == 0)
    {
        ADD_FAILURE() << "no Motion-JPEG picture in " << source;
        return std::string();
    }
    return WriteBytes(m_Path + "/" + name, bytes);
}
