// The vertex layout a particle renderer's stream list makes: the effective list, the stride, the
// bytes of per-particle stream data behind the fixed channels, the channel words and their device
// declaration, and the hash that says whether all this is current.
#include <algorithm>
#include <cstring>
#define XXH_INLINE_ALL
#include <xxhash.h>
#include "Modules/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// Packs a channel word: the component count in the high byte and the format in the low byte, where
// 0 stands for float. Three floats give 0x300.
constexpr uint16_t kFloatWord(int components)
{
    return uint16_t(components << 8);
}

// The three width tests go by number, so they must follow the ParticleSystemVertexStream enum: 14,
// for one, is kParticleStreamSizeXYZ. The noise streams 39 to 44 are in none of them;
// UpdateVertexStreams works out their width itself.
bool IsThreeFloatStream(uint32_t s)
{
    return s == 10 || s == 14 || s == 16 || s == 18 || s == 19 || s == 25 || s == 29 || s == 33 || s == 37;
}
bool IsTwoFloatStream(uint32_t s)
{
    return s == 13 || s == 24 || s == 28 || s == 32 || s == 36;
}
bool IsFourFloatStream(uint32_t s)
{
    return s == 26 || s == 30 || s == 34 || s == 38;
}

// The highest texture-coordinate channel a mesh has, counted from 1 (0: none).
int MeshUVChannelCount(const Mesh& mesh)
{
    // A gap still counts: a mesh with sets 0 and 2 but not 1 gives 3.
    int count = 0;
    for (int k = 0; k < 4; ++k)
        if (mesh.HasChannel(kShaderChannelTexCoord0 + k))
            count = k + 1;
    return count;
}

// Gives each channel in the mask the next free offset, so vertices are packed in channel order,
// whatever order the stream list had. Returns null without a graphics device.
VertexDeclaration* DeclarationFromLayout(const ParticleChannelLayout& layout)
{
    if (!IsGfxDevice())
        return nullptr;
    VertexChannelsInfo channels{};
    static const int kChannels[4] = {kShaderChannelVertex, kShaderChannelNormal, kShaderChannelTangent,
                                     kShaderChannelColor};
    uint32_t offset = 0;
    for (int i = 0; i < 12; ++i)
    {
        if ((layout.mask & (1u << i)) == 0)
            continue;
        const uint8_t components = uint8_t(layout.words[i] >> 8);
        const uint8_t format = uint8_t(layout.words[i] & 0xFF);
        // An offset is stored in one byte. The widest layout made below ends at 172: 44 bytes of
        // fixed channels, then eight texture channels of 16.
        if (offset > 255)
            break;
        channels.channels[i < 4 ? kChannels[i] : kShaderChannelTexCoord0 + (i - 4)] = ChannelInfo{0, uint8_t(offset), format == 2 ? uint8_t(kVertexFormatUNorm8) : uint8_t(kVertexFormatFloat), components};
        // A UNorm8 component takes one byte and a float four, so a colour advances the offset by 4
        // and a position by 12.
        offset += format == 2 ? components : components * 4u;
    }
    return GetGfxDevice().GetVertexDeclaration(channels);
}
} // namespace

