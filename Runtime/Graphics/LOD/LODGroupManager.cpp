#include "Runtime/Graphics/LOD/LODGroupManager.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include "Runtime/Allocator/HandleManager.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/LOD/LODGroupDescription.h"
#include "Runtime/Graphics/Renderers/MeshRenderer.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogMessageOnce.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Transform/TransformWorldSpace.h"
#include "Runtime/Utilities/StaticCallbackNode.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Utilities/TimeSinceStartup.h"

namespace
{
LODGroupManager::Clock* s_Clock = nullptr;

double Now()
{
    return s_Clock != nullptr ? s_Clock() : GetTimeSinceStartup();
}

// The pool the managers' indices come from; its live count tells culling how many there are.
HandleManager& ManagerHandles()
{
    static HandleManager s_Handles;
    return s_Handles;
}
int32_t s_LiveManagers = 0;

bool IsPercentageFade(float fade)
{
    return fade == 0.0f && std::signbit(fade);
}

bool IsAnimatedMarker(float fade)
{
    return fade == kLODFadeAnimatedFirst || fade == kLODFadeAnimatedLater;
}

float LargestAbsComponent(const Vector3f& v)
{
    return std::max(std::fabs(v.x), std::max(std::fabs(v.y), std::fabs(v.z)));
}

// The last LOD is a billboard when it is exactly one renderer that still exists and is a mesh
// renderer, and the group asks for it.
bool LastLODIsBillboard(const LODGroupDescription& group)
{
    if (!group.lastLODIsBillboard || group.lodCount == 0)
        return false;
    const LODDescription& last = group.lods[group.lodCount - 1];
    if (last.renderers.size() != 1)
        return false;
    Object* renderer = Object::IDToPointer(last.renderers[0]);
    return renderer != nullptr && renderer->Is<MeshRenderer>();
}

// The animated cross-fade of one camera: true when it decided the state.
bool AnimatedStep(float marker, uint8_t bit, float delta, uint8_t& state, float& fade)
{
    if (delta <= 0.0f)
        return false;
    const uint8_t previous = static_cast<uint8_t>(bit >> 1);
    if (marker == kLODFadeAnimatedLater && previous != 0)
    {
        if (state == previous)
        {
            state = static_cast<uint8_t>(bit | previous);
            fade = 1.0f;
            return true;
        }
        if (state == (bit | previous))
        {
            fade -= delta;
            if (fade <= 0.0f)
            {
                state = bit;
                fade = 0.0f;
            }
            return true;
        }
    }
    if (bit != 0x80)
    {
        const uint8_t next = static_cast<uint8_t>(bit << 1);
        if (state == next)
        {
            state = static_cast<uint8_t>(bit | next);
            fade = 0.0f;
            return true;
        }
        if (state == (bit | next))
        {
            fade += delta;
            if (fade >= 1.0f)
            {
                state = bit;
                fade = 0.0f;
            }
            return true;
        }
    }
    return false;
}

void CalculateLODGroup(const LODGroupData& group, int32_t maxLOD, uint8_t firstBit, uint8_t& state, float& fade,
                       float metric, float delta)
{
    if (group.forcedLODBits != 0)
    {
        state = group.forcedLODBits;
        fade = 0.0f;
        return;
    }
    if (maxLOD >= static_cast<int32_t>(group.lodCount) || metric >= group.cullThreshold)
    {
        uint8_t culledBit = 0;
        if (group.lodCount >= 1 && group.lodCount <= 7 && IsAnimatedMarker(group.fades[group.lodCount - 1]))
        {
            culledBit = static_cast<uint8_t>(1u << group.lodCount);
            const uint8_t lastBit = static_cast<uint8_t>(1u << (group.lodCount - 1));
            if (delta > 0.0f)
            {
                if (state == lastBit)
                {
                    state = static_cast<uint8_t>(lastBit | culledBit);
                    fade = 1.0f;
                    return;
                }
                if (state == (lastBit | culledBit))
                {
                    fade -= delta;
                    if (fade > 0.0f)
                        return;
                }
            }
        }
        state = culledBit;
        fade = 0.0f;
        return;
    }
    uint8_t bit = firstBit;
    for (int32_t k = maxLOD; k < static_cast<int32_t>(group.lodCount); ++k, bit = static_cast<uint8_t>(bit << 1))
    {
        const float threshold = group.thresholds[k];
        if (!(metric < threshold))
            continue;
        const float word = group.fades[k];
        if (word > 0.0f)
        {
            if (word > threshold - metric)
            {
                state = static_cast<uint8_t>(bit | (bit << 1));
                fade = (threshold - metric) / word;
            }
            else
            {
                state = bit;
                fade = 0.0f;
            }
        }
        else if (IsPercentageFade(word))
        {
            const float previous = k == 0 ? group.worldSize : group.thresholds[k - 1];
            state = bit;
            fade = std::max(metric - previous, 0.0f) / (threshold - previous);
        }
        else if (IsAnimatedMarker(word))
        {
            if (!AnimatedStep(word, bit, delta, state, fade))
            {
                state = bit;
                fade = 0.0f;
            }
        }
        else
        {
            state = bit;
            fade = 0.0f;
        }
        return;
    }
    state = 0;
    fade = 0.0f;
}

LODGroupManager* s_Manager = nullptr;
int32_t s_PositionRotationSystem = -1;
int32_t s_ScaleSystem = -1;

// The quality level in force sets the bias and the maximum LOD level.
void OnQualityLevelAppliedToLODs(const QualitySettings::QualitySetting& level)
{
    if (s_Manager == nullptr)
        return;
    s_Manager->SetLODBias(level.lodBias);
    const QualitySettings* quality = GetQualitySettingsPtr();
    s_Manager->SetMaximumLODLevel(quality != nullptr ? quality->GetMaximumLODLevelInForce() : level.maximumLODLevel);
}

void CreateLODGroupManager(void*)
{
    s_Manager = TEVRA_NEW(LODGroupManager, kMemRenderer)(kMemRenderer);
    AddQualityLevelAppliedCallback(&OnQualityLevelAppliedToLODs);
    if (HasTransformChangeDispatch())
    {
        TransformChangeDispatch& dispatch = GetTransformChangeDispatch();
        s_PositionRotationSystem = dispatch.RegisterSystem("kSystemLODGroupPositionRotation",
                                                           kTransformChangePosition | kTransformChangeRotation);
        s_ScaleSystem = dispatch.RegisterSystem("kSystemLODGroupScale", kTransformChangeScale);
    }
}

void DestroyLODGroupManager(void*)
{
    RemoveQualityLevelAppliedCallback(&OnQualityLevelAppliedToLODs);
    TEVRA_DELETE(s_Manager, kMemRenderer);
    s_Manager = nullptr;
    if (HasTransformChangeDispatch())
    {
        GetTransformChangeDispatch().UnregisterSystem(s_PositionRotationSystem);
        GetTransformChangeDispatch().UnregisterSystem(s_ScaleSystem);
    }
    s_PositionRotationSystem = -1;
    s_ScaleSystem = -1;
}

StaticCallbackNode s_LODGroupManagerNode(&CreateLODGroupManager, &DestroyLODGroupManager, kStaticCallbackOrderDefault);
} // namespace

