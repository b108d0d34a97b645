/*
 * Tests scene nodes against layer masks, LOD selections, layer distances, culling planes and a
 * light's sphere or planes, and leaves the indices that pass in an IndexList. There are two ways
 * through it: the list functions filter with one test or a few at a time through CompactList,
 * while CullRangeByPlanes turns the plane count, layer mode and shadows-only choice into template
 * arguments and runs the tests together in CullRangeKernel. Both ways must agree on each rule, so
 * a change to a scalar test needs the same change in its 0/1 counterpart.
 */
#include "Runtime/Camera/Culling/RendererCulling.h"
#include <algorithm>
#include <cmath>
#include <emmintrin.h>
#include "Runtime/Camera/Culling/Intersection.h"
#include "Runtime/Graphics/Renderers/BaseRenderer.h"

namespace
{
inline bool LayerInMask(int32_t layer, uint32_t mask)
{
    // The layer is reduced to 0..31 before the shift, since shifting a 32-bit value by 32 or more
    // is undefined; layer 33 therefore tests bit 1.
    return (mask & (1u << (uint32_t(layer) & 31u))) != 0;
}

inline float LayerDistance(const SceneCullingParameters& parameters, int32_t layer)
{
    return parameters.layerCullDistances[uint32_t(layer) & 31u];
}

inline bool PassesPlanarLayerDistance(const SceneNode& node, const AABB& box, const SceneCullingParameters& parameters)
{
    const float distance = LayerDistance(parameters, node.layer);
    // Zero means no limit for the layer, so the box passes without a plane test.
    if (distance == 0.0f)
        return true;
    const Plane plane(parameters.cullingPlanes[5].normal, distance);
    return IntersectAABBPlanes(box, &plane, 1);
}

// Filters the list in place. `written` never gets ahead of j, so a slot is overwritten only after
// it has been read: with 5 rejected from {3, 5, 8}, 8 moves from slot 2 to slot 1 and the size
// becomes 2. `keep` runs once per entry, in list order, which SplitNodesByOcclusionFlag depends
// on.
template <typename Keep>
void CompactList(IndexList& list, Keep keep)
{
    uint32_t written = 0;
    for (uint32_t j = 0; j < list.size; ++j)
    {
        const int32_t index = list.indices[j];
        if (keep(index))
            list.indices[written++] = index;
    }
    list.size = written;
}

// Plane groups ready for the vector test: normals, their absolute values and distances.
struct PreparedPlaneGroup
{
    __m128 nx, ny, nz, d, ax, ay, az;
};

inline void PreparePlaneGroups(const PlaneGroup* groups, int groupCount, PreparedPlaneGroup* out)
{
    for (int g = 0; g < groupCount; ++g)
    {
        out[g].nx = _mm_loadu_ps(groups[g].nx);
        out[g].ny = _mm_loadu_ps(groups[g].ny);
        out[g].nz = _mm_loadu_ps(groups[g].nz);
        out[g].d = _mm_loadu_ps(groups[g].d);
        // -0.0f has just the sign bit set, so andnot clears the sign of each lane: a component of
        // -0.6 gives 0.6.
        const __m128 signBit = _mm_set1_ps(-0.0f);
        out[g].ax = _mm_andnot_ps(signBit, out[g].nx);
        out[g].ay = _mm_andnot_ps(signBit, out[g].ny);
        out[g].az = _mm_andnot_ps(signBit, out[g].nz);
    }
}

// 1 when the box is outside no plane of the groups (equality passes), else 0; no branches, so
// that culling a scene of mixed results pays no mispredictions.
template <int GroupCount>
inline uint32_t BoxInsideGroups(const AABB& box, const PreparedPlaneGroup* groups)
{
    const __m128 cx = _mm_set1_ps(box.m_Center.x), cy = _mm_set1_ps(box.m_Center.y), cz = _mm_set1_ps(box.m_Center.z);
    const __m128 ex = _mm_set1_ps(box.m_Extent.x), ey = _mm_set1_ps(box.m_Extent.y), ez = _mm_set1_ps(box.m_Extent.z);
    __m128 outside = _mm_setzero_ps();
    for (int g = 0; g < GroupCount; ++g)
    {
        const PreparedPlaneGroup& p = groups[g];
        const __m128 dist =
            _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(p.nx, cx), _mm_mul_ps(p.ny, cy)), _mm_mul_ps(p.nz, cz)), p.d);
        // How far the box extends along the normal, |n| . e. For the plane (1, 0, 0, 0), a box
        // centred at x = -1 with extent 1 gives dist -1 and reach 1; the sum 0 is not below zero,
        // so it passes, while a centre at -1.5 gives -0.5 and is outside.
        const __m128 reach = _mm_add_ps(_mm_add_ps(_mm_mul_ps(p.ax, ex), _mm_mul_ps(p.ay, ey)), _mm_mul_ps(p.az, ez));
        outside = _mm_or_ps(outside, _mm_cmplt_ps(_mm_add_ps(dist, reach), _mm_setzero_ps()));
        // Most boxes of a scene lie outside the side planes of the first group: stop there.
        if (GroupCount > 1 && g == 0 && _mm_movemask_ps(outside) != 0)
            return 0u;
    }
    return _mm_movemask_ps(outside) == 0 ? 1u : 0u;
}

