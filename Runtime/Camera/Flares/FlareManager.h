#pragma once
// Lens flares: one record per flare in the scene, a per-camera visibility that fades in and out
// with what the physics scene hides, and the camera-facing quads of the flare elements, grouped
// into one draw per run of flares that share a texture.
//
//   int32_t slot = GetFlareManager()->AddFlare(1);
//   manager.UpdateFlare(slot, &asset, transform, false, colour, layerMask, ignoreLayers, 1.0f, 3.0f);
//   manager.UpdateVisibility(view);                      // once per camera and frame
//   manager.BuildFlareGeometry(view, geometry);          // quads and draw runs
//
// A flare follows its transform's replacement (a light's flare takes the new transform of its
// game object). Main thread only. Lights hand in their stored flare asset (Flare.h), resolved when drawn; tests
// may hand in the in-memory asset below.
#include <cstdint>
#include <map>
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

class Transform;
class Material;
struct ShaderPassContext;

struct FlareElement
{
    int32_t imageIndex = 0;
    float position = 0.0f;
    float size = 1.0f;
    ColorRGBAf color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    bool useLightColor = false;
    bool rotate = false;
    bool zoom = false;
    bool fade = true;
};

struct FlareAsset
{
    int32_t textureInstanceID = 0;
    int32_t textureWidth = 1;
    int32_t textureHeight = 1;
    int32_t textureLayout = 0;
    bool useFog = true;
    dynamic_array<FlareElement> elements{kMemRenderer};
};

struct FlareRecord
{
    ColorRGBAf color = ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    Vector3f worldPosition = Vector3f(0.0f, 0.0f, 0.0f);
    const FlareAsset* asset = nullptr;
    // A stored flare asset, resolved when the flare is drawn (0: the in-memory asset above).
    int32_t flareInstanceID = 0;
    Transform* transform = nullptr;
    // The transform's instance ID: the record lets go of its interest only while it lives.
    int32_t transformID = 0;
    int32_t layerMask = -1;
    int32_t ignoreLayers = 0;
    float brightness = 0.0f;
    float fadeSpeed = 3.0f;
    int32_t hierarchySystem = 0;
    bool directional = false;
    bool used = true;
};

// What one camera's flare pass needs of the camera.
struct FlareCameraView
{
    int32_t cameraInstanceID = 0;
    Vector3f position = Vector3f(0.0f, 0.0f, 0.0f);
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    Matrix4x4f worldToCamera;
    Matrix4x4f worldToClip;
    int32_t physicsScene = 0;
    float fogDensity = 0.0f;
    bool linearColorSpace = false;
};

struct FlareVertex
{
    Vector3f position;
    uint8_t color[4];
    Vector2f uv;
};

// The most quads one draw takes: their vertices must be reachable by 16-bit indices.
constexpr uint32_t kFlareQuadsPerDraw = 65536 / 4;

// One draw: a run of consecutive flares with the same texture, at most kFlareQuadsPerDraw quads
// (a longer one goes on in the next run); its indices count from the run's first vertex.
struct FlareDrawRun
{
    int32_t textureInstanceID;
    uint32_t firstQuad;
    uint32_t quadCount;
};

struct FlareGeometry
{
    dynamic_array<FlareVertex> vertices{kMemTempAlloc};
    dynamic_array<uint16_t> indices{kMemTempAlloc};
    dynamic_array<FlareDrawRun> runs{kMemTempAlloc};
};

// One frame's fade from `current` towards `target`: up at the step, down at half of it.
float FlareFadeStep(float current, float target, float step);
// The element's image rectangle in a texture layout, y from the top of the texture; hx and hy
// are half a texel.
Rectf GetFlareImageRect(int32_t layout, int32_t image, float hx, float hy);

class FlareManager
{
public:
    int32_t AddFlare(int32_t hierarchySystem);
    void UpdateFlare(int32_t slot, const FlareAsset* asset, Transform* transform, bool directional,
                     const ColorRGBAf& color, int32_t layerMask, int32_t ignoreLayers, float brightness,
                     float fadeSpeed);
    // The same for a stored flare asset, found by its instance ID when drawn (so a destroyed asset
    // draws nothing).
    void UpdateStoredFlare(int32_t slot, int32_t flareInstanceID, Transform* transform, bool directional,
                           const ColorRGBAf& color, int32_t layerMask, int32_t ignoreLayers, float brightness,
                           float fadeSpeed);
    void FreeFlare(int32_t slot);
    const FlareRecord* GetFlare(int32_t slot) const;
    // The hierarchy-change systems of the flares (0: stand-alone flares, 1: lights' flares), -1
    // when not registered. The manager of the process registers them when it is made.
    static int32_t GetHierarchySystem(int32_t hierarchySystem);
    // The replacement of transforms the flares follow: a light's flare takes its game object's
    // new transform (LightTransformReplacement.h).
    void OnTransformsReplaced(const struct TransformAccess* transforms, uint32_t count);

    // A camera's visibility array is made at its first flare pass and dropped with the camera.
    void AddCamera(int32_t cameraInstanceID);
    void RemoveCamera(int32_t cameraInstanceID);
    // Null when the camera has no array.
    const dynamic_array<float>* GetVisibility(int32_t cameraInstanceID) const;
    float* GetVisibilityForWrite(int32_t cameraInstanceID, int32_t slot);

    // Positions from the transforms, then one fade step per used flare (occlusion by ray tests
    // against the camera's physics scene, in jobs of up to ten flares that this call waits for).
    // frameDelta is used only while the simulation runs.
    void UpdateVisibility(const FlareCameraView& view, float frameDelta);
    // The quads of the visible flares and their draw runs.
    void BuildFlareGeometry(const FlareCameraView& view, FlareGeometry& out) const;
    // One camera's flare pass: its visibility array made at its first pass, the fade step, then
    // one draw of the built-in flare material per run of flares sharing a texture, in view space
    // (identity world and view matrices, the device's projection). Nothing without the material.
    void RenderFlares(const FlareCameraView& view, float frameDelta, ShaderPassContext& passContext);

private:
    // The old transform's interest in the record's hierarchy-change system is cleared and the new
    // one's set, so that a replacement of it reaches the flares.
    void SetTransform(FlareRecord& record, Transform* transform);

    dynamic_array<FlareRecord> m_Flares{kMemRenderer};
    std::map<int32_t, dynamic_array<float>> m_Visibility;
    PPtr<Material> m_FlareMaterial;
};

// Made at start-up, null after shutdown.
FlareManager* GetFlareManager();