LODGroupManager::LODGroupManager(MemLabelId label)
    : m_ManagerIndex(ManagerHandles().Allocate()),
      m_Groups(label),
      m_LODBias(1.0f),
      m_MaximumLODLevel(0),
      m_CrossFadeAnimationDuration(0.5f),
      m_CameraStates(label),
      m_Label(label)
{
    ++s_LiveManagers;
    LODGroupData empty;
    memset(&empty, 0, sizeof(empty));
    m_Groups.push_back(empty);
}

LODGroupManager::~LODGroupManager()
{
    for (LODCameraState* state : m_CameraStates)
        TEVRA_DELETE(state, m_Label);
    m_CameraStates.clear();
    if (m_ManagerIndex != HandleManager::kInvalidHandle)
        ManagerHandles().Free(m_ManagerIndex);
    --s_LiveManagers;
}

uint32_t LODGroupManager::AddLODGroup(LODGroupDescription& group)
{
    if (group.groupIndex != 0)
        return group.groupIndex;
    LODGroupData data;
    memset(&data, 0, sizeof(data));
    data.group = &group;
    m_Groups.push_back(data);
    group.groupIndex = static_cast<uint32_t>(m_Groups.size() - 1);
    if (group.transform != nullptr)
    {
        m_GroupOfTransform[group.transform] = group.groupIndex;
        if (s_PositionRotationSystem >= 0 && s_Manager == this)
        {
            const TransformAccess access = group.transform->GetTransformAccess();
            GetTransformChangeDispatch().SetSystemInterested(*access.hierarchy, access.index, s_PositionRotationSystem,
                                                             true);
            GetTransformChangeDispatch().SetSystemInterested(*access.hierarchy, access.index, s_ScaleSystem, true);
        }
    }
    return group.groupIndex;
}

