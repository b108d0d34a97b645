#pragma once
// The trail and ribbon strips of particle renderers. For each renderer whose system's trail
// module is on, the culling pass fills one record on the main thread and one job of the trail set
// writes its strips: in the per-particle mode a strip through each particle and the points it
// left behind, in the ribbon mode strips through the particles themselves, oldest first, in one
// or more lanes. All strips of a renderer lie back to back in one vertex range, joined by
// degenerate triangles, and are drawn as one triangle strip without indices (slot 1 of the
// renderer's node). The extrusion is the line strip builder's (LineBuilder.h); this file picks
// the points, their order, widths, colours and texture coordinates.
//
//   ParticleTrailBatch trails;                        // main thread, Schedule
//   trails.Add(renderer, system, view);               // for each visible renderer with particles
//   trails.Schedule(&RecordFence);                    // one job set, one vertex range
#include <cstddef>
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

class ParticleBuffer;
class ParticleSystem;
class ParticleSystemRenderer;
struct ParticleRenderView;
struct ParticleSystemModules;
struct JobFence;

// Everything one renderer's trail job reads, taken on the main thread.
struct ParticleTrailJobData
{
    ParticleBuffer* particles = nullptr; // one reference held by the job; null: nothing to write
    const ParticleSystemModules* modules = nullptr;
    Matrix4x4f pointsToView;   // the recorded points (or the particles) to camera space
    Matrix4x4f viewToWorld;    // the camera matrix
    Matrix4x4f systemMatrix;   // the system's simulation space to world
    Vector3f systemScale{1.0f, 1.0f, 1.0f};
    Vector3f attachPoint{0.0f, 0.0f, 0.0f}; // ribbons' end at the system, in the particles' space
    float widthMultiplier = 1.0f; // the ribbons' reference width before the scale and curve
    float shadowOffset = 0.0f;    // the module's shadow bias in shadow views, else 0
    float now = 0.0f;             // the trail clock the points were recorded on
    uint32_t vertexCount = 0;     // reserved and written
    bool meshMode = false;
    bool worldPoints = false; // the recorded points are world positions of local particles
    bool lit = false;         // 52-byte vertices with normal and tangent, else 24 bytes
};

namespace ParticleGeometryJob
{
// Fills the record for the renderer and its system in the view (no particle reference is taken
// here; particles stay null when either is missing).
void PrepareTrailJob(ParticleTrailJobData& record, const ParticleSystem* system, const ParticleSystemRenderer* renderer,
                     const ParticleRenderView& view);
// The vertices the system's trails take this pass: per-particle mode 2p + 4 for each particle
// with p > 0 recorded points; ribbons 2c + 2R (R = min(ribbon count, c)), 2R more when attached
// to the transform, doubled when split by sub-emitter (and room for every split ribbon's
// attached end).
uint64_t CountTrailVertices(const ParticleSystem& system);
// Writes exactly record.vertexCount vertices: the strips, then zero bytes for what they left.
void GenerateTrails(const ParticleTrailJobData& record, uint8_t* vertices);
} // namespace ParticleGeometryJob

// The trail jobs of one culling pass.
class ParticleTrailBatch
{
public:
    ParticleTrailBatch();
    ~ParticleTrailBatch();
    ParticleTrailBatch(const ParticleTrailBatch&) = delete;
    ParticleTrailBatch& operator=(const ParticleTrailBatch&) = delete;

    // Counts the renderer's trail vertices and, when there are any, keeps its record; its render
    // data gets the count, offset and format (the trail fields stay 0 otherwise).
    void Add(ParticleSystemRenderer& renderer, ParticleSystem& system, const ParticleRenderView& view);
    // Takes one vertex range for all kept records and hands the set to the device; each renderer's
    // render data then names the set's slot and range. Without a range the renderers draw no trail.
    void Schedule(void (*recordFence)(const JobFence& fence));

private:
    struct Entry;
    dynamic_array<Entry> m_Entries;
    uint64_t m_Bytes = 0;
};
