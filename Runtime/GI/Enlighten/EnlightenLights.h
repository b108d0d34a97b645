#pragma once
// The real-time GI runtime's lights: the kit's light records made from the scene-light mirror and
// from the lights camera culling hands over, the keyed diff that adds and removes kit lights
// through the update manager's commands, and the falloff tables those commands carry, shared by
// (kind, range). Main thread only.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include "Platform/GIKit/InputLights.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/SortedHashArray.h"

class TevraInputLightFalloffTable;

namespace Enlighten
{
class MultithreadCpuUpdateManager;
}
class SharedLightData;
struct LightDataGIRecord;

// One light as the kit is told of it. Types: 0 spot, 1 directional, 2 point, 3 rectangle, 4 disc.
struct KitLightRecord
{
    int32_t type = 2;
    float position[3] = {0, 0, 0};
    float direction[3] = {0, 0, 0};
    float colour[4] = {0, 0, 0, 0};
    float range = 0.0f;
    float outerAngle = 0.0f;
    float innerAngle = 0.0f;
    float shape = 0.0f;
    int32_t falloffKind = 3;
};

struct GILightEntry
{
    Hash128 key;
    KitLightRecord record;
};

// Falloff kinds: 0 inverse square in a range window, 1 inverse square, 2 linear, 3 and 4 the
// engine's standard attenuation, others the kit's default table. Tables are the engine's
// reference-counted TevraInputLightFalloffTable (Runtime/Camera/Lights/LightFalloffTable.h).
// The 16 table values of a kind and range (the standard attenuation for kinds 3 and 4), starting
// from the kit's default table.
void FillGIFalloffTable(int32_t kind, float range, float values[16]);
// The cache key of a non-standard table: SpookyHash 128 of the kind, then of the range.
Hash128 GetGIFalloffTableKey(int32_t kind, float range);

// A scene-light record as the kit's light; false for a light the kit does not take (colour
// scale 0, unknown kind).
bool ConvertLightDataGIToKitLight(const LightDataGIRecord& light, KitLightRecord& record);
// A culled light as the kit's light (linearIntensity: the graphics settings' linear intensity).
void ConvertSharedLightToKitLight(const SharedLightData& light, bool linearIntensity, KitLightRecord& record);
// The key of a culled light: its (bake type, mixed mode) hash seeded with its GI hash.
Hash128 GetGILightKey(const SharedLightData& light, bool realtimeAreaLights);

class EnlightenRuntimeLights
{
public:
    EnlightenRuntimeLights();
    ~EnlightenRuntimeLights();
    EnlightenRuntimeLights(const EnlightenRuntimeLights&) = delete;
    EnlightenRuntimeLights& operator=(const EnlightenRuntimeLights&) = delete;

    // Replaces the explicit list with the lights that bounce (bounce intensity not 0).
    void SetLights(const SharedLightData* const* lights, size_t count);
    // The scene-light records and the explicit list become the kit's lights: the removed ones
    // are withdrawn, the added ones sent; then the falloff cache is pruned.
    void UpdateLights(const LightDataGIRecord* records, size_t count, Enlighten::MultithreadCpuUpdateManager& kit);
    // Sends the light's command; false for the kinds the kit is not given (rectangle, disc).
    bool SendLight(const GILightEntry& entry, Enlighten::MultithreadCpuUpdateManager& kit);
    // The shared table of a kind and range, made on first use (the runtime keeps its reference;
    // none is added for the caller).
    TevraInputLightFalloffTable* GetFalloffTable(int32_t kind, float range);
    // Forgets what was sent (the kit's update manager was re-created) and the explicit list.
    void Clear();

    size_t GetSentCount() { return m_Sent.size(); }
    const GILightEntry* FindSent(const Hash128& key) { return m_Sent.find(key); }
    size_t GetExplicitCount() { return m_Explicit.size(); }
    size_t GetFalloffTableCount() const { return m_FalloffCount; }

private:
    struct FalloffCacheEntry
    {
        Hash128 key;
        TevraInputLightFalloffTable* table;
        int32_t kind;
        float range;
    };
    static TevraInputLightFalloffTable* MakeFalloffTable(int32_t kind, float range);
    static void DropFalloffTable(TevraInputLightFalloffTable* table);
    void PruneFalloffTables(SortedHashArray<GILightEntry>& lights);

    SortedHashArray<GILightEntry> m_Sent;
    SortedHashArray<GILightEntry> m_Explicit;
    TevraInputLightFalloffTable* m_Standard = nullptr;
    SortedHashArray<FalloffCacheEntry> m_FalloffTables;
    size_t m_FalloffCount = 0;
};