// The checks of IsSceneNodeVisible that need only the node (and shadows-only when asked), as one
// 0/1 value without branches.
template <bool SkipShadowsOnly>
inline uint32_t PassesNodeChecks(const SceneNode& node, uint32_t cullingMask)
{
    const uint32_t packed = node.packed;
    uint32_t ok = (cullingMask >> (uint32_t(node.layer) & 31u)) & 1u;
    ok &= uint32_t(node.renderer != nullptr);
    ok &= uint32_t((packed & kCullingNodeDisabled) == 0);
    // The mode is taken as everything above the shift, with no mask, so it has to stay the topmost
    // field of `packed`; a bit set above it would break this comparison.
    if (SkipShadowsOnly)
        ok &= uint32_t((packed >> kCullingShadowModeShift) != kShadowCastingShadowsOnly);
    return ok;
}

// The LOD part of IsSceneNodeVisible. It reads the selection, so it runs only for nodes that
// passed everything else: few enough that its branch rarely mispredicts.
inline bool PassesLODCheck(const SceneNode& node, const LODSelection* lodSelections)
{
    const uint32_t lodGroup = node.packed & kCullingLODGroupMask;
    // Group 0 means the node belongs to no LOD group, so lodSelections is not read.
    if (lodGroup == 0)
        return true;
    // The cast keeps the index in 0..65535 whatever the field's sign. A selection without masks
    // hides the node; otherwise one shared bit is enough, as with a group mask of 2 and a node
    // mask of 6.
    const uint8_t* masks = lodSelections[uint16_t(node.lodDataIndex)].lodMasks;
    return masks != nullptr && (masks[lodGroup] & node.lodMask) != 0;
}

// Replaces the list with the nodes of [first, end) that pass. A rejected node is written too, one
// slot past the survivors, so the buffer should have room for end - first entries, not just for
// the expected survivors.
template <int GroupCount, int Mode, bool SkipShadowsOnly>
void CullRangeKernel(IndexList& list, const SceneCullingParameters& parameters, const LODSelection* lodSelections,
                     const SceneNode* nodes, const AABB* boxes, uint32_t first, uint32_t end,
                     const PlaneGroup* planeGroups)
{
    PreparedPlaneGroup groups[GroupCount];
    PreparePlaneGroups(planeGroups, GroupCount, groups);
    const uint32_t cullingMask = parameters.cullingMask;
    uint32_t written = 0;
    int32_t* out = list.indices;
    for (uint32_t i = first; i < end; ++i)
    {
        const SceneNode& node = nodes[i];
        uint32_t keep = PassesNodeChecks<SkipShadowsOnly>(node, cullingMask);
        if (Mode == kLayerCullPlanar)
            keep &= uint32_t(PassesPlanarLayerDistance(node, boxes[i], parameters));
        if (Mode == kLayerCullSpherical)
            keep &= uint32_t(!IsBeyondSphericalLayerDistance(node.layer, boxes[i], parameters));
        keep &= BoxInsideGroups<GroupCount>(boxes[i], groups);
        if (keep != 0 && !PassesLODCheck(node, lodSelections))
            keep = 0;
        // Written always, kept only when it passed: the slot lies at or before i - first.
        out[written] = int32_t(i);
        // With nodes 0, 1, 2 and node 1 rejected, slot 1 first receives 1, `written` stays at 1,
        // and 2 then overwrites it.
        written += keep;
    }
    list.size = written;
}

