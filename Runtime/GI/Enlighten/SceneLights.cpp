/*
 * Keeps a map of light records by instance ID and turns it into a hashed set on demand. Light
 * events do not fetch anything themselves: they mark the light's transform as changed, and the
 * next Update collects the marked transforms, asks the scripts for their records in one batch and
 * applies the result. Applying sets a dirty flag only on a real difference, and GetLights rebuilds
 * the set and its hash only when that flag is up. Without a registered transform system, the
 * events request nothing and Update returns at once.
 */
#include "Runtime/GI/Enlighten/SceneLights.h"
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Lights/Light.h"
#include "Runtime/Scripting/CoreScriptMethodCalls.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrapperCreation.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Utilities/SpookyV2.h"

namespace
{
// Position, rotation, scale and the light-change kind.
constexpr uint32_t kSceneLightsInterests = 0x107;
// Modes of records: 0 real-time; 3 the light is not baked at all.
constexpr uint8_t kSceneLightsModeRealtime = 0;
// Belongs also uses this as a boundary: modes above 3 pass both filters.
constexpr uint8_t kSceneLightsModeNotBaked = 3;
} // namespace

// Leaves out the instance ID in the first 4 bytes, so a light recreated under a new ID with the
// same settings keeps its hash. The other 84 bytes count in full, so bytes without meaning must be
// filled alike.
Hash128 ComputeLightDataGIRecordHash(const LightDataGIRecord& record)
{
    // SpookyHash reads these as seeds and writes the result back into them, so they must start at
    // the same values each time or equal records would hash differently.
    uint64_t h1 = 0;
    uint64_t h2 = 0;
    SpookyHash::Hash128(record.bytes + 4, sizeof(record.bytes) - 4, &h1, &h2);
    return Hash128(h1, h2);
}

SceneLights::SceneLights(const char* name, bool realtimeFilter)
    : m_Set(kMemGI), m_RealtimeFilter(realtimeFilter), m_Empty(kMemGI)
{
    m_TCSName = core::string(name) + ".m_TCSHandle";
    // The handle stays -1 when there is no dispatch; since 0 passes as a handle, the checks
    // elsewhere compare with 0 and not for truth.
    if (HasTransformChangeDispatch())
        m_TCSHandle = GetTransformChangeDispatch().RegisterSystem(m_TCSName.c_str(), kSceneLightsInterests);
}

SceneLights::~SceneLights()
{
    // The dispatch is looked for again because it may have gone before this object.
    if (m_TCSHandle >= 0 && HasTransformChangeDispatch())
        GetTransformChangeDispatch().UnregisterSystem(m_TCSHandle);
}

void SceneLights::OnLightAdded(Light& light)
{
    Transform* transform = light.QueryTransform();
    if (transform != nullptr && m_TCSHandle >= 0)
    {
        const TransformAccess access = transform->GetTransformAccess();
        // Must come before OnLightChanged, which ignores transforms this system has no interest
        // in; in the other order a new light would not be requested.
        GetTransformChangeDispatch().SetSystemInterested(*access.hierarchy, access.index, m_TCSHandle, true);
    }
    OnLightChanged(light);
}

void SceneLights::OnLightRemoved(Light& light)
{
    Transform* transform = light.QueryTransform();
    if (transform != nullptr && m_TCSHandle >= 0)
    {
        const TransformAccess access = transform->GetTransformAccess();
        GetTransformChangeDispatch().SetSystemInterested(*access.hierarchy, access.index, m_TCSHandle, false);
    }
    // The set is rebuilt only if a record was held. A light the filter had turned away leaves
    // nothing behind.
    if (m_Records.erase(light.GetInstanceID()) > 0)
        m_Dirty = true;
}

void SceneLights::OnLightChanged(Light& light)
{
    GameObject* gameObject = light.GetGameObjectPtr();
    Transform* transform = light.QueryTransform();
    // An inactive object is not marked, and the record it may already have stays until the light
    // is removed or a later request replaces it.
    if (gameObject == nullptr || !gameObject->IsActive() || transform == nullptr || m_TCSHandle < 0)
        return;
    TransformChangeDispatch& dispatch = GetTransformChangeDispatch();
    const TransformAccess access = transform->GetTransformAccess();
    TransformHierarchy& hierarchy = *access.hierarchy;
    if (!dispatch.GetSystemInterested(hierarchy, access.index, m_TCSHandle))
        return;
    // Marked changed for the light-change systems interested in it: the next Update requests it.
    const uint64_t systems =
        dispatch.GetSystemMaskForInterests(kTransformChangeLight) & hierarchy.interest[access.index];
    // The mask covers the light-change systems this transform interests, not just this one. If
    // those systems are bits 2 and 5 and the transform interests bits 1 and 2, only bit 2 is set.
    // The transform's bits and the hierarchy's summary are both updated before the hierarchy is
    // queued.
    hierarchy.changed[access.index] |= systems;
    hierarchy.changedSystems |= systems;
    dispatch.QueueHierarchyIfChanged(hierarchy);
}

