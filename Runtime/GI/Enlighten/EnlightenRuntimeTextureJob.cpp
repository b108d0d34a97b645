#include "Runtime/GI/Enlighten/EnlightenRuntimeTextureJob.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include "Platform/GIKit/MaterialBuffers.h"
#include "Platform/GIKit/PrecomputedData.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/RadiosityData.h"
#include "Runtime/GI/EnlightenSceneMapping.h"
#include "Runtime/GI/GIHelpers.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Half.h"

namespace
{
// The mapping record of the system in the active settings, or null.
const EnlightenSystemInformation* RuntimeTextureJobFindSystem(const Hash128& system)
{
    const LightmapSettings* settings = GetLightmapSettings();
    if (settings == nullptr)
        return nullptr;
    const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    const int32_t index = mapping.FindSystemIndex(system);
    return index >= 0 ? &mapping.m_Systems[size_t(index)] : nullptr;
}

RadiosityData* RuntimeTextureJobFindData(const Hash128& system)
{
    const EnlightenSystemInformation* record = RuntimeTextureJobFindSystem(system);
    EnlightenRuntimeManager* manager = GetEnlightenRuntimeManager();
    if (record == nullptr || manager == nullptr)
        return nullptr;
    return manager->GetRegistry().GetRadiosityData(record->radiositySystemHash);
}
} // namespace

bool GetSystemTextureSize(const Hash128& system, int32_t kind, int32_t& width, int32_t& height)
{
    RadiosityData* data = RuntimeTextureJobFindData(system);
    if (data == nullptr)
        return false;
    switch (kind)
    {
        case kGISystemTextureAlbedo:
        case kGISystemTextureEmissive:
        {
            if (data->systemCore == nullptr)
                return false;
            const uint8_t* texels = kind == kGISystemTextureAlbedo ? GetAlbedoTextureData(*data)
                                                                   : GetEmissiveTextureData(*data);
            return texels != nullptr &&
                   Enlighten::GetTextureSize(data->systemCore, Enlighten::kTextureKindOutput, width, height);
        }
        case kGISystemTextureCharting:
        case kGISystemTextureIrradiance:
        case kGISystemTextureDirectionality:
            if (data->systemCore == nullptr)
                return false;
            width = data->systemCore->m_Header.m_OutputWidth;
            height = data->systemCore->m_Header.m_OutputHeight;
            return width > 0 && height > 0;
        case kGISystemTextureInputWorkspace:
        {
            if (data->inputWorkspace == nullptr)
                return false;
            const int32_t points = Enlighten::GetInputWorkspaceNumPoints(*data->inputWorkspace);
            if (points <= 0)
                return false;
            width = std::max(int32_t(std::floor(std::sqrt(double(points)))), 1);
            height = points / width + 1;
            return true;
        }
        default:
            return false;
    }
}

bool FillSystemTextureData(const Hash128& system, int32_t kind, ColorRGBA32* destination, int64_t count)
{
    if (kind != kGISystemTextureAlbedo && kind != kGISystemTextureEmissive)
        return false;
    RadiosityData* data = RuntimeTextureJobFindData(system);
    int32_t width = 0;
    int32_t height = 0;
    if (data == nullptr || destination == nullptr || !GetSystemTextureSize(system, kind, width, height))
        return false;
    const int64_t words = int64_t(width) * int64_t(height);
    if (words > count)
        return false;
    const uint8_t* texels = kind == kGISystemTextureAlbedo ? data->albedoTextureData : data->emissiveTextureData;
    memcpy(destination, texels, size_t(words) * sizeof(ColorRGBA32));
    return true;
}

EnlightenRuntimeTextureJob::~EnlightenRuntimeTextureJob()
{
    if (Texture2D* texture = GetTexture())
        DestroySingleObject(texture);
}

Texture2D* EnlightenRuntimeTextureJob::GetTexture() const
{
    return m_Texture != 0 ? DynamicObjectCast<Texture2D>(Object::IDToPointer(m_Texture)) : nullptr;
}

