#pragma once
// The quad generators of the particle geometry job: every particle of a system not drawn as
// meshes becomes four vertices (corners top left, top right, bottom right, bottom left), in draw
// order, in the renderer's vertex layout: the plain 36-byte form (position, normal, colour, uv) or
// the custom form carrying the listed streams.
#include <cstddef>
#include <cstdint>

class ParticleBuffer;
class UVModule;
struct ParticleFrameParams;
struct ParticleRenderScratch;
struct ParticleRendererSettings;

// The members of the family: one per render mode, and for billboards per orientation and rotation.
enum ParticleBillboardMember : int32_t
{
    kBillboardFacing3D,
    kBillboardVelocity3D,
    kBillboardAxis3D,
    kBillboardFacing,
    kBillboardVelocity,
    kBillboardAxis,
    kBillboardStretched,
    kBillboardHorizontal,
    kBillboardVertical,
    kBillboardNone,
};

struct ParticleBillboardChoice
{
    ParticleBillboardMember member;
    bool general; // false: the simple form (no pivot, one size axis, no sprites)
};

ParticleBillboardChoice SelectBillboardMember(const ParticleRendererSettings& settings, const ParticleFrameParams& frame,
                                              const ParticleBuffer& particles, const UVModule* sheet);

// Writes the quads drawn first to end - 1 (of the scratch's count4; end is clamped to it): 4 x
// (end - first) vertices from out on, the same bytes as those quads of the whole run.
void GenerateBillboardParticles(uint8_t* out, const ParticleBillboardChoice& choice, const ParticleFrameParams& frame,
                                const ParticleRendererSettings& settings, const UVModule* sheet,
                                const ParticleBuffer& particles, const ParticleRenderScratch& scratch, size_t first,
                                size_t end);

// cos(2 pi t) and sin(2 pi t) of an angle a in radians through the fixed polynomial.
void ParticleSinCos(float a, float& outSin, float& outCos);
