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
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"

class Transform;

struct HaloRecord
{
    Transform* transform = nullptr;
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

    HaloManager();

    int32_t AddHalo(int32_t hierarchySystem);
    // Handles not in the list are ignored.
    void UpdateHalo(int32_t handle, Transform* transform, ColorRGBA32 color, int32_t layerMask, float size);
    void RemoveHalo(int32_t handle);
    const HaloRecord* FindHalo(int32_t handle) const;
    size_t GetHaloCount() const { return m_Halos.size(); }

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
};

// Null before start-up and after shutdown.
HaloManager* GetHaloManager();