// Turns the run-time layer mode into a template argument. A mode that is neither planar nor
// spherical runs without a distance test, the same choice IsWithinLayerCullDistance makes.
template <int GroupCount, bool SkipShadowsOnly>
void DispatchByMode(IndexList& list, const SceneCullingParameters& parameters, const LODSelection* lodSelections,
                    const SceneNode* nodes, const AABB* boxes, uint32_t first, uint32_t end,
                    const PlaneGroup* groups)
{
    switch (parameters.layerCullMode)
    {
    case kLayerCullPlanar:
        CullRangeKernel<GroupCount, kLayerCullPlanar, SkipShadowsOnly>(list, parameters, lodSelections, nodes, boxes,
                                                                       first, end, groups);
        break;
    case kLayerCullSpherical:
        CullRangeKernel<GroupCount, kLayerCullSpherical, SkipShadowsOnly>(list, parameters, lodSelections, nodes, boxes,
                                                                          first, end, groups);
        break;
    default:
        CullRangeKernel<GroupCount, kLayerCullNone, SkipShadowsOnly>(list, parameters, lodSelections, nodes, boxes,
                                                                     first, end, groups);
        break;
    }
}

// The oriented local box of the renderer against the planes (world centre and a per-plane radius).
bool OrientedBoxInsidePlanes(const BaseRenderer& renderer, const Plane* planes, int count)
{
    const TransformInfo& info = renderer.GetTransformInfoNoUpdate();
    const Matrix4x4f& m = info.worldMatrix;
    const Vector3f X = m.GetAxisX(), Y = m.GetAxisY(), Z = m.GetAxisZ();
    const Vector3f& L = info.localAABB.m_Center;
    const Vector3f& E = info.localAABB.m_Extent;
    const Vector3f J = m.GetPosition() + X * L.x + Y * L.y + Z * L.z;
    for (int i = 0; i < count; ++i)
    {
        const Vector3f& n = planes[i].normal;
        const float radius =
            std::fabs(Dot(n, X)) * E.x + std::fabs(Dot(n, Y)) * E.y + std::fabs(Dot(n, Z)) * E.z;
        // Outside only when the centre is behind the plane by more than the radius. With plane (0,
        // 1, 0, 0) and radius 1, a centre at y = -1 stays (1 > 1 is false) and one at y = -1.5 is
        // rejected.
        if (-Dot(n, J) - planes[i].distance > radius)
            return false;
    }
    return true;
}
} // namespace

// Switches layer culling off, so callers that want layer distances must set layerCullMode after
// this call. Fields such as nodeLists, lodSelection and layerCullDistances are left as they were.
void SetSceneCullingParameters(SceneCullingParameters& parameters, const LODParameters& lodParameters,
                               uint32_t cullingMask, uint64_t sceneCullingMask, const Plane* planes, int planeCount)
{
    parameters.lodParameters = lodParameters;
    // Clamped before the copy, so a larger count cannot write past cullingPlanes and a negative
    // one copies nothing.
    planeCount = std::clamp(planeCount, 0, kMaxCullingPlanes);
    parameters.cullingPlaneCount = planeCount;
    std::copy(planes, planes + planeCount, parameters.cullingPlanes);
    parameters.cullingMask = cullingMask;
    parameters.sceneCullingMask = sceneCullingMask;
    parameters.layerCullMode = kLayerCullNone;
}

// The scalar form of PassesNodeChecks and PassesLODCheck; they have to change together, or the
// list functions and the range kernel would keep different nodes.
bool IsSceneNodeVisible(const SceneNode& node, const SceneCullingParameters& parameters,
                        const LODSelection* lodSelections)
{
    if (!LayerInMask(node.layer, parameters.cullingMask) || node.renderer == nullptr ||
        (node.packed & kCullingNodeDisabled) != 0)
        return false;
    const uint32_t lodGroup = node.packed & kCullingLODGroupMask;
    if (lodGroup == 0)
        return true;
    const LODSelection& selection = lodSelections[uint16_t(node.lodDataIndex)];
    return selection.lodMasks != nullptr && (selection.lodMasks[lodGroup] & node.lodMask) != 0;
}

void CullNodesBasic(const SceneCullingParameters& parameters, const SceneNode* nodes, uint32_t first, uint32_t end,
                    IndexList& list)
{
    uint32_t written = 0;
    for (uint32_t i = first; i < end; ++i)
    {
        const SceneNode& node = nodes[i];
        if (GetShadowCastingMode(node) != kShadowCastingShadowsOnly &&
            IsSceneNodeVisible(node, parameters, parameters.lodSelection))
            list.indices[written++] = int32_t(i);
    }
    list.size = written;
}