// Builds the effective list first, from the custom streams or the defaults of the render mode,
// then walks it once to add up sizes and fill the channel words. A nonzero m_StreamHash marks the
// stored results as current, so a change to the inputs shows only after the hash is zeroed or with
// force set.
uint32_t ParticleSystemRenderer::UpdateVertexStreams(bool force, ParticleChannelLayout* outLayout)
{
    if (m_StreamHash != 0 && !force)
    {
        if (outLayout != nullptr)
            *outLayout = m_Layout;
        return m_StreamHash;
    }
    ParticleRendererSettings& s = m_Settings;
    s.stride = s.customBytes = s.uvChannelCount = 0;
    uint8_t* list = s.streams;
    // The hash covers all 47 bytes, so those behind the end marker must be zero for equal lists to
    // hash alike.
    std::memset(list, 0, kParticleStreamListBytes);
    const bool meshMode = s.renderMode == kParticleRenderMesh;
    bool instanced = false;
    int n = 0;
    auto append = [&](uint8_t stream) {
        if (n < kMaxParticleVertexStreams)
            list[n++] = stream;
    };
    if (s.useCustomVertexStreams)
    {
        while (n < kMaxParticleVertexStreams && m_StoredStreams[n] != kParticleVertexStreamEnd)
        {
            list[n] = m_StoredStreams[n];
            ++n;
        }
    }
    else if (meshMode)
    {
        // Without a mesh nothing is appended, and the list holds just the end marker.
        if (const Mesh* mesh = m_CachedMeshes[0])
        {
            const int u = MeshUVChannelCount(*mesh);
            if (CanUseGPUInstancing())
            {
                append(kParticleStreamPosition);
                append(kParticleStreamColor);
                append(kParticleStreamFrameIndex);
                // Set directly because this list names no UV stream for the walk below to count.
                s.uvChannelCount = uint16_t(u);
            }
            else
            {
                // The second UV set carries the blend fraction and frame as well.
                if (u >= 2)
                    s.stride = 8;
                append(kParticleStreamPosition);
                if (mesh->HasChannel(kShaderChannelNormal))
                    append(kParticleStreamNormal);
                if (mesh->HasChannel(kShaderChannelTangent))
                    append(kParticleStreamTangent);
                append(kParticleStreamColor);
                for (int k = 0; k < u; ++k)
                    append(uint8_t(kParticleStreamUV0 + k));
            }
        }
    }
    else
    {
        append(kParticleStreamPosition);
        append(kParticleStreamNormal);
        append(kParticleStreamColor);
        append(kParticleStreamUV0);
    }
    // n is at most 46 here, so the marker always fits in the 47-byte list.
    list[n] = kParticleVertexStreamEnd;
    m_NoiseAccumulated = m_NoiseCurrent = false;
    // Asked again for the walk, since a custom list can be drawn instanced as well.
    if (meshMode)
        instanced = CanUseGPUInstancing();

    ParticleChannelLayout layout;
    uint32_t stride = s.stride;
    uint32_t custom = 0;
    // pending is the number of floats in the open texture channel (0 to 3 between streams), closed
    // the number of channels already filled.
    int pending = 0;
    int closed = 0;
    // A closed texture channel takes 4 floats with custom streams (and always as channel 1, which
    // carries the frame blend of mesh particles), else 2.
    auto closeChannel = [&]() {
        // There are eight texture channels, words 4 to 11; further ones fall on the last word.
        const int channel = std::min(closed, 7);
        layout.words[4 + channel] = kFloatWord((s.useCustomVertexStreams || channel == 1) ? 4 : 2);
        layout.mask |= 1u << (4 + channel);
        ++closed;
    };
    // Without custom streams every stream takes a channel of its own.
    auto grow = [&](int components) {
        // Custom streams are packed across channels: UV0 and then SizeXYZ make 2 + 3 = 5 floats,
        // which closes one channel of four and leaves 1 pending.
        pending += s.useCustomVertexStreams ? components : 4;
        if (pending >= 4)
        {
            pending -= 4;
            closeChannel();
        }
    };
    for (int i = 0; i < kMaxParticleVertexStreams; ++i)
    {
        const uint32_t stream = list[i];
        if (stream == kParticleVertexStreamEnd)
            break;
        switch (stream)
        {
        case kParticleStreamPosition:
            stride += 12;
            layout.words[0] = kFloatWord(3);
            layout.mask |= 1u;
            continue;
        case kParticleStreamNormal:
            stride += 12;
            layout.words[1] = kFloatWord(3);
            layout.mask |= 2u;
            continue;
        case kParticleStreamTangent:
            stride += 16;
            layout.words[2] = kFloatWord(4);
            layout.mask |= 4u;
            continue;
        case kParticleStreamColor:
            stride += 4;
            layout.words[3] = uint16_t((4 << 8) | 2);
            layout.mask |= 8u;
            continue;
        default:
            break;
        }
        if (stream >= kParticleStreamUV0 && stream <= kParticleStreamUV3)
        {
            custom += 8;
            ++s.uvChannelCount;
            grow(2);
            continue;
        }
        if (stream > kParticleVertexStreamEnd)
        {
            DebugStringToFileFormat(__FILE__, __LINE__, kLogModeError, GetInstanceID(),
                                    "Unexpected Particle System vertex stream (%d)", int(stream));
            continue;
        }
        // Must come before the instancing skip below, so that the noise flags are set for
        // instanced meshes too.
        if (stream >= kParticleStreamNoiseAccumulatedX && stream <= kParticleStreamNoiseAccumulatedXYZ)
            m_NoiseAccumulated = true;
        if (stream >= kParticleStreamNoiseCurrentX && stream <= kParticleStreamNoiseCurrentXYZ)
            m_NoiseCurrent = true;
        // With instancing the per-particle values are not part of the vertex, so they add neither
        // bytes nor channels.
        if (instanced)
            continue;
        if (IsFourFloatStream(stream))
        {
            custom += 16;
            // Four more floats fill exactly one channel and leave pending as it was, so grow is
            // not needed.
            closeChannel();
            continue;
        }
        // For noise, each group of three runs X, XY, XYZ: stream 43 gives (43 - 39) % 3 + 1 = 2
        // floats. A stream that matches no test takes one.
        int components = 1;
        if (IsThreeFloatStream(stream))
            components = 3;
        else if (IsTwoFloatStream(stream))
            components = 2;
        else if (stream >= kParticleStreamNoiseAccumulatedX && stream <= kParticleStreamNoiseCurrentXYZ)
            components = int((stream - kParticleStreamNoiseAccumulatedX) % 3) + 1;
        custom += uint32_t(components) * 4u;
        grow(components);
    }
    // The last, partly filled channel is declared with just the floats it holds.
    if (pending != 0)
    {
        const int channel = std::min(closed, 7);
        layout.words[4 + channel] = kFloatWord(pending);
        layout.mask |= 1u << (4 + channel);
    }
    s.customBytes = uint16_t(custom);
    // A mesh with normals, no tangents and two UV sets, not instanced and without custom streams,
    // gives 8 + 12 + 12 + 4 + 16 = 52. The declaration agrees: 28 bytes of fixed channels, 8 for
    // the first UV channel, 16 for the second.
    s.stride = uint16_t(stride + custom);
    m_Layout = layout;
    m_LayoutInstanced = instanced && meshMode;
    m_Declaration = DeclarationFromLayout(layout);
    m_StreamHash = XXH32(list, kParticleStreamListBytes, 0x8F37154Bu);
    // 0 means "not computed": a list hashing to 0 takes 1.
    if (m_StreamHash == 0)
        m_StreamHash = 1;
    if (outLayout != nullptr)
        *outLayout = layout;
    return m_StreamHash;
}