void SceneLights::Update()
{
    if (m_TCSHandle < 0)
        return;
    dynamic_array<TransformAccess> changed(kMemTempAlloc);
    if (GetTransformChangeDispatch().GetChangedTransforms(m_TCSHandle, changed) == 0)
        return;
    dynamic_array<Light*> lights(kMemTempAlloc);
    for (const TransformAccess& access : changed)
    {
        // A slot may have no transform, and an object may no longer carry a light; both are passed
        // over.
        Transform* transform = access.hierarchy->transforms[access.index];
        GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
        if (Light* light = gameObject != nullptr ? gameObject->QueryComponent<Light>() : nullptr)
            lights.push_back(light);
    }
    ScriptingClassPtr lightClass = Scripting::GetScriptingClassForType(TypeOf<Light>());
    if (lights.empty() || lightClass == nullptr)
        return;
    ScriptingArrayPtr array = Scripting::NewArray(lightClass, sizeof(void*), int32_t(lights.size()));
    for (size_t i = 0; i < lights.size(); ++i)
        Scripting::SetArrayObjectElement(array, int32_t(i), Scripting::GetOrCreateScriptingWrapper(lights[i]));
    dynamic_array<LightDataGIRecord> records(kMemTempAlloc);
    records.resize_initialized(lights.size(), true);
    // Bytes the scripts leave unwritten would otherwise be random, and since they enter the record
    // hash, an unchanged light would look changed.
    memset(records.data(), 0, records.size() * sizeof(LightDataGIRecord));
    ScriptingExceptionPtr exception = SCRIPTING_NULL;
    Scripting::TevraEngine::Experimental::GlobalIllumination::LightmappingProxy::RequestLights(
        array, records.data(), int32_t(records.size()), &exception);
    // Nothing from a failed request is applied, since the records may be half filled; the ones
    // already held stay in use.
    if (exception != SCRIPTING_NULL)
    {
        Scripting::LogException(exception, 0);
        // Asked again by the next update.
        for (Light* light : lights)
            OnLightChanged(*light);
        return;
    }
    ApplyRequestedRecords(records.data(), records.size());
}

// The two filters are not opposites. The real-time one takes 0 and 4 upwards, the other takes 1, 2
// and 4 upwards, and 3 passes neither.
bool SceneLights::Belongs(uint8_t mode) const
{
    if (m_RealtimeFilter)
        return mode == kSceneLightsModeRealtime || mode > kSceneLightsModeNotBaked;
    return mode != kSceneLightsModeRealtime && mode != kSceneLightsModeNotBaked;
}

void SceneLights::ApplyRequestedRecords(const LightDataGIRecord* records, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        const LightDataGIRecord& record = records[i];
        const int32_t id = record.GetInstanceID();
        // A light whose mode has moved out of the filter, such as from 0 to 3 under the real-time
        // one, must lose its record here, as no removal event comes with a mode change.
        if (!Belongs(record.GetMode()))
        {
            if (m_Records.erase(id) > 0)
                m_Dirty = true;
            continue;
        }
        auto found = m_Records.find(id);
        if (found == m_Records.end())
        {
            m_Records.emplace(id, record);
            m_Dirty = true;
        }
        else if (ComputeLightDataGIRecordHash(found->second) != ComputeLightDataGIRecordHash(record))
        {
            // Reached only on a different hash, so a light requested again without a change does
            // not cause a rebuild.
            found->second = record;
            m_Dirty = true;
        }
    }
}

const dynamic_array<LightDataGIRecord>& SceneLights::GetLights(Hash128& setHash, bool realtimeGIActive)
{
    if (!realtimeGIActive)
    {
        // The dirty flag is left alone, so changes gathered while inactive are still picked up by
        // the first active call.
        setHash = Hash128();
        return m_Empty;
    }
    if (m_Dirty)
    {
        m_Set.clear();
        for (const auto& entry : m_Records)
            m_Set.push_back(entry.second);
        Hash128 hash = m_Set.GetHash();
        // An empty set is told apart from "nothing sent yet".
        if (hash == Hash128())
            hash = Hash128(~0ull, ~0ull);
        // Kept for calls without changes, which return the same hash without hashing again. The
        // returned array belongs to this object and is refilled by a later rebuild.
        m_LastSetHash = hash;
        m_Dirty = false;
    }
    setHash = m_LastSetHash;
    return m_Set.sorted();
}
