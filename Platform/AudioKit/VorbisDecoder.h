#pragma once
// The kit's Vorbis decoder (over libvorbis): started from a stream's identification and set-up
// headers, it takes raw audio packets one at a time and gives interleaved 16-bit PCM.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace FMOD
{
class VorbisDecoder
{
public:
    VorbisDecoder();
    ~VorbisDecoder();
    VorbisDecoder(const VorbisDecoder&) = delete;
    VorbisDecoder& operator=(const VorbisDecoder&) = delete;

    // Starts a stream; false when the library refuses the headers.
    bool Reset(const uint8_t* identification, size_t identificationBytes, const uint8_t* setup, size_t setupBytes);
    bool IsReady() const;
    int Channels() const;
    // Forgets the previous packet, as after a seek: the next packet only primes the decoder.
    void Restart();
    // Decodes one audio packet and appends its frames to `out`; false when it is no audio packet
    // of this stream.
    bool Decode(const uint8_t* packet, size_t size, std::vector<uint8_t>& out);

private:
    struct State;
    std::unique_ptr<State> m_State;
};
} // namespace FMOD