void LODGroupManager::RemoveLODGroup(LODGroupDescription& group)
{
    const uint32_t index = group.groupIndex;
    if (index == 0 || index >= m_Groups.size() || m_Groups[index].group != &group)
        return;
    if (group.transform != nullptr)
        m_GroupOfTransform.erase(group.transform);
    const uint32_t last = static_cast<uint32_t>(m_Groups.size() - 1);
    if (index != last)
    {
        m_Groups[index] = m_Groups[last];
        LODGroupDescription* moved = const_cast<LODGroupDescription*>(m_Groups[index].group);
        moved->groupIndex = index;
        if (moved->transform != nullptr)
            m_GroupOfTransform[moved->transform] = index;
    }
    m_Groups.pop_back();
    // Camera states follow the records: the moved group's state takes the freed slot.
    for (LODCameraState* camera : m_CameraStates)
    {
        if (camera->states.size() <= index)
            continue;
        if (index != last && camera->states.size() > last)
        {
            camera->states[index] = camera->states[last];
            camera->fades[index] = camera->fades[last];
        }
        else
        {
            camera->states[index] = 0;
            camera->fades[index] = 0.0f;
        }
        if (camera->states.size() > last)
        {
            camera->states.resize_uninitialized(last);
            camera->fades.resize_uninitialized(last);
        }
    }
    group.groupIndex = 0;
}

void LODGroupManager::UpdateLODGroupParameters(uint32_t groupIndex, const LODGroupDescription& group,
                                               const Vector3f& worldReferencePoint, float worldSize)
{
    FAIL_IF(groupIndex == 0 || groupIndex >= m_Groups.size(), "LODGroupManager: no record %u", groupIndex);
    LODGroupData& data = m_Groups[groupIndex];
    data.worldReferencePoint = worldReferencePoint;
    data.worldSize = worldSize;
    data.group = &group;
    data.cullThreshold = 0.0f;
    data.lodCount = std::min<uint32_t>(group.lodCount, LODGroupDescription::kMaxLODs);

    const bool billboard = LastLODIsBillboard(group);
    const int32_t count = static_cast<int32_t>(data.lodCount);
    int32_t firstFading = 0;
    if (group.fadeMode == kLODFadeModePercentage)
    {
        firstFading = count < 3 ? 0 : (billboard ? count - 2 : count - 1);
    }

    float previousHeight = 1.0f;
    for (int32_t k = 0; k < count; ++k)
    {
        const LODDescription& lod = group.lods[k];
        data.thresholds[k] = worldSize / lod.screenRelativeHeight;
        data.fades[k] = 0.0f;
        data.cullThreshold = std::max(data.cullThreshold, data.thresholds[k]);
        if (std::fabs(worldSize) > 1e-6f)
        {
            if (k >= firstFading && group.fadeMode != kLODFadeModeNone)
            {
                if (group.animateCrossFading)
                    data.fades[k] = k > firstFading ? kLODFadeAnimatedLater : kLODFadeAnimatedFirst;
                if (k == LODGroupDescription::kMaxLODs - 1)
                {
                    if (!lod.renderers.empty())
                    {
                        char message[96];
                        snprintf(message, sizeof(message), "Cross-fading from LOD%d to Culled is disabled.", k);
                        LogMessageOnce(message, kLogModeWarning, group.instanceID);
                    }
                    break;
                }
                if (!group.animateCrossFading && lod.fadeTransitionWidth > 1e-5f)
                {
                    const float band = lod.screenRelativeHeight +
                                       lod.fadeTransitionWidth * (previousHeight - lod.screenRelativeHeight);
                    data.fades[k] = std::max(0.0f, data.thresholds[k] - worldSize / band);
                }
            }
            else if (k < firstFading && group.fadeMode == kLODFadeModePercentage)
            {
                data.fades[k] = -0.0f;
            }
        }
        previousHeight = lod.screenRelativeHeight;
    }
    for (int32_t k = count; k < LODGroupDescription::kMaxLODs; ++k)
    {
        data.thresholds[k] = 0.0f;
        data.fades[k] = 0.0f;
    }
}

