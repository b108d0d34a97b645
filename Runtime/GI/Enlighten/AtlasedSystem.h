#pragma once
// The engine's kit system: a kit CPU system that knows the atlas record its two output textures
// live in and owns its two output objects. The kit destroys systems on its worker, so the atlas
// record's user count is atomic; the solve's completion marks the atlas textures dirty and ready.
#include <atomic>
#include <cstdint>
#include "Platform/GIKit/KitSystems.h"

namespace Enlighten
{
class IGpuTexture;
}

// One atlas's textures (irradiance, directionality, albedo copy), shared by every system placed
// in it; one user count per output texture of each such system. A new record starts at 1.
struct EnlightenAtlasRecord
{
    int32_t textures[3] = {0, 0, 0};
    std::atomic<bool> dirty[3] = {false, false, false};
    std::atomic<bool> ready[3] = {false, false, false};
    std::atomic<int32_t> userCount{1};
};

class AtlasedSystem final : public Enlighten::CpuSystem
{
public:
    using Enlighten::CpuSystem::CpuSystem;
    // Gives back every atlas count it took and releases its output objects.
    ~AtlasedSystem() override;

    void OnOutputWritten() override;

    void SetAtlas(EnlightenAtlasRecord* atlas) { m_Atlas = atlas; }
    // One more count on the atlas record belongs to this system (one per prepared output kind).
    void AddAtlasCount() { ++m_AtlasCounts; }
    int32_t GetAtlasCount() const { return m_AtlasCounts; }
    EnlightenAtlasRecord* GetAtlas() const { return m_Atlas; }
    void SetOutputs(Enlighten::IGpuTexture* irradiance, Enlighten::IGpuTexture* directionality);
    Enlighten::IGpuTexture* GetOutput(int32_t index) const { return index >= 0 && index < 2 ? m_Outputs[index] : nullptr; }

private:
    EnlightenAtlasRecord* m_Atlas = nullptr;
    Enlighten::IGpuTexture* m_Outputs[2] = {nullptr, nullptr};
    int32_t m_AtlasCounts = 0;
};