Texture2D* EnlightenRuntimeTextureJob::CreateRuntimeTexture()
{
    if (RuntimeTextureJobFindSystem(m_System) == nullptr)
    {
        m_Result = kRuntimeTextureNotInMapping;
        return nullptr;
    }
    int32_t width = 0;
    int32_t height = 0;
    if (!GetSystemTextureSize(m_System, m_Kind, width, height))
    {
        m_Result = kRuntimeTextureNoSize;
        return nullptr;
    }
    if (Texture2D* earlier = GetTexture())
        DestroySingleObject(earlier);
    m_Texture = 0;
    Texture2D* texture = BuildSystemTexture(width, height, m_Kind);
    if (texture == nullptr)
    {
        m_Result = kRuntimeTextureNoTexture;
        return nullptr;
    }
    m_Texture = texture->GetInstanceID();
    m_Result = Fill(*texture, width, height);
    if (m_Result != kRuntimeTextureSuccess)
        return nullptr;
    texture->UpdateImageData();
    return texture;
}

RuntimeTextureResult EnlightenRuntimeTextureJob::FillFromOutput(Texture2D& texture, int32_t width, int32_t height)
{
    // The system's block of its atlas output, where the kit wrote it.
    const EnlightenSystemInformation* record = RuntimeTextureJobFindSystem(m_System);
    EnlightenRuntimeManager* manager = GetEnlightenRuntimeManager();
    Texture2D* source = record != nullptr && manager != nullptr
                            ? manager->GetSystemOutputTexture(record->radiositySystemHash,
                                                              m_Kind == kGISystemTextureIrradiance ? 0 : 1)
                            : nullptr;
    if (source == nullptr || record->atlasOffsetX < 0 || record->atlasOffsetY < 0 ||
        int64_t(record->atlasOffsetX) + width > source->GetDataWidth() ||
        int64_t(record->atlasOffsetY) + height > source->GetDataHeight())
        return kRuntimeTextureNoSource;
    const int64_t texels = int64_t(width) * int64_t(height);
    if (texture.GetTextureFormat() == kTexFormatRGB9e5Float)
    {
        dynamic_array<ColorRGBAf> colours(size_t(texels), kMemTempAlloc);
        if (!source->GetPixels(record->atlasOffsetX, record->atlasOffsetY, width, height, 0, colours.data(), 0))
            return kRuntimeTextureNoSource;
        return texture.SetPixels(0, 0, width, height, colours.data(), texels, 0, 0) ? kRuntimeTextureSuccess
                                                                                   : kRuntimeTextureNoTexture;
    }
    dynamic_array<ColorRGBA32> words(size_t(texels), kMemTempAlloc);
    if (!source->GetPixels32Rect(record->atlasOffsetX, record->atlasOffsetY, width, height, 0, words.data(), 0))
        return kRuntimeTextureNoSource;
    return texture.SetPixels32(0, words.data(), texels) ? kRuntimeTextureSuccess : kRuntimeTextureNoTexture;
}

RuntimeTextureResult EnlightenRuntimeTextureJob::Fill(Texture2D& texture, int32_t width, int32_t height)
{
    const int64_t texels = int64_t(width) * int64_t(height);
    if (m_Kind == kGISystemTextureEmissive && IsRGB9E5IrradianceFormat())
    {
        // Emission is four half floats per texel: shown as float colours.
        RadiosityData* data = RuntimeTextureJobFindData(m_System);
        if (data == nullptr || data->emissiveTextureData == nullptr)
            return kRuntimeTextureNoData;
        dynamic_array<ColorRGBAf> colours(size_t(texels), kMemTempAlloc);
        const uint8_t* bytes = data->emissiveTextureData;
        for (int64_t i = 0; i < texels; ++i)
        {
            uint16_t half[4];
            memcpy(half, bytes + i * 8, sizeof(half));
            colours[size_t(i)] = ColorRGBAf(HalfToFloat(half[0]), HalfToFloat(half[1]), HalfToFloat(half[2]),
                                            HalfToFloat(half[3]));
        }
        return texture.SetPixels(0, 0, width, height, colours.data(), texels, 0, 0) ? kRuntimeTextureSuccess
                                                                                   : kRuntimeTextureNoTexture;
    }
    if (m_Kind == kGISystemTextureIrradiance || m_Kind == kGISystemTextureDirectionality)
        return FillFromOutput(texture, width, height);
    dynamic_array<ColorRGBA32> words(size_t(texels), kMemTempAlloc);
    memset(words.data(), 0, words.size() * sizeof(ColorRGBA32));
    if (!FillSystemTextureData(m_System, m_Kind, words.data(), texels))
        return kRuntimeTextureNoData;
    return texture.SetPixels32(0, words.data(), texels) ? kRuntimeTextureSuccess : kRuntimeTextureNoTexture;
}
