#pragma once
// Small movies for the video tests, written by DataBuilder's movie writer into a temporary folder
// that goes with the fixture: frames of known colours, optional sound, and damaged variants.
#include <cstdint>
#include <string>
#include <vector>

// The colour of frame i of a known-frames movie (RGB).
void KnownMovieFrameColour(uint32_t frame, uint8_t rgb[3]);

class TestMovieFolder
{
public:
    TestMovieFolder();
    ~TestMovieFolder();
    TestMovieFolder(const TestMovieFolder&) = delete;
    TestMovieFolder& operator=(const TestMovieFolder&) = delete;

    const std::string& Path() const { return m_Path; }
    // frameCount frames of 64x48 at framesPerSecond, each a flat KnownMovieFrameColour with a
    // white square whose place follows the frame; with sound, a 440 Hz stereo tone at 48 kHz.
    // Empty on failure (the test fails).
    std::string WriteKnownFramesMovie(const std::string& name, uint32_t frameCount, uint32_t framesPerSecond, bool withSound);
    // A copy of the file cut to its first bytes.
    std::string WriteTruncatedCopy(const std::string& source, const std::string& name, size_t keep);
    // A copy whose video sample description names a codec no decoder knows.
    std::string WriteUnsupportedCodecCopy(const std::string& source, const std::string& name);
    // A copy whose container is whole but whose pictures no decoder can read (the start marker
    // of each Motion-JPEG picture wiped).
    std::string WriteCorruptPicturesCopy(const std::string& source, const std::string& name);
    // The file's bytes, or empty.
    static std::vector<uint8_t> ReadAll(const std::string& path);

private:
    std::string m_Path;
};
