#pragma once
// Which renderers may throw a shadow of one light into a camera's view: the light's culling
// planes (the camera volume up to the shadow distance, widened towards the light by silhouette
// planes), the per-node caster test, and the culling of every node group of the scene as jobs.
//
//   ShadowCasterCullInput input;                     // planes, masks, layer distances, groups
//   input.planeCount = CalculateShadowCasterCullingPlanes(planeInput, input.planes);
//   ShadowCasterCullJob job;
//   job.Schedule(input);                             // returns at once
//   job.Complete();                                  // waits; then read GetCasters(group)
//
// Scheduling and reading happen on one thread; the jobs write only the job's own lists. The
// lists are in node order whatever the number of job workers.
#include <cstdint>
#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Jobs/BlockRangeJob.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/MinMaxAABB.h"
#include "Runtime/Math/Plane.h"
#include "Runtime/Math/Vector4.h"

class SharedLightData;

constexpr int kMaxShadowCasterPlanes = 10;

// The camera volume a light's planes are built from. `frustum` holds left, right, bottom, top,
// near, far, already cut to the range that shadows need; the corners of the silhouette edges
// are cut the same way with the two scales (distances along the rays from the camera).
struct ShadowCasterPlaneInput
{
    Plane frustum[6];
    Matrix4x4f clipToWorld = Matrix4x4f::identity;
    Vector3f cameraPosition{0, 0, 0};
    bool orthographic = false;
    // Directional lights: the direction the light travels; other lights: its position.
    int lightType = 1;
    Vector3f light{0, 0, 1};
    // A plane whose flag is set is never copied and adds no silhouette plane of its own.
    bool skip[6] = {false, false, false, false, false, false};
    float nearScale = 1.0f;
    float farScale = 1.0f;
};

// Writes at most kMaxShadowCasterPlanes planes and returns their count. Frustum planes that do
// not face the light are dropped; a local light just outside a plane it faces pushes that plane
// out until the light lies on it.
int CalculateShadowCasterCullingPlanes(const ShadowCasterPlaneInput& input, Plane* out);

// Whether casters with a baked lightmap stay out of the light's shadow map: always for baked
// lights and mixed lights with shadow masks; with an occlusion mask channel when the light's
// caster mode is 1, or 0 while the scene uses shadow masks in quality shadow-mask mode 0.
bool LightExcludesLightmappedCasters(const SharedLightData& light, bool sceneUsesShadowmask,
                                     int qualityShadowmaskMode);

// The combined per-layer distance of a camera's and a light's distances: the smaller non-zero
// one, 0 (no distance culling) when both are 0.
float CombineShadowLayerCullDistance(float cameraDistance, float lightDistance);

struct ShadowCasterCullGroup
{
    const SceneNode* nodes = nullptr;
    const AABB* bounds = nullptr;
    uint32_t nodeCount = 0;
};

struct ShadowCasterCullInput
{
    Plane planes[kMaxShadowCasterPlanes];
    int planeCount = 0;
    uint32_t cameraCullingMask = 0xFFFFFFFFu;
    uint32_t lightCullingMask = 0xFFFFFFFFu;
    // Per layer, already combined with CombineShadowLayerCullDistance; 0 keeps every distance.
    float layerCullDistances[kCullingLayerCount] = {};
    // Spherical: within the distance of the camera; otherwise in front of a plane parallel to
    // the camera's far plane at that view distance.
    bool sphericalLayerCulling = false;
    Vector3f cameraPosition{0, 0, 0};
    Vector3f viewDirection{0, 0, 1};
    bool excludeLightmapped = false;
    bool wantBounds = true;
    const ShadowCasterCullGroup* groups = nullptr;
    int groupCount = 0;
};

// The caster test of one node that lies inside the light's planes.
bool PassesShadowCasterTest(const SceneNode& node, const AABB& bounds, const ShadowCasterCullInput& input);

// Point lights: one six-bit mask per caster, bit n when its box meets the side planes of cube
// face n (the faces' view-projection matrices, +X, -X, +Y, -Y, +Z, -Z).
void CullPointLightFaces(const AABB* casterBounds, size_t casterCount, const Matrix4x4f faceViewProjections[6],
                         uint8_t* masksOut);

// Directional lights: one cascade mask per caster. With one cascade and close fit (projection
// 0) every caster is in cascade 0; close fit with more cascades puts each in every cascade. With
// stable fit (1) a caster's sphere, swept along the light until it leaves the light's planes, is
// tested against each cascade's split sphere (centre, radius); once a split sphere holds the
// whole swept caster the later cascades are not tested.
void CullDirectionalCascades(const AABB* casterBounds, size_t casterCount, int cascadeCount,
                             const Vector4f splitSpheres[4], const Vector3f& lightDirection, const Plane* lightPlanes,
                             int lightPlaneCount, int projectionMode, uint8_t* masksOut);

// How far a caster's sphere (centre, radius) reaches along the light direction before it leaves
// the nearest plane it travels towards; 0 when it travels towards none.
float CalculateCasterExtrusion(const Vector3f& centre, float radius, const Vector3f& lightDirection,
                               const Plane* planes, int planeCount);

// For split i, the casters whose mask has bit i, in caster order; `lists` gets splitCount lists.
void BuildSplitCasterLists(const uint8_t* masks, const int32_t* casterIndices, size_t casterCount, int splitCount,
                           dynamic_array<int32_t>* lists);

class ShadowCasterCullJob
{
public:
    // Nodes per job at least.
    static constexpr uint64_t kMinimumNodesPerJob = 4096;

    ShadowCasterCullJob() = default;
    ~ShadowCasterCullJob();
    ShadowCasterCullJob(const ShadowCasterCullJob&) = delete;
    ShadowCasterCullJob& operator=(const ShadowCasterCullJob&) = delete;

    // Copies the input (the groups' arrays must stay alive until Complete) and schedules one
    // parallel job per non-empty group and a job that joins each group's blocks. An input
    // without nodes schedules nothing. A job still running is completed first.
    void Schedule(const ShadowCasterCullInput& input);
    // Waits for the jobs; the lists are complete afterwards.
    void Complete();
    const JobFence& GetFence() const { return m_Fence; }
    // What the jobs were scheduled with (the light's planes among it).
    const ShadowCasterCullInput& GetInput() const { return m_Input; }

    int GetGroupCount() const { return int(m_Groups.size()); }
    // The surviving node indices of a group, ascending.
    const int32_t* GetCasters(int group, uint32_t& count) const;
    // The union of the casters' bounds of a group; empty (min > max) without casters.
    MinMaxAABB GetCasterBounds(int group) const;

    struct GroupState
    {
        ShadowCasterCullJob* owner;
        int group;
        BlockRange ranges[kMaxJobRanges];
        int rangeCount;
        uint32_t blockCounts[kMaxJobRanges];
        MinMaxAABB blockBounds[kMaxJobRanges];
        int32_t* indices;
        uint32_t count;
        MinMaxAABB bounds;
        JobFence fence;
    };

private:
    static void CullBlock(void* userData, unsigned int block);
    static void JoinBlocks(void* userData);
    void FreeLists();

    ShadowCasterCullInput m_Input;
    dynamic_array<ShadowCasterCullGroup> m_GroupInputs{kMemRenderer};
    dynamic_array<GroupState> m_Groups{kMemRenderer};
    JobFence m_Fence;
};
