#pragma once
// The GI runtime's mirror of the scene's lights: one 88-byte record per light as the scripts'
// light request describes it, kept current through the light manager's events and the lights'
// transform changes, and handed out as a set sorted by record hash with a hash of the whole set,
// so that a changed set shows in one comparison. Main thread only.
#include <cstdint>
#include <cstring>
#include <map>
#include "Runtime/Camera/Lights/LightManager.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/SortedHashArray.h"

// A light as the scripts describe it for GI: instance ID at 0, mode at 85, the rest the light.
struct LightDataGIRecord
{
    uint8_t bytes[88];

    int32_t GetInstanceID() const
    {
        int32_t id;
        memcpy(&id, bytes, sizeof(id));
        return id;
    }
    uint8_t GetMode() const { return bytes[85]; }
};
static_assert(sizeof(LightDataGIRecord) == 88);

// The record hash: SpookyHash 128 of bytes 4 to 87 with seeds (0, 0). Records of equal hash are
// one light for GI.
Hash128 ComputeLightDataGIRecordHash(const LightDataGIRecord& record);

struct LightDataGIRecordKey
{
    Hash128 operator()(const LightDataGIRecord& record) const { return ComputeLightDataGIRecordHash(record); }
};

class SceneLights final : public LightManager::LightListener
{
public:
    SceneLights(const char* name, bool realtimeFilter);
    ~SceneLights();
    SceneLights(const SceneLights&) = delete;
    SceneLights& operator=(const SceneLights&) = delete;

    void OnLightAdded(Light& light) override;
    void OnLightRemoved(Light& light) override;
    void OnLightChanged(Light& light) override;

    // Requests the records of the lights whose transforms changed since the last call.
    void Update();
    // The record set and its hash; the empty set and (0, 0) while real-time GI is inactive.
    const dynamic_array<LightDataGIRecord>& GetLights(Hash128& setHash, bool realtimeGIActive);

    // Takes the records a light request returned (what Update does after the request).
    void ApplyRequestedRecords(const LightDataGIRecord* records, size_t count);
    int32_t GetTransformSystem() const { return m_TCSHandle; }
    const core::string& GetTransformSystemName() const { return m_TCSName; }
    size_t GetLightCount() const { return m_Records.size(); }
    bool IsDirty() const { return m_Dirty; }

private:
    bool Belongs(uint8_t mode) const;

    int32_t m_TCSHandle = -1;
    core::string m_TCSName;
    std::map<int32_t, LightDataGIRecord> m_Records;
    SortedHashArray<LightDataGIRecord, LightDataGIRecordKey> m_Set;
    Hash128 m_LastSetHash;
    bool m_Dirty = true;
    bool m_RealtimeFilter;
    dynamic_array<LightDataGIRecord> m_Empty;
};
