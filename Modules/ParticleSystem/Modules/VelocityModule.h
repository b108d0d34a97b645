#pragma once
// Velocity over lifetime: a linear velocity along three axes (local or world space), an orbit
// about the system's local axes around an offset centre, a radial push from that centre, and a
// speed modifier scaling each particle's whole motion. Its terms go into the animated velocity;
// the step moves particles by (velocity + animated velocity) * step * speed modifier.
#include <cstddef>
#include "Modules/ParticleSystem/MinMaxCurve.h"
#include "Modules/ParticleSystem/ParticleSystemModule.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

class ParticleBuffer;
class ParticleSystemReadOnlyState;
struct ParticleRuntimeState;

class VelocityModule : public ParticleSystemModule
{
public:
    explicit VelocityModule(MemLabelId label = kMemParticles);
    void SetDefaults() override;

    static const char* GetTypeString() { return "VelocityModule"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // The step keeps a speed modifier per particle only while it is not the constant 1.
    bool NeedsSpeedModifier() const;

    // The velocity pass for [first, end); dt[i & 3] is each particle's step. newParticles: the
    // particles were just born, and their linear velocity is UpdateNewParticles' business.
    void Update(const ParticleSystemReadOnlyState& settings, const ParticleRuntimeState& state,
                ParticleBuffer& buffer, size_t first, size_t end, const float dt[4], bool newParticles = false) const;
    // The particles [first, end) born in this update: their linear velocity joins the animated
    // velocity, and they move by its integral over the age they already have.
    void UpdateNewParticles(const ParticleSystemReadOnlyState& settings, const ParticleRuntimeState& state,
                            ParticleBuffer& buffer, size_t first, size_t end) const;
    // The box of displacement the linear velocity can cause within seconds.
    void GetDisplacementBounds(Vector3f& outMin, Vector3f& outMax, const Matrix4x4f& worldToLocal,
                               float seconds) const;

    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve z;
    MinMaxCurve orbitalX;
    MinMaxCurve orbitalY;
    MinMaxCurve orbitalZ;
    MinMaxCurve orbitalOffsetX;
    MinMaxCurve orbitalOffsetY;
    MinMaxCurve orbitalOffsetZ;
    MinMaxCurve radial;
    MinMaxCurve speedModifier;
    bool inWorldSpace = false;

private:
    // False (with the error logged) when x, y and z are not in one mode.
    bool CheckModes() const;
};

// Random offsets of the module's curves (draws 1 to 3 of each particle's sequence).
constexpr uint32_t kParticleKeySpeedModifier = 0xba821f34u;
constexpr uint32_t kParticleKeyLinearVelocity = 0xe0fbd834u;
constexpr uint32_t kParticleKeyOrbital = 0xd1293bacu;
constexpr uint32_t kParticleKeyOrbitalOffset = 0x348bbbc3u;
constexpr uint32_t kParticleKeyRadial = 0xcab3921du;
