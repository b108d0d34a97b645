// Raw Vorbis packets without the Ogg container: the headers are handed to libvorbis as packets
// 0 to 2 (with an empty comment header in between), audio packets follow.
#include "Platform/AudioKit/VorbisDecoder.h"
#include <vorbis/codec.h>
#include <algorithm>
#include <cmath>

namespace FMOD
{
struct VorbisDecoder::State
{
    vorbis_info info;
    vorbis_comment comment;
    vorbis_dsp_state dsp;
    vorbis_block block;
    // True once `dsp` and `block` are both set up. Until then they hold indeterminate values and
    // must not be cleared.
    bool synthesis = false;
    // The number of the next audio packet; Reset sets it to 3, after the three headers.
    int64_t packetNumber = 0;

    // These two are set up at once, so the destructor can clear them even if the first header is
    // refused.
    State()
    {
        vorbis_info_init(&info);
        vorbis_comment_init(&comment);
    }
    ~State()
    {
        // Torn down in the reverse order of set-up: the block refers to the dsp state and that to
        // the info, so the info goes last.
        if (synthesis)
        {
            vorbis_block_clear(&block);
            vorbis_dsp_clear(&dsp);
        }
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
    }
    State(const State&) = delete;
    State& operator=(const State&) = delete;
};

namespace
{
bool VorbisDecoderHeaderIn(vorbis_info& info, vorbis_comment& comment, const uint8_t* bytes, size_t size, int64_t number)
{
    ogg_packet packet{};
    packet.packet = const_cast<unsigned char*>(bytes);
    packet.bytes = static_cast<long>(size);
    // libvorbis accepts the identification header only in a packet marked as the beginning of the
    // stream, so number 0 carries the flag.
    packet.b_o_s = number == 0 ? 1 : 0;
    packet.packetno = number;
    return vorbis_synthesis_headerin(&info, &comment, &packet) == 0;
}
} // namespace

// Defined here and not in the header because unique_ptr needs the complete State to delete it.
VorbisDecoder::VorbisDecoder() = default;
VorbisDecoder::~VorbisDecoder() = default;

bool VorbisDecoder::Reset(const uint8_t* identification, size_t identificationBytes, const uint8_t* setup, size_t setupBytes)
{
    // Any earlier stream is dropped before the new headers are tried, so a failed Reset leaves the
    // decoder not ready instead of on the old stream.
    m_State = std::make_unique<State>();
    // An empty comment header: vendor string and comment list of length 0, then the framing bit.
    static const uint8_t s_EmptyComment[] = {3, 'v', 'o', 'r', 'b', 'i', 's', 0, 0, 0, 0, 0, 0, 0, 0, 1};
    // The || chain keeps the order libvorbis demands and stops at the first header it refuses.
    if (!VorbisDecoderHeaderIn(m_State->info, m_State->comment, identification, identificationBytes, 0) ||
        !VorbisDecoderHeaderIn(m_State->info, m_State->comment, s_EmptyComment, sizeof(s_EmptyComment), 1) ||
        !VorbisDecoderHeaderIn(m_State->info, m_State->comment, setup, setupBytes, 2))
    {
        m_State.reset();
        return false;
    }
    if (vorbis_synthesis_init(&m_State->dsp, &m_State->info) != 0)
    {
        m_State.reset();
        return false;
    }
    if (vorbis_block_init(&m_State->dsp, &m_State->block) != 0)
    {
        // `synthesis` is still false here, so the destructor would skip the dsp state; it has to
        // be cleared by hand.
        vorbis_dsp_clear(&m_State->dsp);
        m_State.reset();
        return false;
    }
    m_State->synthesis = true;
    m_State->packetNumber = 3;
    return true;
}

bool VorbisDecoder::IsReady() const
{
    return m_State != nullptr;
}

int VorbisDecoder::Channels() const
{
    return m_State != nullptr ? m_State->info.channels : 0;
}

void VorbisDecoder::Restart()
{
    if (m_State != nullptr)
        vorbis_synthesis_restart(&m_State->dsp);
}

bool VorbisDecoder::Decode(const uint8_t* bytes, size_t size, std::vector<uint8_t>& out)
{
    if (m_State == nullptr || size == 0)
        return false;
    ogg_packet packet{};
    packet.packet = const_cast<unsigned char*>(bytes);
    packet.bytes = static_cast<long>(size);
    packet.granulepos = -1;
    // The number moves on even if the packet is then refused.
    packet.packetno = m_State->packetNumber++;
    // Each block overlaps with the one before it, so the first packet after Reset or Restart
    // returns true without adding frames.
    if (vorbis_synthesis(&m_State->block, &packet) != 0 || vorbis_synthesis_blockin(&m_State->dsp, &m_State->block) != 0)
        return false;
    const int channels = m_State->info.channels;
    float** pcm = nullptr;
    int frames = 0;
    while ((frames = vorbis_synthesis_pcmout(&m_State->dsp, &pcm)) > 0)
    {
        const size_t at = out.size();
        // Two bytes a sample: 1024 stereo frames add 4096 bytes. The write pointer is taken
        // afterwards because resizing may move the buffer.
        out.resize(at + static_cast<size_t>(frames) * static_cast<size_t>(channels) * 2);
        uint8_t* write = out.data() + at;
        for (int i = 0; i < frames; ++i)
        {
            for (int c = 0; c < channels; ++c)
            {
                const float sample = pcm[c][i];
                // NaN is the one value that differs from itself and becomes silence. A sample of
                // 1.0 scales to 32768, one more than int16_t holds, so it is clamped to 32767.
                const float scaled = sample == sample ? std::clamp(sample * 32768.0f, -32768.0f, 32767.0f) : 0.0f;
                const int16_t value = static_cast<int16_t>(std::lrint(scaled));
                // Low byte first, so the output is little-endian on any platform.
                write[0] = static_cast<uint8_t>(static_cast<uint16_t>(value) & 0xFF);
                write[1] = static_cast<uint8_t>(static_cast<uint16_t>(value) >> 8);
                write += 2;
            }
        }
        // Tells the library these frames are used up; without it the loop would get the same ones
        // again and never end.
        vorbis_synthesis_read(&m_State->dsp, frames);
    }
    return true;
}
} // namespace FMOD
