#pragma once
// The per-renderer tests scene culling and shadow-caster culling are built from. Each keeps the
// indices of a list (or of a range of nodes) that pass one test and compacts the list in place,
// keeping order: survivors are written to the front and the list's size is set. They read the
// nodes, boxes, LOD selections and parameters only, so any number of jobs may run them on
// different lists at once.
#include <cstdint>
#include "Runtime/Camera/Culling/CullingParameters.h"

// What shadow-caster culling asks of the scene's nodes for one light.
struct ShadowCullingData
{
    uint8_t sphericalLayerCulling;
    Vector3f cullingOrigin;
    Vector3f shadowPlaneNormal;
    float planeOffset;
};

struct ShadowCasterCullRequest
{
    const ShadowCullingData* shadowCullingData;
    const float* layerShadowDistances; // 32 entries
    uint32_t cullingMask;
    uint8_t excludeLightmappedCasters;
    Vector3f sphereCenter;
    float sphereRadius;
    Plane planes[6];
    int planeCount;
};

// Layer in the mask, a renderer, not disabled, and in the active LOD of its group (if any).
bool IsSceneNodeVisible(const SceneNode& node, const SceneCullingParameters& parameters,
                        const LODSelection* lodSelections);
// [first, end) into the list: visible and not shadows-only.
void CullNodesBasic(const SceneCullingParameters& parameters, const SceneNode* nodes, uint32_t first, uint32_t end,
                    IndexList& list);
void CullNodesByPlanes(const SceneCullingParameters& parameters, const AABB* boxes, IndexList& list);
void CullNodesByLayerDistance(const SceneCullingParameters& parameters, const SceneNode* nodes, const AABB* boxes,
                              IndexList& list);
bool IsWithinLayerCullDistance(const SceneNode& node, const AABB& box, const SceneCullingParameters& parameters);
bool IsBeyondSphericalLayerDistance(int layer, const AABB& box, const SceneCullingParameters& parameters);
void CullNodesBasicAndLayerDistance(const SceneCullingParameters& parameters, const SceneNode* nodes,
                                    const AABB* boxes, IndexList& list);
void CullNodesBasicAndLayerDistanceKeepShadowsOnly(const SceneCullingParameters& parameters,
                                                   const LODSelection* lodSelections, const SceneNode* nodes,
                                                   const AABB* boxes, IndexList& list);
// Flagged nodes stay; the others are appended to `second`; both keep order.
void SplitNodesByOcclusionFlag(const SceneNode* nodes, IndexList& list, IndexList& second);
// The inverted infinite box for an empty list.
MinMaxAABB CalculateIndexListBounds(const AABB* boxes, const IndexList& list);

// Visibility, the parameters' layer distance mode and all culling planes (1 to 12) over
// [first, end), written to the front of `list`.
void CullNodeRangeByPlanes(IndexList& list, const SceneCullingParameters& parameters,
                           const LODSelection* lodSelections, const SceneNode* nodes, const AABB* boxes,
                           uint32_t first, uint32_t end);
// A camera's pass over a range: as CullNodeRangeByPlanes with the parameters' LOD selection, and
// shadows-only nodes dropped (what CullNodesBasic, CullNodesByPlanes and CullNodesByLayerDistance
// keep, in one pass).
void CullSceneNodeRange(IndexList& list, const SceneCullingParameters& parameters, const SceneNode* nodes,
                        const AABB* boxes, uint32_t first, uint32_t end);

bool IsShadowCasterCandidate(const ShadowCasterCullRequest& request, const SceneNode& node, const AABB& box);
void CullShadowCasterCandidates(const ShadowCasterCullRequest& request, const SceneNode* nodes, const AABB* boxes,
                                IndexList& list);
void CullShadowCastersBySphere(const ShadowCasterCullRequest& request, const SceneNode* nodes, const AABB* boxes,
                               IndexList& list);
void CullShadowCastersByPlanes(const ShadowCasterCullRequest& request, const SceneNode* nodes, const AABB* boxes,
                               IndexList& list);
