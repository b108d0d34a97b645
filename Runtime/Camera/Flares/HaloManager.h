#pragma once
// The records of the soft glows drawn around lights (and stand-alone halo components): one per
// halo, in creation order, each found by a handle that is never 0 and never reused while later
// records exist (a new handle is the last record's + 1).
//
//   int32_t handle = GetHaloManager()->AddHalo(1);
//   GetHaloManager()->UpdateHalo(handle, transform, color, 1 << layer, size);
//
// Main thread only.
#include <cstdint>
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"

class Material;
class Matrix4x4f;
class Transform;
struct ShaderPassContext;

// What the drawing camera's render loop hands the halos: its culling mask, whether its render
// suppresses halos, and the pass context the halo material's pass is applied with.
struct HaloRenderContext
{
    uint32_t cullingMask = ~0u;
    bool suppressHalos = false;
    ShaderPassContext* passContext = nullptr;
};

// One drawn halo as the geometry job reads it: its view-space centre, colour and radius.
struct HaloDrawItem
{
    Vector3f viewPosition;
    ColorRGBA32 color;
    float size;
};

struct HaloRecord
{
    Transform* transform = nullptr;
    // The transform's instance ID: the record lets go of its interest only while it lives.
    int32_t transformID = 0;
    Vector3f worldPosition{0, 0, 0};
    Vector3f viewPosition{0, 0, 0};
    ColorRGBA32 color{0, 0, 0, 255};
    float size = 1.0f;
    int32_t handle = 0;
    int32_t layerMask = 1;
    int32_t hierarchySystem = 0;
};

class HaloManager
{
public:
    static constexpr int kHalosPerBatch = 64;
    static constexpr int kVerticesPerHalo = 21;
    // Position float3, colour bytes, uv float2.
    static constexpr int kVertexSize = 24;

    HaloManager();
    ~HaloManager();
    HaloManager(const HaloManager&) = delete;
    HaloManager& operator=(const HaloManager&) = delete;

    int32_t AddHalo(int32_t hierarchySystem);
    // Handles not in the list are ignored.
    void UpdateHalo(int32_t handle, Transform* transform, ColorRGBA32 color, int32_t layerMask, float size);
    // Detaches the record's transform and erases it; later records keep their order.
    void RemoveHalo(int32_t handle);
    // A new transform for the record: the old one's interest in the record's hierarchy-change
    // system is cleared and the new one's set, so that a replacement of it reaches the halos.
    void SetTransform(HaloRecord& record, Transform* transform);
    // The hierarchy-change systems of the halos (0: stand-alone halos, 1: lights' halos), -1 when
    // not registered. The manager of the process registers them when it is made.
    static int32_t GetHierarchySystem(int32_t hierarchySystem);
    // The replacement of transforms the halos follow: a light's halo takes its game object's new
    // transform.
    void OnTransformsReplaced(const struct TransformAccess* transforms, uint32_t count);
    const HaloRecord* FindHalo(int32_t handle) const;
    size_t GetHaloCount() const { return m_Halos.size(); }

    // True when there is a halo and the camera's render does not suppress halos.
    bool HasHalosToRender(const HaloRenderContext& context) const { return !m_Halos.empty() && !context.suppressHalos; }
    // Draws the halos in front of the camera (view: its world-to-view matrix) whose layer it sees,
    // with the graphics settings' light-halo shader: every record's positions are refreshed, the
    // drawn ones are built by a geometry job in batches of 64 and drawn as one triangle strip in
    // view space (identity view and world matrices, restored afterwards). Nothing without a
    // material, a device or a halo to draw.
    void RenderHalos(const HaloRenderContext& context, const Matrix4x4f& view);
    // The material the halos were last drawn with (null before the first draw, or without shader).
    Material* GetHaloMaterial() const;

    // Writes one halo's 21 strip vertices (kVertexSize bytes each) into destination: a fan around
    // the centre pulled towards the camera, joined to its neighbours by degenerate triangles.
    static void BuildHaloVertices(const HaloDrawItem& halo, bool linearColorSpace, uint8_t* destination);

    // The render settings' halo strength; halos of lights are scaled by it.
    float GetHaloStrength() const { return m_HaloStrength; }
    void SetHaloStrength(float strength) { m_HaloStrength = strength; }

    // A halo at view depth z (negative in front of the camera) is drawn when it lies at least its
    // radius in front and its layer is in the camera's mask.
    static bool IsHaloDrawn(float viewZ, float size, int32_t layerMask, uint32_t cameraCullingMask);
    // The drawn colour: faded out as the camera comes within twice the radius; converted to
    // linear space when the active colour space is linear.
    static ColorRGBA32 ComputeDrawnColor(ColorRGBA32 color, float viewZ, float size, bool linearColorSpace);
    // The fade factor f (1..256) of a halo between one and two radii in front of the camera.
    static int32_t ComputeFadeSteps(float viewZ, float size);

private:
    dynamic_array<HaloRecord> m_Halos;
    float m_HaloStrength = 0.5f;
    PPtr<Material> m_HaloMaterial;
};

// Null before start-up and after shutdown.
HaloManager* GetHaloManager();
