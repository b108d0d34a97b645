#pragma once
// The kit's MPEG audio decoder (over libmpg123): compressed frames are fed in, 16-bit PCM of
// the sample's rate and channel count comes out.
#include <cstddef>
#include <cstdint>

namespace FMOD
{
class MpegDecoder
{
public:
    MpegDecoder() = default;
    ~MpegDecoder();
    MpegDecoder(const MpegDecoder&) = delete;
    MpegDecoder& operator=(const MpegDecoder&) = delete;

    // Starts a new stream of the given output format; false when the library refuses.
    bool Reset(int rate, int channels);
    void Feed(const uint8_t* bytes, size_t size);
    // Decodes into `out`; `needMore` tells that the fed data is used up.
    size_t Decode(uint8_t* out, size_t size, bool& needMore, bool& failed);

private:
    void* m_Handle = nullptr;
};
} // namespace FMOD