void LODGroupManager::PositionRotationBatch(void* userData, int, const TransformAccess* transforms, const uint64_t*,
                                            uint32_t count)
{
    LODGroupManager& manager = *static_cast<LODGroupManager*>(userData);
    for (uint32_t i = 0; i < count; ++i)
    {
        const TransformAccess& access = transforms[i];
        const Transform* transform = access.hierarchy->transforms[access.index];
        const auto found = manager.m_GroupOfTransform.find(transform);
        if (found == manager.m_GroupOfTransform.end())
            continue;
        const uint32_t index = found->second;
        const LODGroupData& data = manager.m_Groups[index];
        manager.UpdateGroupWorldPoint(index,
                                      TransformPointInHierarchy(*access.hierarchy, static_cast<int32_t>(access.index),
                                                                data.group->localReferencePoint));
    }
}

void LODGroupManager::UpdateTransforms()
{
    if (s_PositionRotationSystem < 0 || !HasTransformChangeDispatch())
        return;
    TransformChangeDispatch& dispatch = GetTransformChangeDispatch();
    dispatch.GetAndClearChangedAsBatchedJobs(uint64_t(1) << s_PositionRotationSystem, &PositionRotationBatch, this);

    dynamic_array<TransformAccess> scaled(kMemTempAlloc);
    dispatch.GetChangedTransforms(s_ScaleSystem, scaled);
    for (const TransformAccess& access : scaled)
    {
        const Transform* transform = access.hierarchy->transforms[access.index];
        const auto found = m_GroupOfTransform.find(transform);
        if (found == m_GroupOfTransform.end())
            continue;
        const LODGroupDescription& group = *m_Groups[found->second].group;
        const Vector3f point =
            TransformPointInHierarchy(*access.hierarchy, static_cast<int32_t>(access.index), group.localReferencePoint);
        const float size = LargestAbsComponent(group.transform->GetWorldScaleLossy()) * group.size;
        UpdateLODGroupParameters(found->second, group, point, size);
    }
}

LODCameraState& LODGroupManager::FindOrCreateCameraState(int32_t cameraID)
{
    LODCameraState* state = nullptr;
    for (LODCameraState* candidate : m_CameraStates)
    {
        if (candidate->cameraID == cameraID)
        {
            state = candidate;
            break;
        }
    }
    if (state == nullptr)
    {
        state = TEVRA_NEW(LODCameraState, m_Label)();
        state->cameraID = cameraID;
        state->lastUpdateTime = -1.0;
        state->states = dynamic_array<uint8_t>(m_Label);
        state->fades = dynamic_array<float>(m_Label);
        m_CameraStates.push_back(state);
    }
    // Groups added since the state was made start at 0.
    const size_t groups = m_Groups.size();
    if (state->states.size() < groups)
    {
        state->states.resize_initialized(groups, uint8_t(0));
        state->fades.resize_initialized(groups, 0.0f);
    }
    return *state;
}

LODCameraResult LODGroupManager::UpdateCamera(int32_t cameraID, const LODCameraParameters& camera, float deltaTime)
{
    LODCameraState& state = FindOrCreateCameraState(cameraID);
    const double now = Now();
    const double since = now - state.lastUpdateTime;
    if (!(state.lastUpdateTime >= 0.0 && since >= 0.0 && since <= 0.001))
    {
        state.lastUpdateTime = now;
        CalculateLODs(camera, state.states.data(), state.fades.data(), deltaTime);
    }
    LODCameraResult result;
    result.states = state.states.data();
    result.fades = state.fades.data();
    result.groupCount = static_cast<uint32_t>(m_Groups.size());
    return result;
}

void LODGroupManager::CalculateLODs(const LODCameraParameters& camera, uint8_t* states, float* fades,
                                    float deltaTime) const
{
    const float halfHeight =
        camera.orthographic ? camera.orthographicSize : std::tan(camera.fieldOfView * 3.14159265358979f / 360.0f);
    const float scale = 2.0f * halfHeight / m_LODBias;
    const int32_t maxLOD = std::clamp(m_MaximumLODLevel, 0, 7);
    const uint8_t firstBit = static_cast<uint8_t>(1u << maxLOD);
    const float delta = deltaTime / m_CrossFadeAnimationDuration;
    for (size_t i = 1; i < m_Groups.size(); ++i)
    {
        const LODGroupData& group = m_Groups[i];
        const float metric =
            camera.orthographic ? scale : scale * Magnitude(camera.position - group.worldReferencePoint);
        CalculateLODGroup(group, std::max(m_MaximumLODLevel, 0), firstBit, states[i], fades[i], metric, delta);
    }
}

