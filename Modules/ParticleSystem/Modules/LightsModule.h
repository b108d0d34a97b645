#pragma once
// The lights module: a share of a system's particles carry real-time lights. The user names a
// template Light; every update gives each flagged particle a copy of the template's data, placed
// at the particle and coloured, dimmed and sized by the particle and two curves; a camera's light
// culling is then offered at most maxLights of them as extra spot or point lights.
//
//   lights.FlagNewParticles(buffer, first, count);  // emission, inside the update
//   lights.RefreshTemplate();                        // main thread, before the update job
//   lights.UpdateLights(system, buffer, 0, count);   // inside the update, after the passes
//   lights.AppendVisibleLights(state, out, n, type); // the camera's light culling
//
// The records are shared with the cameras' visible lights by reference count: a record a camera
// still holds is reused only once that camera has let go of it.
#include <cstddef>
#include <cstdint>
#include "Modules/ParticleSystem/MinMaxCurve.h"
#include "Modules/ParticleSystem/ParticleSystemModule.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/DynamicArray.h"

class Light;
class ParticleBuffer;
class ParticleSystem;
class SharedLightData;
struct ActiveLight;
struct LightCullingListenerState;

class LightsModule : public ParticleSystemModule
{
public:
    explicit LightsModule(MemLabelId label = kMemParticles);
    ~LightsModule() override;
    // A copy takes the settings and the random state; it has built no lights and holds no
    // template until its first update.
    LightsModule(const LightsModule& other);
    LightsModule& operator=(const LightsModule&) = delete;

    // The defaults; the template reference and the random state stay, the built lights go.
    void SetDefaults() override;

    static const char* GetTypeString() { return "LightsModule"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // The generator from the system's seed; the regular-interval share starts again.
    void SeedRandom(uint32_t seed);
    // Sets or clears the light bit of the new particles from first on (count of them emitted).
    void FlagNewParticles(ParticleBuffer& particles, size_t first, size_t count);
    // Takes the template light's current data for this update (main thread).
    void RefreshTemplate();
    // Whether the system's renderer draws meshes (main thread, before the update): lights of
    // particles with separate x, y and z sizes then reach by the cube root of their volume.
    void SetMeshParticles(bool meshes) { m_MeshParticles = meshes; }
    // Builds one light per flagged particle of [begin, end) (inside the update).
    void UpdateLights(const ParticleSystem& system, const ParticleBuffer& particles, size_t begin, size_t end);
    // Offers the lights the latest update built, of the type (0 spot, 2 point), to a camera's
    // light culling.
    void AppendVisibleLights(const LightCullingListenerState& state, dynamic_array<ActiveLight>& lights,
                             uint64_t& counter, int32_t type);
    // Moves the records no camera holds to the free list; those held are no longer offered.
    void RecycleReleasedLights();
    // Drops the template and every record.
    void ReleaseAllLights();

    size_t GetActiveLightCount() const { return m_Active.size(); }
    const SharedLightData& GetActiveLight(size_t i) const { return *m_Active[i]; }
    size_t GetFreeLightCount() const { return m_Free.size(); }
    bool HasTemplate() const { return m_Template != nullptr; }
    // How far the template light reaches (its range, or for area lights the area's half length
    // plus the range); 1 without a template.
    float GetTemplateReach() const;

    PPtr<Light> light;
    float ratio = 0.0f;
    bool randomDistribution = true;
    bool color = true;      // the light takes the particle's colour
    bool range = true;      // the particle's size scales the range
    bool intensity = true;  // the particle's alpha scales the intensity
    MinMaxCurve rangeCurve;
    MinMaxCurve intensityCurve;
    int32_t maxLights = 20;
    // The module's own xorshift128 generator and the regular-interval share carried between new
    // particles; run-time state, never stored.
    uint32_t randomState[4] = {0u, 1u, 1812433254u, 1900727103u};
    float emissionAccumulator = 0.0f;

private:
    static void ReleaseLightList(dynamic_array<SharedLightData*>& list);

    MemLabelId m_Label;
    // The active list: records cameras still hold from earlier updates first, then from
    // m_FirstBuilt on those the latest update built, the only ones offered.
    dynamic_array<SharedLightData*> m_Active;
    size_t m_FirstBuilt = 0;
    dynamic_array<SharedLightData*> m_Free;
    SharedLightData* m_Template = nullptr;
    int32_t m_TemplateLightID = 0;
    bool m_MeshParticles = false;
};
