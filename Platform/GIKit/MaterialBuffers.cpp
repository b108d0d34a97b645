/*
 * Builds material buffers in host memory as a 16-byte header followed directly by four floats per
 * input sample point. Creation zeroes the block and stores the point count, a texture initialiser
 * then gives every point one average colour, and GetAverageAlbedo reads that back from the first
 * point alone. The dynamic material workspace remembers a single emissive instance, which has to
 * be registered before its colour can be set. Sizes are computed again at creation, so the
 * workspace or material data must not change after the host asked for the size.
 */
#include "Platform/GIKit/MaterialBuffers.h"
#include <cmath>
#include <cstring>

namespace Enlighten
{
struct DynamicMaterialWorkspace
{
    int32_t m_NumBytes;
    int32_t m_Pad[3];
    // The one dynamic emissive material of the stand-in: its instance and colour.
    uint64_t m_EmissiveMaterial[2];
    float m_EmissiveColour[4];
    int32_t m_HasDynamicEmissive;
    int32_t m_Pad2[3];
};

struct MaterialBufferHeader
{
    int32_t m_NumPoints;
    int32_t m_Pad[3];
};

struct AlbedoBuffer
{
    MaterialBufferHeader m_Header;
    // The values begin right behind the header. As that is 16 bytes long, they keep the 16-byte
    // alignment of the block.
    float* Values() { return reinterpret_cast<float*>(this + 1); }
    const float* Values() const { return reinterpret_cast<const float*>(this + 1); }
};

struct EmissiveBuffer
{
    MaterialBufferHeader m_Header;
    float* Values() { return reinterpret_cast<float*>(this + 1); }
};

namespace
{
size_t MaterialBufferSizeFor(const InputWorkspace* workspace)
{
    if (workspace == nullptr)
        return 0;
    // Ten points need 16 + 10 * 4 * 4 = 176 bytes; a workspace without points still gets its
    // header.
    return sizeof(MaterialBufferHeader) + size_t(GetInputWorkspaceNumPoints(*workspace)) * 4 * sizeof(float);
}

template <class TBuffer>
TBuffer* MaterialBufferCreate(const InputWorkspace* workspace, void* memory)
{
    if (workspace == nullptr || memory == nullptr)
        return nullptr;
    // Clears the full computed size, so the host's memory must be at least that large. The values
    // stay zero until a texture is applied.
    memset(memory, 0, MaterialBufferSizeFor(workspace));
    TBuffer* buffer = static_cast<TBuffer*>(memory);
    buffer->m_Header.m_NumPoints = GetInputWorkspaceNumPoints(*workspace);
    return buffer;
}

void MaterialBufferFill(float* values, int32_t points, const double average[4])
{
    for (int32_t i = 0; i < points; ++i)
        for (int c = 0; c < 4; ++c)
            values[i * 4 + c] = float(average[c]);
}

float MaterialBufferHalfToFloat(uint16_t half)
{
    // A half has a sign bit, 5 exponent bits and 10 mantissa bits. 0x3C00 has exponent 15 and
    // mantissa 0, which gives 1024 * 2^(15 - 25) = 1.
    const int exponent = (half >> 10) & 0x1F;
    const int mantissa = half & 0x3FF;
    float value;
    // Zero and subnormals have no implicit leading bit and count in steps of 2^-24; exponent 31
    // marks infinity or NaN.
    if (exponent == 0)
        value = std::ldexp(float(mantissa), -24);
    else if (exponent == 31)
        value = mantissa == 0 ? INFINITY : NAN;
    else
        value = std::ldexp(float(mantissa | 0x400), exponent - 25);
    return (half & 0x8000) ? -value : value;
}

// Fills every point of the buffer with the average of the texture's four-channel texels, each
// channel decoded by `decode`; refuses a missing buffer, negative sizes and missing texels.
template <class TTexel, class TBuffer, class TDecode>
bool MaterialBufferFillFromTexels(const TTexel* texels, int32_t width, int32_t height, TBuffer* buffer, TDecode decode)
{
    // The product is taken in 64 bits so that large sizes cannot overflow. A texture of zero width
    // or height is accepted even without texels and fills the buffer with zeros.
    if (buffer == nullptr || width < 0 || height < 0 || (texels == nullptr && width * int64_t(height) > 0))
        return false;
    // Summed in double, as a float total would lose small texels once it has grown large.
    double average[4] = {0, 0, 0, 0};
    const int64_t count = int64_t(width) * height;
    for (int64_t i = 0; i < count; ++i)
        for (int c = 0; c < 4; ++c)
            average[c] += decode(texels[i * 4 + c]);
    for (double& value : average)
        value = count > 0 ? value / double(count) : 0.0;
    MaterialBufferFill(buffer->Values(), buffer->m_Header.m_NumPoints, average);
    return true;
}
} // namespace

size_t CalcDynamicMaterialWorkspaceSize(const ClusterAlbedoWorkspaceMaterialData* materialData)
{
    if (materialData == nullptr)
        return 0;
    // A negative length counts as zero, and the length is rounded up to a multiple of 16: 20
    // becomes 35 & ~15 = 32.
    const int32_t length = materialData->m_Blocks[0].m_Length > 0 ? materialData->m_Blocks[0].m_Length : 0;
    return sizeof(DynamicMaterialWorkspace) + ((size_t(length) + 15) & ~size_t(15));
}

DynamicMaterialWorkspace* CreateDynamicMaterialWorkspace(const ClusterAlbedoWorkspaceMaterialData* materialData,
                                                         void* memory)
{
    if (materialData == nullptr || memory == nullptr)
        return nullptr;
    const size_t size = CalcDynamicMaterialWorkspaceSize(materialData);
    memset(memory, 0, size);
    DynamicMaterialWorkspace* workspace = static_cast<DynamicMaterialWorkspace*>(memory);
    workspace->m_NumBytes = int32_t(size);
    return workspace;
}

size_t CalcAlbedoBufferSize(const InputWorkspace* workspace)
{
    return MaterialBufferSizeFor(workspace);
}

AlbedoBuffer* CreateAlbedoBuffer(const InputWorkspace* workspace, void* memory)
{
    return MaterialBufferCreate<AlbedoBuffer>(workspace, memory);
}

size_t CalcEmissiveBufferSize(const InputWorkspace* workspace)
{
    return MaterialBufferSizeFor(workspace);
}

EmissiveBuffer* CreateEmissiveBuffer(const InputWorkspace* workspace, void* memory)
{
    return MaterialBufferCreate<EmissiveBuffer>(workspace, memory);
}

bool GetTextureSize(const RadSystemCore* core, int32_t, int32_t& width, int32_t& height)
{
    if (core == nullptr)
        return false;
    // The size is the core's output size whichever kind is asked for, with negative stored sizes
    // returned as 0. On false, width and height keep their old values.
    width = core->m_Header.m_OutputWidth > 0 ? core->m_Header.m_OutputWidth : 0;
    height = core->m_Header.m_OutputHeight > 0 ? core->m_Header.m_OutputHeight : 0;
    return true;
}

bool InitialiseAlbedoBufferFromTexture(const InputWorkspace*, const uint8_t* texels, int32_t width, int32_t height,
                                       AlbedoBuffer* buffer)
{
    // Bytes are scaled to the range 0 to 1, so 51 becomes 0.2 and 255 becomes 1.
    return MaterialBufferFillFromTexels(texels, width, height, buffer, [](uint8_t texel) { return texel / 255.0; });
}

bool InitialiseEmissiveBufferFromTexture(const InputWorkspace*, const uint16_t* texels, int32_t width, int32_t height,
                                         EmissiveBuffer* buffer)
{
    return MaterialBufferFillFromTexels(texels, width, height, buffer, MaterialBufferHalfToFloat);
}

void GetAverageAlbedo(const AlbedoBuffer* buffer, float rgb[3])
{
    // Set before the check, so a null or empty buffer yields black instead of leaving the caller's
    // array as it was.
    rgb[0] = rgb[1] = rgb[2] = 0.0f;
    if (buffer == nullptr || buffer->m_Header.m_NumPoints <= 0)
        return;
    for (int c = 0; c < 3; ++c)
        rgb[c] = buffer->Values()[c];
}

int32_t GetAlbedoBufferNumPoints(const AlbedoBuffer* buffer)
{
    return buffer != nullptr ? buffer->m_Header.m_NumPoints : 0;
}
size_t CalcMaterialGuidsLookupWorkspaceSize(const ClusterAlbedoWorkspaceMaterialData* materialData)
{
    return materialData != nullptr ? 64 : 0;
}

bool InitialiseMaterialEmissiveAsDynamic(DynamicMaterialWorkspace* workspace,
                                         const ClusterAlbedoWorkspaceMaterialData* materialData,
                                         const uint64_t instance[2], const uint64_t*, const uint64_t*, void* lookup)
{
    if (workspace == nullptr || materialData == nullptr || instance == nullptr || lookup == nullptr)
        return false;
    // Registering another instance replaces the earlier one, while the stored colour stays until
    // it is set again.
    workspace->m_EmissiveMaterial[0] = instance[0];
    workspace->m_EmissiveMaterial[1] = instance[1];
    workspace->m_HasDynamicEmissive = 1;
    return true;
}

bool SetMaterialEmissiveColour(DynamicMaterialWorkspace* workspace, const ClusterAlbedoWorkspaceMaterialData* materialData,
                               const uint64_t instance[2], const uint64_t*, const uint64_t*, const float colour[4],
                               void* lookup)
{
    // The colour is accepted only for the registered instance, and both 64-bit halves must match.
    if (workspace == nullptr || materialData == nullptr || instance == nullptr || colour == nullptr ||
        lookup == nullptr || workspace->m_HasDynamicEmissive == 0 || workspace->m_EmissiveMaterial[0] != instance[0] ||
        workspace->m_EmissiveMaterial[1] != instance[1])
        return false;
    memcpy(workspace->m_EmissiveColour, colour, sizeof(workspace->m_EmissiveColour));
    return true;
}

bool GetMaterialEmissiveColour(const DynamicMaterialWorkspace* workspace, float colour[4])
{
    // Once an instance is registered this succeeds even before a colour was set, and then returns
    // the zeros from creation.
    if (workspace == nullptr || workspace->m_HasDynamicEmissive == 0)
        return false;
    memcpy(colour, workspace->m_EmissiveColour, sizeof(workspace->m_EmissiveColour));
    return true;
}
} // namespace Enlighten
