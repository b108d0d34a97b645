#pragma once
// LODGroupManager: one compact record per LOD group, kept current as the groups' transforms move,
// and per camera per frame the choice of which LOD of every group is visible (one, two adjacent
// ones while cross-fading, or none when culled) with a fade value. Culling reads the per-camera
// state bytes and fades; renderers carry their group's index and a mask of the LODs they belong to.
//
//     LODGroupManager& lods = GetLODGroupManager();
//     const uint32_t index = lods.AddLODGroup(group);          // group outlives its record
//     lods.UpdateLODGroupParameters(index, group, worldPoint, worldSize);
//     lods.UpdateTransforms();                                 // at the start of culling
//     LODCameraResult result = lods.UpdateCamera(cameraID, parameters, deltaTime);
//
// Record 0 is a zeroed entry that stands for "no group". Main thread only; the position and rotation
// pass of UpdateTransforms runs as batched jobs, each writing only its own groups' reference points.
#include <cstdint>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Containers/HashMap.h"
#include "Runtime/Math/Vector3.h"

struct LODGroupDescription;
class Transform;

// Fade words that no cross-fade width (never negative) or percentage fade (negative zero) takes.
// A: the first LOD of an animated cross-fade; B: a later one, which also fades in from the
// previous LOD.
constexpr float kLODFadeAnimatedFirst = -1.0f;
constexpr float kLODFadeAnimatedLater = -2.0f;

struct LODGroupData
{
    Vector3f worldReferencePoint;
    float worldSize;
    float cullThreshold;
    uint32_t lodCount;
    float thresholds[8];
    float fades[8];
    const LODGroupDescription* group;
    // Used as the group's visible LOD bits as they stand when not 0.
    uint8_t forcedLODBits;
};

struct LODCameraParameters
{
    bool orthographic = false;
    Vector3f position = Vector3f(0.0f, 0.0f, 0.0f);
    float fieldOfView = 60.0f; // vertical, degrees
    float orthographicSize = 5.0f;
};

struct LODCameraState
{
    int32_t cameraID = 0;
    double lastUpdateTime = 0.0;
    dynamic_array<uint8_t> states;
    dynamic_array<float> fades;
};

struct LODCameraResult
{
    const uint8_t* states = nullptr;
    const float* fades = nullptr;
    uint32_t groupCount = 0;
};

class LODGroupManager
{
public:
    explicit LODGroupManager(MemLabelId label);
    ~LODGroupManager();
    LODGroupManager(const LODGroupManager&) = delete;
    LODGroupManager& operator=(const LODGroupManager&) = delete;

    // A new record for the group, its index stored in group.groupIndex. The record is filled by
    // UpdateLODGroupParameters.
    uint32_t AddLODGroup(LODGroupDescription& group);
    // Drops the record; the last record takes its index (that group's groupIndex is rewritten)
    // and every camera state follows. The group's groupIndex becomes 0.
    void RemoveLODGroup(LODGroupDescription& group);
    // Rebuilds one record from the group and its world reference point and size.
    void UpdateLODGroupParameters(uint32_t groupIndex, const LODGroupDescription& group,
                                  const Vector3f& worldReferencePoint, float worldSize);
    // Brings the records of moved, rotated and scaled groups up to date.
    void UpdateTransforms();

    // The camera's LOD choice. Calls less than a millisecond after the camera's last update
    // return the same result without recomputing it (several calls in one frame).
    LODCameraResult UpdateCamera(int32_t cameraID, const LODCameraParameters& camera, float deltaTime);
    void CalculateLODs(const LODCameraParameters& camera, uint8_t* states, float* fades, float deltaTime) const;
    // Drops the camera states that no camera has updated for longer than the cross-fade duration.
    void GarbageCollectCameraStates();
    void RemoveCamera(int32_t cameraID);

    // The group's index, and a byte whose bit k is set when the renderer is listed in LOD k.
    static uint8_t GetLODGroupMask(const LODGroupDescription& group, int32_t rendererInstanceID, uint32_t& groupIndex);
    // Takes the renderer out of every LOD of the group (the last entry of a list takes its place).
    static void RemoveRendererFromGroup(LODGroupDescription& group, int32_t rendererInstanceID);

    void SetForcedLODBits(uint32_t groupIndex, uint8_t bits);
    uint32_t GetGroupCount() const { return static_cast<uint32_t>(m_Groups.size()); }
    const LODGroupData& GetGroup(uint32_t index) const { return m_Groups[index]; }
    size_t GetCameraStateCount() const { return m_CameraStates.size(); }

    float GetLODBias() const { return m_LODBias; }
    void SetLODBias(float bias) { m_LODBias = bias; }
    int32_t GetMaximumLODLevel() const { return m_MaximumLODLevel; }
    void SetMaximumLODLevel(int32_t level) { m_MaximumLODLevel = level; }
    float GetCrossFadeAnimationDuration() const { return m_CrossFadeAnimationDuration; }
    int32_t GetManagerIndex() const { return m_ManagerIndex; }

    // The clock camera states are stamped with, in seconds; GetTimeSinceStartup unless replaced
    // (tests). Null restores it.
    typedef double Clock();
    static void SetClockForTests(Clock* clock);

private:
    LODCameraState& FindOrCreateCameraState(int32_t cameraID);
    void UpdateGroupWorldPoint(uint32_t groupIndex, const Vector3f& worldPoint)
    {
        m_Groups[groupIndex].worldReferencePoint = worldPoint;
    }
    static void PositionRotationBatch(void* userData, int batchIndex, const struct TransformAccess* transforms,
                                      const uint64_t* masks, uint32_t count);

    int32_t m_ManagerIndex;
    dynamic_array<LODGroupData> m_Groups;
    float m_LODBias;
    int32_t m_MaximumLODLevel;
    float m_CrossFadeAnimationDuration;
    dynamic_array<LODCameraState*> m_CameraStates;
    MemLabelId m_Label;
    // The group of each transform that owns one, for the transform passes.
    core::hash_map<const Transform*, uint32_t> m_GroupOfTransform;
};

// The packed per-renderer fade value of a render node: kind << 16 | fade × 65535.
uint32_t ComputeLODFade(uint8_t rendererLODMask, uint8_t stateBits, float fade);

// The global manager, made by a start-up callback and destroyed at shutdown; null outside.
LODGroupManager& GetLODGroupManager();
LODGroupManager* GetLODGroupManagerPtr();
// How many managers exist (the size of the handle pool their indices come from).
int32_t GetLODGroupManagerCount();
// The transform-change systems of the global manager, -1 before start-up.
int32_t GetLODGroupPositionRotationSystem();
int32_t GetLODGroupScaleSystem();
