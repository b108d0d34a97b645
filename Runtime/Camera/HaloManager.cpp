/*
 * Keeps the list of light glows and holds the arithmetic that decides whether a halo is drawn and
 * in which colour; it issues no draw itself. AddHalo hands out a handle, and UpdateHalo,
 * RemoveHalo and FindHalo search the list for it. A static callback node makes and destroys the
 * one manager that GetHaloManager returns.
 */
#include "Runtime/Camera/HaloManager.h"
#include <cmath>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

namespace
{
HaloManager* s_HaloManager = nullptr;

void CreateHaloManager(void*)
{
    s_HaloManager = TEVRA_NEW(HaloManager, kMemDefault)();
}

void DestroyHaloManager(void*)
{
    TEVRA_DELETE(s_HaloManager, kMemDefault);
    s_HaloManager = nullptr;
}

StaticCallbackNode s_HaloManagerNode(&CreateHaloManager, &DestroyHaloManager, kStaticCallbackOrderEarly);
} // namespace

HaloManager* GetHaloManager()
{
    return s_HaloManager;
}

HaloManager::HaloManager() : m_Halos(kMemDefault) {}

int32_t HaloManager::AddHalo(int32_t hierarchySystem)
{
    HaloRecord record;
    // Counting on from the last record keeps the list sorted by handle; once the list is empty,
    // numbering starts at 1 again.
    record.handle = m_Halos.empty() ? 1 : m_Halos.back().handle + 1;
    // A handle that wrapped round would read as "no halo".
    if (record.handle <= 0)
        return 0;
    record.hierarchySystem = hierarchySystem;
    m_Halos.push_back(record);
    return record.handle;
}

void HaloManager::UpdateHalo(int32_t handle, Transform* transform, ColorRGBA32 color, int32_t layerMask, float size)
{
    for (HaloRecord& record : m_Halos)
    {
        if (record.handle == handle)
        {
            record.transform = transform;
            record.color = color;
            record.size = size;
            record.layerMask = layerMask;
            // Handles are unique in the list, so the search ends at the first match.
            return;
        }
    }
}

void HaloManager::RemoveHalo(int32_t handle)
{
    for (size_t i = 0; i < m_Halos.size(); ++i)
    {
        if (m_Halos[i].handle == handle)
        {
            // Erasing shifts the later records down, which invalidates pointers that FindHalo
            // returned.
            m_Halos.erase(m_Halos.begin() + i);
            return;
        }
    }
}

const HaloRecord* HaloManager::FindHalo(int32_t handle) const
{
    for (const HaloRecord& record : m_Halos)
    {
        if (record.handle == handle)
            return &record;
    }
    return nullptr;
}

bool HaloManager::IsHaloDrawn(float viewZ, float size, int32_t layerMask, uint32_t cameraCullingMask)
{
    return viewZ <= -size && (static_cast<uint32_t>(layerMask) & cameraCullingMask) != 0;
}

int32_t HaloManager::ComputeFadeSteps(float viewZ, float size)
{
    if (viewZ <= -2.0f * size)
        return 256;
    // At 1.5 radii this is floor(127.5 + 0.5) + 1 = 129, and at exactly one radius it is 1.
    return static_cast<int32_t>(std::floor(255.0f * (-viewZ / size - 1.0f) + 0.5f)) + 1;
}

ColorRGBA32 HaloManager::ComputeDrawnColor(ColorRGBA32 color, float viewZ, float size, bool linearColorSpace)
{
    if (viewZ > -2.0f * size)
    {
        const int32_t f = ComputeFadeSteps(viewZ, size);
        // With f = 129 a channel of 200 becomes 25800 / 256 = 100; with f = 1 every channel
        // becomes 0.
        color = ColorRGBA32(static_cast<uint8_t>(color.r * f / 256), static_cast<uint8_t>(color.g * f / 256),
                            static_cast<uint8_t>(color.b * f / 256), static_cast<uint8_t>(color.a * f / 256));
    }
    if (!linearColorSpace)
        return color;
    auto toLinear = [](uint8_t channel) {
        return static_cast<uint8_t>(std::floor(LightGammaToLinear(channel / 255.0f) * 255.0f + 0.5f));
    };
    // Alpha takes part in the fade but is not put through the gamma curve.
    return ColorRGBA32(toLinear(color.r), toLinear(color.g), toLinear(color.b), color.a);
}
