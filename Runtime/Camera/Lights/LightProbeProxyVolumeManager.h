#pragma once
// Light probe proxy volumes: a small 3D grid of light-probe values over a large object's extent,
// so that it is lit by probes that vary across it. The manager keeps the registered volumes,
// refreshes their bounds and grid resolution before each camera renders, and publishes one GPU
// record per volume that renderers find by the volume's index. Grid textures are made only where
// the device supports them and the scene has light probes; elsewhere bounds and resolution still
// update and no texture is made.
//
//   LightProbeProxyVolumeManager* manager = GetLightProbeProxyVolumeManager();
//   manager->AddVolume(volume);
//   manager->UpdateAll();                 // each camera, before culling
//
// Main thread only.
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

class GameObject;

enum LightProbeProxyBoundsMode
{
    kProxyBoundsAutomaticLocal = 0,
    kProxyBoundsAutomaticWorld = 1,
    kProxyBoundsCustom = 2,
};

struct LightProbeProxyVolume
{
    GameObject* gameObject = nullptr;
    int32_t boundsMode = kProxyBoundsAutomaticLocal;
    int32_t resolutionMode = 0;
    int32_t refreshMode = 0;
    int32_t secondFlagMode = 0;
    int32_t customResolution[3] = {4, 4, 4};
    float probeDensity = 1.0f;
    Vector3f customSize = Vector3f::infinityVec;
    Vector3f customOrigin = Vector3f(0.0f, 0.0f, 0.0f);
    bool cornerAligned = false;
    Vector3f boundsCenter = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f boundsExtents = Vector3f(0.0f, 0.0f, 0.0f);
    AABB worldBounds;
    uint32_t resolution[3] = {1, 1, 1};
    int16_t index = -1;
    bool dirty = true;
    int32_t textureIDs[4] = {0, 0, 0, 0};
    uint32_t currentBuffer = 0;
};

struct LightProbeProxyVolumeGPURecord
{
    int32_t combinedTextureID = 0;
    int32_t realtimeTextureID = 0;
    float texelSize = 1.0f;
    Vector3f gridCenter;
    Vector3f gridExtents;
    Matrix4x4f worldToVolume;
    bool local = true;
    bool secondFlag = true;
};

// One axis of the automatic grid: density clamped to 0.01..1, the nearer power of two of
// density x size (the larger on a tie), 1 below 2, at most 32.
uint32_t LightProbeProxyAutomaticResolution(float density, float size);
// A custom axis: 0 and 1 give 1, at most 32.
uint32_t LightProbeProxyCustomResolution(int32_t value);
// False on every renderer of this build but Metal.
bool IsLightProbeProxyVolumeSupported();

class LightProbeProxyVolumeManager
{
public:
    LightProbeProxyVolumeManager();
    ~LightProbeProxyVolumeManager();

    void AddVolume(LightProbeProxyVolume& volume);
    void RemoveVolume(LightProbeProxyVolume& volume);
    void UpdateAll();
    void MarkAllDirty();

    const dynamic_array<LightProbeProxyVolumeGPURecord>& GetGPURecords() const { return m_Records; }
    // The index of the volume on the game object, -1 when it has none.
    int32_t GetVolumeIndex(const GameObject* gameObject) const;
    bool IsUsable() const { return m_Usable; }

private:
    void UpdateVolume(LightProbeProxyVolume& volume, int16_t index);

    dynamic_array<LightProbeProxyVolume*> m_Volumes;
    dynamic_array<LightProbeProxyVolumeGPURecord> m_Records;
    bool m_Usable = false;
};

// Made at start-up, null after shutdown.
LightProbeProxyVolumeManager* GetLightProbeProxyVolumeManager();

// Volumes take part in this frame's drawing: the scene has light probes, the device supports the
// grids and the current graphics tier enables them.
bool AreLightProbeProxyVolumesEnabled();
// The volume a renderer draws with: -1 unless volumes are enabled and the renderer's light-probe
// usage is 2 (use a proxy volume); then the volume on its own game object, else the one on its
// probe anchor's game object (anchor: a transform instance ID, 0 for none), else -1.
int32_t GetRendererProxyVolumeIndex(const GameObject* rendererObject, int32_t anchorInstanceID, uint32_t probeUsage);
// The volume on the game object of the instance ID (loaded when not in memory), -1 when none.
int32_t GetProxyVolumeIndexForInstanceID(int32_t gameObjectInstanceID);
void InitializeLightProbeProxyVolumeManager();
void CleanupLightProbeProxyVolumeManager();
