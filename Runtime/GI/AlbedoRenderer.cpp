#include "Runtime/GI/AlbedoRenderer.h"
#include <algorithm>
#include <cstring>
#include "Runtime/GI/TextureOperations.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Logging/LogAssert.h"

std::vector<AlbedoDrawItem> GetAlbedoDrawItems(int32_t materialCount, int32_t firstSubMesh, int32_t subMeshCount)
{
    std::vector<AlbedoDrawItem> items;
    for (int32_t i = 0; i < materialCount; ++i)
    {
        const int32_t subMesh = subMeshCount > 0 ? std::min(i, subMeshCount - 1) + firstSubMesh : i + firstSubMesh;
        items.push_back({i, subMesh});
    }
    return items;
}

Vector4f GetMetaVertexControl(uint32_t flags)
{
    return (flags & kAlbedoRenderStaticUVs) != 0 ? Vector4f(1, 0, 0, 0) : Vector4f(0, 1, 0, 0);
}

Vector4f GetMetaFragmentControl(uint32_t flags, bool albedoPass)
{
    const bool albedo = albedoPass || (flags & kAlbedoRenderAlbedoInEmission) != 0;
    const bool emission = (flags & (kAlbedoRenderRealtimeEmission | kAlbedoRenderBakedEmission)) != 0;
    return Vector4f(albedo ? 1.0f : 0.0f, emission ? 1.0f : 0.0f, 0.0f, 0.0f);
}

bool DrawsMaterialInEmissionPass(uint32_t renderFlags, uint32_t lightmapFlags)
{
    const bool notBlack = (lightmapFlags & 4u) == 0;
    return ((renderFlags & kAlbedoRenderRealtimeEmission) != 0 && (lightmapFlags & 1u) != 0 && notBlack) ||
           ((renderFlags & kAlbedoRenderBakedEmission) != 0 && (lightmapFlags & 2u) != 0 && notBlack);
}

bool CheckAlbedoDevice()
{
    FAIL_IF_V(!IsGfxDevice() || GetGfxDevice().GetRenderer() == kGfxRendererNull, false,
              "Error: Global Illumination requires a graphics device to render albedo.");
    return true;
}

void CopyAlbedoImage(const uint8_t* argb, int32_t width, int32_t height, uint8_t* destination, int32_t downsampleCount,
                     int32_t dilationCount, bool dilate, const ChartMask* chartMask)
{
    if (argb == nullptr || destination == nullptr || width <= 0 || height <= 0)
        return;
    const size_t texels = size_t(width) * size_t(height);
    std::vector<uint8_t> rgba(texels * 4);
    for (size_t i = 0; i < texels; ++i)
    {
        rgba[i * 4 + 0] = argb[i * 4 + 1];
        rgba[i * 4 + 1] = argb[i * 4 + 2];
        rgba[i * 4 + 2] = argb[i * 4 + 3];
        rgba[i * 4 + 3] = argb[i * 4 + 0];
    }
    if (dilate)
        DilateAndDownsample8(rgba.data(), width, height, downsampleCount, dilationCount, destination, chartMask);
    else
        memcpy(destination, rgba.data(), rgba.size());
}

void CopyEmissiveImage(const uint16_t* texels, int32_t width, int32_t height, uint16_t* destination,
                       int32_t downsampleCount, int32_t dilationCount, bool dilate, const ChartMask* chartMask)
{
    if (texels == nullptr || destination == nullptr || width <= 0 || height <= 0)
        return;
    if (dilate)
        DilateAndDownsampleHalf(texels, width, height, downsampleCount, dilationCount, destination, chartMask);
    else
        memcpy(destination, texels, size_t(width) * size_t(height) * 8);
}
