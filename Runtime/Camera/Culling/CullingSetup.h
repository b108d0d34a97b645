#pragma once
// A camera's cull: the scene culling parameters taken from the camera, the node lists of the
// renderer scene, the LOD selection, and the culling jobs in their fixed order behind their
// fences, filling one CullResults.
//
// What the set-up needs from a camera comes in a CameraCullingInputs record, filled by the camera
// (its matrices already current, an implicit culling matrix recomputed):
//
//   CameraCullingInputs inputs;            // from the camera
//   CullResults results;
//   RunCameraCull(inputs, kCullFlagNeedsLighting | kCullFlagNeedsReflectionProbes, renderingPath, results);
//
// Main thread only; the work it schedules runs on job workers and is joined before it returns,
// except the fences the render path waits for itself.
#include <cstdint>
#include "Runtime/Camera/CameraCullFlags.h"
#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"

class CullResults;
class Shader;
struct ListenerViewParameters;

struct CameraCullingInputs
{
    bool validToRender = true;
    int32_t instanceID = 0;
    int32_t cameraKind = 0;
    // The world-to-clip matrix culling uses, and the camera's own matrices.
    Matrix4x4f cullingMatrix = {};
    Matrix4x4f worldToCamera = {};
    Matrix4x4f worldToClip = {};
    Matrix4x4f projection = {};
    int32_t projectionMatrixMode = 1; // 0: an explicit matrix
    // The camera's transform: position, world rotation and its camera-to-world matrix.
    Vector3f position = Vector3f(0.0f, 0.0f, 0.0f);
    Quaternionf rotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    Matrix4x4f cameraToWorld = {};
    // False when the view matrix was set explicitly rather than taken from the transform.
    bool viewFromTransform = true;
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    float projectionNear = 0.3f;
    float projectionFar = 1000.0f;
    bool orthographic = false;
    float fieldOfView = 60.0f;
    float orthographicSize = 5.0f;
    float aspect = 1.0f;
    Rectf screenViewport = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    float frustumWidthAtFar = 0.0f;
    Vector3f velocity = Vector3f(0.0f, 0.0f, 0.0f);
    uint32_t cullingMask = 0xFFFFFFFFu;
    // 0: the scene's mask is used, or kDefaultSceneCullingMask when the camera is in no scene.
    uint64_t overrideSceneCullingMask = 0;
    bool inScene = false;
    uint64_t sceneCullingMask = 0;
    float layerCullDistances[kCullingLayerCount] = {};
    bool layerCullSpherical = false;
    Shader* replacementShader = nullptr;
    int32_t replacementTag = 0;
    // From the graphics and quality settings.
    bool renderPipelineAssetSet = false;
    float qualityShadowDistance = 150.0f;
    int32_t qualityShadows = 2;
    // 0 close fit, 1 stable fit: how the shadow cascades fit the view.
    int32_t qualityShadowProjection = 1;
    // The time LOD cross-fades advance by.
    float lodDeltaTime = 0.0f;
};

// Everything about the camera the culling steps and shadow-caster culling read.
struct CameraCullingData
{
    SceneCullingParameters sceneCullingParameters;
    float shadowDistance;
    uint32_t cullingOptions; // bit 2 lights, bit 3 reflection probes, bit 4 stereo, bit 6 shadow casters
    uint32_t reserved0;
    Rectf screenViewport;
    Vector3f viewDirection;
    float projectionNear, projectionFar;
    float cameraNear, cameraFar;
    float aspect;
    Matrix4x4f cameraToWorld;
    Matrix4x4f worldToClip;
    Matrix4x4f clipToWorld;
    Matrix4x4f cullingWorldToClip;
    Matrix4x4f cleanProjection;
    Matrix4x4f stereoWorldToClip[2];
    Matrix4x4f worldToCamera;
    Vector3f up, right, forward;
    Vector3f eulerAngles;
    Vector3f velocity;
    float farPlaneWidth;
    Plane shadowCullingPlanes[6];
    Plane cameraCullingPlanes[6];
    float baseFarDistance;
    float layerCullDistances[kCullingLayerCount];
    int32_t layerCullSpherical;
    uint32_t cullingMask;
    int32_t cameraInstanceID;
    uint32_t reserved1;
    int32_t cameraKind;
    int32_t projectionIsOblique;
    int32_t implicitProjection;
    float occlusionThreshold;
    int32_t maxOcclusionCullingJobs;
};

constexpr uint32_t kCullingOptionShadowCasters = 1u << 6;

// A perspective (or orthographic) projection from clip distances, field of view or size, aspect.
Matrix4x4f GetProjectionMatrixForCulling(const CameraCullingInputs& camera, float zNear, float zFar);

void FillSceneCullingParametersFromCamera(const CameraCullingInputs& camera, SceneCullingParameters& parameters);
// False (nothing written) when the camera may not render.
bool FillCameraCullingData(const CameraCullingInputs& camera, bool stereoCulling, CameraCullingData& data);

// The steps of the cull, in the order RunCameraCull takes them.
void PrepareCullResults(const CameraCullingInputs& camera, uint32_t requestFlags, int renderingPath,
                        CullResults& results);
void PrepareCullingNodeLists(const CameraCullingInputs& camera, CullResults& results);
// The registered probes the camera sees (anchors brought up to date first), for per-object
// probe culling.
void CollectVisibleReflectionProbes(CullResults& results);
void ScheduleCullingJobs(CullResults& results);
void RunCameraCull(const CameraCullingInputs& camera, uint32_t requestFlags, int renderingPath, CullResults& results);

// What the per-type visibility listeners are told about a camera's view.
void FillListenerViewParameters(ListenerViewParameters& parameters, const CameraCullingInputs& camera,
                                const Matrix4x4f& viewMatrix);