void CullNodesByPlanes(const SceneCullingParameters& parameters, const AABB* boxes, IndexList& list)
{
    // Rounds up to whole groups of four: 6 planes need 2 groups. The count is used as given below,
    // so it has to stay within kMaxCullingPlanes, as SetSceneCullingParameters leaves it.
    PlaneGroup groups[(kMaxCullingPlanes + 3) / 4];
    TransposePlanesToGroupsOfFour(parameters.cullingPlanes, parameters.cullingPlaneCount, groups);
    const int count = parameters.cullingPlaneCount;
    CompactList(list, [&](int32_t index) { return IntersectAABBPlanesSoA(boxes[index], groups, count); });
}

void CullNodesByLayerDistance(const SceneCullingParameters& parameters, const SceneNode* nodes, const AABB* boxes,
                              IndexList& list)
{
    if (parameters.layerCullMode != kLayerCullPlanar && parameters.layerCullMode != kLayerCullSpherical)
        return;
    CompactList(list, [&](int32_t index) { return IsWithinLayerCullDistance(nodes[index], boxes[index], parameters); });
}

bool IsWithinLayerCullDistance(const SceneNode& node, const AABB& box, const SceneCullingParameters& parameters)
{
    switch (parameters.layerCullMode)
    {
    case kLayerCullSpherical:
        return !IsBeyondSphericalLayerDistance(node.layer, box, parameters);
    case kLayerCullPlanar:
        return PassesPlanarLayerDistance(node, box, parameters);
    default:
        return true;
    }
}

bool IsBeyondSphericalLayerDistance(int layer, const AABB& box, const SceneCullingParameters& parameters)
{
    const float distance = LayerDistance(parameters, layer);
    if (distance == 0.0f)
        return false;
    // Compares squares to avoid a square root, and measures to the box centre alone: with a
    // distance of 10, a centre exactly 10 away is kept (100 > 100 is false), and a large box is
    // dropped once its centre is farther, even if its near side is not.
    return SqrMagnitude(box.m_Center - parameters.cullingPosition) > distance * distance;
}

void CullNodesBasicAndLayerDistance(const SceneCullingParameters& parameters, const SceneNode* nodes,
                                    const AABB* boxes, IndexList& list)
{
    CompactList(list, [&](int32_t index) {
        const SceneNode& node = nodes[index];
        return IsSceneNodeVisible(node, parameters, parameters.lodSelection) &&
               IsWithinLayerCullDistance(node, boxes[index], parameters) &&
               GetShadowCastingMode(node) != kShadowCastingShadowsOnly;
    });
}

// Differs from CullNodesBasicAndLayerDistance in two ways: shadows-only nodes stay, and the LOD
// selection is the caller's rather than the one in the parameters.
void CullNodesBasicAndLayerDistanceKeepShadowsOnly(const SceneCullingParameters& parameters,
                                                   const LODSelection* lodSelections, const SceneNode* nodes,
                                                   const AABB* boxes, IndexList& list)
{
    CompactList(list, [&](int32_t index) {
        return IsSceneNodeVisible(nodes[index], parameters, lodSelections) &&
               IsWithinLayerCullDistance(nodes[index], boxes[index], parameters);
    });
}

// `second` grows from its current size, which is not reset here, so the caller sets it up with
// room for the entries that leave `list`. From {1, 2, 3} with node 2 unflagged, `list` becomes {1,
// 3} and `second` gains 2.
void SplitNodesByOcclusionFlag(const SceneNode* nodes, IndexList& list, IndexList& second)
{
    CompactList(list, [&](int32_t index) {
        if (nodes[index].occludee != 0)
            return true;
        second.indices[second.size++] = index;
        return false;
    });
}

MinMaxAABB CalculateIndexListBounds(const AABB* boxes, const IndexList& list)
{
    MinMaxAABB bounds = MinMaxAABB::Empty();
    for (uint32_t i = 0; i < list.size; ++i)
    {
        const AABB& box = boxes[list.indices[i]];
        bounds.Encapsulate(box.GetMin());
        bounds.Encapsulate(box.GetMax());
    }
    return bounds;
}

