#pragma once
// Particle trails: in the per-particle mode (0) every particle records where it has been as a
// ring of timed points in the particle buffer, and points expire after the trail lifetime (a
// fraction of the particle's start lifetime); in the ribbon mode (1) nothing is recorded and
// the renderer connects the particles themselves. The geometry settings are stored here and
// read by the renderer.
#include <cstdint>
#include "Modules/ParticleSystem/MinMaxCurve.h"
#include "Modules/ParticleSystem/MinMaxGradient.h"
#include "Modules/ParticleSystem/ParticleSystemModule.h"
#include "Runtime/Allocator/MemoryLabels.h"

class ParticleBuffer;
struct ParticleUpdateJob;

class TrailModule : public ParticleSystemModule
{
public:
    explicit TrailModule(MemLabelId label = kMemParticles);
    void SetDefaults() override;

    static const char* GetTypeString() { return "TrailModule"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    bool RecordsPoints() const { return enabled && mode == 0; }
    // Seconds a point of particle i lives; sizes are the current ones when held.
    float GetTrailLifetime(const ParticleBuffer& buffer, size_t i) const;

    int32_t mode = 0;
    float ratio = 1.0f;
    MinMaxCurve lifetime;
    float minVertexDistance = 0.2f;
    int32_t textureMode = 0;
    int32_t ribbonCount = 1;
    float shadowBias = 0.5f;
    bool worldSpace = false;
    bool dieWithParticles = true;
    bool sizeAffectsWidth = true;
    bool sizeAffectsLifetime = false;
    bool inheritParticleColor = true;
    bool generateLightingData = false;
    bool splitSubEmitterRibbons = false;
    bool attachRibbonsToTransform = false;
    MinMaxGradient colorOverLifetime;
    MinMaxCurve widthOverTrail;
    MinMaxGradient colorOverTrail;
    // Set by a transfer that changes mode or worldSpace: the rings empty at the next recording.
    bool resetPending = false;
    // Seconds of every step handed to the recording; point times are on this clock.
    float trailClock = 0.0f;
};

// Records trail points of particles first..end - 1 (mode 0): expires old points, then adds one
// where a particle has moved far enough.
void TrailPointKernel(TrailModule& module, const ParticleUpdateJob& job, ParticleBuffer& buffer, size_t first,
                      size_t end, const float dt[4]);
// Every ring of the buffer emptied (the module off or in ribbon mode).
void EmptyTrailRings(ParticleBuffer& buffer);
