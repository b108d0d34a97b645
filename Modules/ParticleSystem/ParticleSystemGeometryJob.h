#pragma once
// The particle geometry of one culling pass: for every visible particle renderer with particles,
// one job on the job workers writes its quads (sorted when asked) into one shared vertex range
// in the renderer's vertex layout, and one more job writes the shared quad index pattern; each
// renderer's render data then says where its geometry lies, for its render node's draw. Mesh
// renderers that can draw instanced get one job each that writes their instance records instead,
// uploaded into the renderer's instance-data buffer before the draw.
//
//   ParticleGeometryJob::Schedule(visible, count, view);   // main thread, after the cull
#include <cstddef>
#include <cstdint>
#include "Modules/ParticleSystem/ParticleFrameParams.h"
#include "Modules/ParticleSystem/ParticleQuadPieces.h"
#include "Modules/ParticleSystem/ParticleSystemRenderer.h"

class ParticleBuffer;
class ParticleSystem;
struct ParticleSystemModules;
class UVModule;
struct ListenerViewParameters;
struct ParticleBillboardChoice;
struct ParticleRenderScratch;

// Everything one renderer's job reads, taken on the main thread.
struct ParticleGeometryJobData
{
    ParticleFrameParams frame;
    ParticleRendererSettings settings;
    ParticleBuffer* particles = nullptr; // one reference held by the job; null for the quad-index job
    const ParticleSystemModules* modules = nullptr; // the render-time modules' settings
    const UVModule* sheet = nullptr;
    uint32_t quadCount = 0; // the index job: quads of the pattern
    uint32_t particleCount = 0; // the particles the job's range was sized for
    ParticleMeshInfo meshInfo; // Mesh mode: the meshes drawn (one reference held on each)
    ParticleQuadPiece piece; // a large renderer's quads in several jobs
};

// The render view of a culling pass as the generators need it.
struct ParticleRenderView
{
    Matrix4x4f worldToCamera;
    Quaternionf cameraRotation;
    Vector3f cameraVelocity{0.0f, 0.0f, 0.0f};
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    float viewWidthAtFar = 1.0f;
    bool orthographic = false;
    bool shadowView = false;
};

// The quads one index block covers; larger renderers are drawn in pieces that share it.
constexpr uint32_t kParticleQuadIndexBlock = 16384;

namespace ParticleGeometryJob
{
void Schedule(ParticleSystemRenderer* const* renderers, size_t count, const ParticleRenderView& view);
ParticleRenderView ViewFromListener(const ListenerViewParameters& view);
// The frame parameters and settings copy of one renderer and system for a view.
void PrepareFrameParams(ParticleSystemRenderer& renderer, ParticleSystem& system, const ParticleRenderView& view,
                        ParticleFrameParams& frame, ParticleRendererSettings& settings);
// The generation of one record into vertices (and, for mesh particles, indices), for tests and
// the jobs.
void Generate(const ParticleGeometryJobData& data, uint8_t* vertices, uint16_t* indices = nullptr);
// Drops a record's references: its meshes', then the particles'.
void Finish(ParticleGeometryJobData& data);
// The job of an instanced mesh renderer (its block: the output pointer the device fills, then the
// record): the instance records into the output, then Finish, then the block is freed.
void ExecuteInstanced(void* data);
// The particles a record draws: the buffer's count, or none when the buffer holds more than the
// record's range was sized for (the simulation has grown it since).
size_t DrawnParticleCount(const ParticleGeometryJobData& data);
// Whether the record's quads show animated texture-sheet frames.
bool WantsSheetFrames(const ParticleGeometryJobData& data);
// What the quad generators read, for the whole renderer: the sort order, the drawn colours and
// sheet frames into the scratch; returns the generator to use.
ParticleBillboardChoice PrepareQuadPass(const ParticleGeometryJobData& data, ParticleRenderScratch& scratch);
// The 16-bit quad pattern: 4q, 4q+1, 4q+2, 4q, 4q+2, 4q+3 for each quad.
void WriteQuadIndices(uint16_t* indices, uint32_t quads);
// Waits for every geometry job set handed to the device so far: the simulation waits here before
// it changes the particles the jobs read. Fences are recorded as the device schedules the sets;
// while a threaded device's thread has not reached some set yet, this also waits for it to.
void SyncFences();
// Counts a set handed to the device until its release function runs (for the sync above).
void NoteSetHanded();
void NoteSetReleased();
// Waits until every geometry job handed to the device so far has ended, including those the
// device's thread has not scheduled yet (their fences are recorded only when it does): for a
// system or renderer going away, whose settings the jobs read.
void SyncAll();
} // namespace ParticleGeometryJob