namespace
{
template <bool SkipShadowsOnly>
void CullRangeByPlanes(IndexList& list, const SceneCullingParameters& parameters, const LODSelection* lodSelections,
                       const SceneNode* nodes, const AABB* boxes, uint32_t first, uint32_t end)
{
    PlaneGroup groups[3];
    const int planeCount = std::clamp(parameters.cullingPlaneCount, 0, kMaxCullingPlanes);
    if (planeCount == 0)
    {
        // No plane rejects anything: one group of planes that hold every point.
        const Plane always(0.0f, 0.0f, 0.0f, 1.0f);
        // With a zero normal, dist is 1 and reach 0 for a finite box, so BoxInsideGroups finds 1 <
        // 0 false and passes it.
        TransposePlanesToGroupsOfFour(&always, 1, groups);
        DispatchByMode<1, SkipShadowsOnly>(list, parameters, lodSelections, nodes, boxes, first, end, groups);
        return;
    }
    // The transpose returns the lane count padded to a multiple of four: 6 planes give 8 lanes and
    // so 2 groups.
    const int groupCount = TransposePlanesToGroupsOfFour(parameters.cullingPlanes, planeCount, groups) / 4;
    switch (groupCount)
    {
    case 1: DispatchByMode<1, SkipShadowsOnly>(list, parameters, lodSelections, nodes, boxes, first, end, groups); break;
    case 2: DispatchByMode<2, SkipShadowsOnly>(list, parameters, lodSelections, nodes, boxes, first, end, groups); break;
    default: DispatchByMode<3, SkipShadowsOnly>(list, parameters, lodSelections, nodes, boxes, first, end, groups); break;
    }
}
} // namespace

void CullNodeRangeByPlanes(IndexList& list, const SceneCullingParameters& parameters,
                           const LODSelection* lodSelections, const SceneNode* nodes, const AABB* boxes,
                           uint32_t first, uint32_t end)
{
    CullRangeByPlanes<false>(list, parameters, lodSelections, nodes, boxes, first, end);
}

void CullSceneNodeRange(IndexList& list, const SceneCullingParameters& parameters, const SceneNode* nodes,
                        const AABB* boxes, uint32_t first, uint32_t end)
{
    CullRangeByPlanes<true>(list, parameters, parameters.lodSelection, nodes, boxes, first, end);
}

// Applies the checks common to the shadow-caster passes. The null check has to come before
// GetLightmapIndex is called. The disabled flag and the LOD group are not looked at here.
bool IsShadowCasterCandidate(const ShadowCasterCullRequest& request, const SceneNode& node, const AABB& box)
{
    if (GetShadowCastingMode(node) == 0 || node.renderer == nullptr)
        return false;
    if (request.excludeLightmappedCasters && node.renderer->GetLightmapIndex() != 0xFFFF)
        return false;
    if (!LayerInMask(node.layer, request.cullingMask))
        return false;
    const float distance = request.layerShadowDistances[uint32_t(node.layer) & 31u];
    // Zero means no shadow distance limit for the layer; shadowCullingData is dereferenced only
    // past this point, for layers that have one.
    if (distance == 0.0f)
        return true;
    const ShadowCullingData& data = *request.shadowCullingData;
    if (data.sphericalLayerCulling)
        return SqrMagnitude(box.m_Center - data.cullingOrigin) <= distance * distance;
    // Unlike the spherical form above, which measures to the centre, this tests the whole box, so
    // a box that straddles the plane stays.
    const Plane plane(data.shadowPlaneNormal, distance + data.planeOffset);
    return IntersectAABBPlanes(box, &plane, 1);
}

void CullShadowCasterCandidates(const ShadowCasterCullRequest& request, const SceneNode* nodes, const AABB* boxes,
                                IndexList& list)
{
    CompactList(list, [&](int32_t index) { return IsShadowCasterCandidate(request, nodes[index], boxes[index]); });
}

void CullShadowCastersBySphere(const ShadowCasterCullRequest& request, const SceneNode* nodes, const AABB* boxes,
                               IndexList& list)
{
    const Sphere sphere{request.sphereCenter, request.sphereRadius};
    CompactList(list, [&](int32_t index) {
        return IsShadowCasterCandidate(request, nodes[index], boxes[index]) && IntersectAABBSphere(boxes[index], sphere);
    });
}

void CullShadowCastersByPlanes(const ShadowCasterCullRequest& request, const SceneNode* nodes, const AABB* boxes,
                               IndexList& list)
{
    // The order matters: IsShadowCasterCandidate rejects null renderers before the last test
    // dereferences one, and the world box discards nodes before their transform is fetched for the
    // oriented test. Six planes are read, so the request has to fill all of them.
    CompactList(list, [&](int32_t index) {
        return IsShadowCasterCandidate(request, nodes[index], boxes[index]) &&
               IntersectAABBPlanes(boxes[index], request.planes, 6) &&
               OrientedBoxInsidePlanes(*nodes[index].renderer, request.planes, 6);
    });
}
