#pragma once
// The records one cull is described by and writes into: the scene culling parameters taken from a
// camera (or a light view), the lists of scene nodes to cull, and the visible index lists.
//
//   SceneCullingParameters parameters;          // planes, masks, layer distances, LOD selection
//   parameters.nodeLists = lists;               // CullingNodeList per source of nodes
//   parameters.visibilityOutput = &output;      // one IndexList per node list
//   CullScene(sceneFence, occlusionFence, parameters, output);
//
// Nodes are the renderer scene's entries; their culling word: bits 0 to 27 the LOD group index
// (0: in no group), bit 28 the renderer wants "OnWillRenderObject", bit 29 the node is disabled,
// bits 30 and 31 the shadow casting mode (3: shadows only, never in a camera's lists).
#include <cstdint>
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/MinMaxAABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Plane.h"
#include "Runtime/Math/Vector3.h"

typedef RendererSceneEntry SceneNode;

constexpr int kMaxCullingPlanes = 10;
constexpr int kCullingLayerCount = 32;
// Lists 0 to 5: occlusion-covered scene nodes, the other scene nodes, intermediate renderers for
// all cameras, for this camera, and two terrain lists; batch renderer group lists follow.
constexpr int kFixedCullingNodeListCount = 6;
enum CullingNodeListIndex
{
    kCullingListStaticScene = 0,
    kCullingListDynamicScene = 1,
    kCullingListIntermediate = 2,
    kCullingListCameraIntermediate = 3,
    kCullingListTerrain0 = 4,
    kCullingListTerrain1 = 5,
};

constexpr uint32_t kCullingLODGroupMask = 0x0FFFFFFFu;
constexpr uint32_t kCullingWantsWillRenderObject = 1u << 28;
constexpr uint32_t kCullingNodeDisabled = 1u << 29;
constexpr uint32_t kCullingShadowModeShift = 30;
constexpr uint32_t kShadowCastingShadowsOnly = 3;
constexpr uint64_t kDefaultSceneCullingMask = 0x8000000000000000ull;

enum LayerCullMode
{
    kLayerCullNone = 0,
    kLayerCullPlanar = 1,
    kLayerCullSpherical = 2,
};

inline uint32_t GetShadowCastingMode(const SceneNode& node)
{
    return node.packed >> kCullingShadowModeShift;
}

struct LODParameters
{
    int32_t isOrthographic;
    Vector3f cameraPosition;
    float fieldOfView;
    float orthographicSize;
    int32_t cameraPixelHeight;
};

// One per LOD group manager: the active LOD levels' mask byte of every group of that manager (by
// a node's LOD group index). The other two words belong to the manager; a slot without a
// manager is all zero.
struct LODSelection
{
    const uint8_t* lodMasks;
    const void* managerData;
    uintptr_t managerWord;
};

struct CullingNodeList
{
    const AABB* bounds;
    const SceneNode* nodes;
    uint64_t nodeCount;
};

// Node indices of one list that passed; filled from the front.
struct IndexList
{
    int32_t* indices;
    uint32_t size;
    int32_t capacity;
};

struct VisibilityOutput
{
    IndexList* lists;
    int listCount;
    uint8_t useOcclusion;
    void* occlusionVisibility;
};

// An extra test after the built-in ones: compacts `slice` (indices into the list's nodes).
typedef void SceneNodeFilterFunc(const AABB* bounds, const SceneNode* nodes, IndexList& slice, void* userData);

struct SceneCullingParameters
{
    LODParameters lodParameters = {};
    Plane cullingPlanes[kMaxCullingPlanes] = {};
    int cullingPlaneCount = 0;
    uint32_t cullingMask = 0;
    uint64_t sceneCullingMask = 0;
    float layerCullDistances[kCullingLayerCount] = {};
    int layerCullMode = kLayerCullNone;
    Matrix4x4f cullingMatrix = {};
    Vector3f cullingPosition = Vector3f(0.0f, 0.0f, 0.0f);
    CullingNodeList* nodeLists = nullptr;
    int nodeListCount = 0;
    const LODSelection* lodSelection = nullptr;
    uint8_t shadowmaskActive = 0;
    uint8_t cullLights = 0;
    uint8_t cullReflectionProbes = 0;
    uint8_t stereo = 0;
    uint8_t perObjectCulling = 1;
    uint8_t directionalShadowSetup = 1;
    int renderingPath = 0;
    VisibilityOutput* visibilityOutput = nullptr;
    void* occlusionData = nullptr;
    void* occlusionGateState = nullptr;
    void* occlusionQueryInput = nullptr;
    int occlusionQueryValue = 0;
    int occlusionJobCount = 6;
    SceneNodeFilterFunc* nodeFilter = nullptr;
    void* nodeFilterUserData = nullptr;
};

// Copies the LOD parameters, that many planes (at most kMaxCullingPlanes), the two masks, and
// turns layer culling off.
void SetSceneCullingParameters(SceneCullingParameters& parameters, const LODParameters& lodParameters,
                               uint32_t cullingMask, uint64_t sceneCullingMask, const Plane* planes, int planeCount);