void LODGroupManager::GarbageCollectCameraStates()
{
    const double now = Now();
    for (size_t i = 0; i < m_CameraStates.size();)
    {
        if (now - m_CameraStates[i]->lastUpdateTime > m_CrossFadeAnimationDuration)
        {
            TEVRA_DELETE(m_CameraStates[i], m_Label);
            m_CameraStates[i] = m_CameraStates.back();
            m_CameraStates.pop_back();
        }
        else
        {
            ++i;
        }
    }
}

void LODGroupManager::RemoveCamera(int32_t cameraID)
{
    for (size_t i = 0; i < m_CameraStates.size(); ++i)
    {
        if (m_CameraStates[i]->cameraID == cameraID)
        {
            TEVRA_DELETE(m_CameraStates[i], m_Label);
            m_CameraStates[i] = m_CameraStates.back();
            m_CameraStates.pop_back();
            return;
        }
    }
}

uint8_t LODGroupManager::GetLODGroupMask(const LODGroupDescription& group, int32_t rendererInstanceID,
                                         uint32_t& groupIndex)
{
    groupIndex = group.groupIndex;
    uint8_t mask = 0;
    const uint32_t count = std::min<uint32_t>(group.lodCount, LODGroupDescription::kMaxLODs);
    for (uint32_t k = 0; k < count; ++k)
    {
        const dynamic_array<int32_t>& renderers = group.lods[k].renderers;
        if (std::find(renderers.begin(), renderers.end(), rendererInstanceID) != renderers.end())
            mask = static_cast<uint8_t>(mask | (1u << k));
    }
    return mask;
}

void LODGroupManager::RemoveRendererFromGroup(LODGroupDescription& group, int32_t rendererInstanceID)
{
    for (uint32_t k = 0; k < LODGroupDescription::kMaxLODs; ++k)
    {
        dynamic_array<int32_t>& renderers = group.lods[k].renderers;
        for (size_t i = 0; i < renderers.size();)
        {
            if (renderers[i] == rendererInstanceID)
            {
                renderers[i] = renderers.back();
                renderers.pop_back();
            }
            else
            {
                ++i;
            }
        }
    }
}

void LODGroupManager::SetForcedLODBits(uint32_t groupIndex, uint8_t bits)
{
    FAIL_IF(groupIndex == 0 || groupIndex >= m_Groups.size(), "LODGroupManager: no record %u", groupIndex);
    m_Groups[groupIndex].forcedLODBits = bits;
}

void LODGroupManager::SetClockForTests(Clock* clock)
{
    s_Clock = clock;
}

uint32_t ComputeLODFade(uint8_t rendererLODMask, uint8_t stateBits, float fade)
{
    const int visible = __builtin_popcount(stateBits);
    if (visible == 2 && (rendererLODMask & stateBits) != stateBits)
    {
        const float clamped = fade <= 0.5f ? std::clamp(fade, 0.001f, 0.499f) : std::clamp(fade, 0.501f, 0.999f);
        const uint32_t kind = ((rendererLODMask >> 1) & stateBits) != 0 ? 3u : 2u;
        return kind << 16 | (static_cast<uint32_t>(clamped * 65535.0f) & 0xFFFFu);
    }
    if (visible == 1)
    {
        const uint32_t kind = fade != 0.0f ? 1u : 0u;
        return kind << 16 | (static_cast<uint32_t>(fade * 65535.0f) & 0xFFFFu);
    }
    return 0;
}

LODGroupManager& GetLODGroupManager()
{
    return *s_Manager;
}

LODGroupManager* GetLODGroupManagerPtr()
{
    return s_Manager;
}

int32_t GetLODGroupManagerCount()
{
    return s_LiveManagers;
}

int32_t GetLODGroupPositionRotationSystem()
{
    return s_PositionRotationSystem;
}

int32_t GetLODGroupScaleSystem()
{
    return s_ScaleSystem;
}
