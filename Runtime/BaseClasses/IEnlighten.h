#pragma once
// The real-time GI runtime's interface to the rest of the engine: scene loading, the lightmap
// settings manager, camera culling, reflection probes and material animation reach it only
// through this. Reached through GetIEnlighten (ModuleInterfaces.h), null while no runtime is
// registered.
//
// SuspendUpdates, GetSceneGIFolder, LoadSceneGIData, QueueAllSystems and InvalidateEnvironment
// may be called from the scene-loading thread; everything else from the main thread only.
#include <cstddef>
#include <cstdint>
#include "Runtime/Core/CoreString.h"

class EnlightenSceneMapping;
class Object;
class TevraScene;
struct ColorRGBAf;
class SharedLightData;

class IEnlighten
{
public:
    virtual ~IEnlighten() {}
    // The emission colour of a renderer's material (by the renderer's instance ID); on success the
    // renderer's system is queued for an albedo pass.
    virtual bool SetRendererEmission(int32_t rendererInstanceID, const ColorRGBAf& colour) = 0;
    // Queues the system of the renderer; false when the scene mapping does not list it.
    virtual bool QueueRendererSystem(int32_t rendererInstanceID) = 0;
    // The scene's GI folder: "<scene folder>/GI/<scene name>".
    virtual void GetSceneGIFolder(const TevraScene& scene, const Object* lightmapSettings, core::string& folder) = 0;
    virtual void OnSceneLoaded(const TevraScene& scene) = 0;
    virtual void SyncWithSceneMapping(const TevraScene* scene, const core::string& folder,
                                      const EnlightenSceneMapping& mapping) = 0;
    virtual bool LoadSceneGIData(const TevraScene& scene, const core::string& folder,
                                 const EnlightenSceneMapping& mapping) = 0;
    virtual void QueueAllSystems() = 0;
    virtual void InvalidateEnvironment() = 0;
    virtual void SuspendUpdates() = 0;
    virtual IEnlighten* GetRuntime() = 0;
    virtual bool AreOutputsReady() = 0;
    virtual bool GetSynchronous() const = 0;
    virtual void SetSynchronous(bool synchronous) = 0;
    virtual int32_t GetEnvironmentResolution() const = 0;
    virtual bool SetEnvironmentData(const float* values, size_t count) = 0;
    virtual int32_t GetPendingSystemCount() const = 0;
    virtual bool GetGPUAlbedo() const = 0;
    virtual void SetGPUAlbedo(bool gpuAlbedo) = 0;
    // The lights a camera's culling gathered.
    virtual void SetLights(const SharedLightData* const* lights, size_t count) = 0;

    // The scene mapping of a scene's lightmap settings object (scene loading cannot name the
    // settings class); null for any other object.
    virtual const EnlightenSceneMapping* GetSceneMappingOf(const Object& lightmapSettings) = 0;
    // Whether real-time GI is active for the active scene's settings.
    virtual bool IsRealtimeGIActive() = 0;
};
