/*
 * Builds the triangle strips of particle trails: one strip per particle through its recorded
 * points, or ribbons that link particles by age. ParticleTrailBatch::Add reserves vertices and a
 * byte offset per node; Schedule then takes one vertex range for the batch and hands the device
 * one job per node. A job runs GenerateTrails, which reaches WriteStrip through GenerateRibbons or
 * GenerateParticleTrails. CountTrailVertices must not promise fewer vertices than these need,
 * because a strip that does not fit is left out. A scheduled record holds a reference to its
 * particle buffer until the job or the set's release drops it.
 */
#include "Modules/ParticleSystem/ParticleTrailGeometry.h"
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>
#include "Modules/ParticleSystem/Modules/ParticleColorKernels.h"
#include "Modules/ParticleSystem/Modules/ParticleCurveKernels.h"
#include "Modules/ParticleSystem/ParticleBuffer.h"
#include "Modules/ParticleSystem/ParticleGeometryRange.h"
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleSystemGeometryJob.h"
#include "Modules/ParticleSystem/ParticleSystemRenderer.h"
#include "Modules/ParticleSystem/ParticleVertexStreams.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GeometryJobTasks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Graphics/LineBuilder/LineBuilder.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Jobs/Jobs.h"

namespace
{
// Keys of the per-particle random values of a trail's width over the trail, its colour over the
// particle's lifetime and its colour over the trail (added to the particle's seed).
constexpr uint32_t kTrailWidthKey = 0u - 19123109u;
constexpr uint32_t kTrailLifetimeColorKey = 1494990940u;
constexpr uint32_t kTrailColorKey = 1827843104u;

uint32_t TrailStride(bool lit)
{
    return uint32_t(lit ? kLineVertexLitSize : kLineVertexSize);
}

// Clamp to [0, 1] that takes a NaN as 0.
float TrailSaturate(float v)
{
    return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
}

// What every point of a strip takes from its particle.
struct TrailHead
{
    // Size and system scale are already in this width; the curve over the trail is applied later,
    // point by point.
    float width;
    ColorRGBA32 color;
    // Kept per particle, so that the points of a strip sharing this head read the width curve with
    // the same random value.
    float widthRandom;
    float colorRandom;
};

float ParticleSizeFactor(const ParticleBuffer& p, size_t i, bool meshMode)
{
    const ParticleFloatArray* size = p.hasSize ? p.size : p.startSize;
    if (!p.has3DSize)
        return size[0][i];
    // The geometric mean turns a 3D size into one width: sizes 1, 8 and 27 give the cube root of
    // 216, which is 6, and a billboard of 4 by 9 gives the square root of 36, also 6.
    return meshMode ? std::cbrt(size[0][i] * size[1][i] * size[2][i]) : std::sqrt(size[0][i] * size[1][i]);
}

TrailHead HeadOf(const ParticleTrailJobData& record, const ParticleBuffer& p, size_t i)
{
    const TrailModule& trail = record.modules->trail;
    const Vector3f& s = record.systemScale;
    // The absolute value makes a mirrored scale count like an unmirrored one: (2, 2, -2) has the
    // product -8 and gives 2.
    const float scale = std::cbrt(std::fabs(s.x * s.y * s.z));
    TrailHead head;
    head.width = (trail.sizeAffectsWidth ? ParticleSizeFactor(p, i, record.meshMode) : 1.0f) * scale;
    // The random values derive from the particle's stored seed, so they come out the same each
    // time the strip is rebuilt. The additions may wrap, which is well defined for unsigned
    // values.
    const uint32_t seed = p.randomSeed[i];
    head.widthRandom = ParticleRenderRandom(seed + kTrailWidthKey);
    head.colorRandom = ParticleRenderRandom(seed + kTrailColorKey);
    ParticleSystemParticle particle;
    // The colour modules work on a particle record, so particle i is first gathered from the
    // separate arrays into one.
    p.ReadRecords(&particle, 1, i);
    ColorRGBA32 color(255, 255, 255, 255);
    if (trail.inheritParticleColor)
    {
        std::memcpy(&color, &particle.color, sizeof color);
        if (record.modules->color.enabled)
            record.modules->color.UpdateSingle(particle, color);
        if (record.modules->colorBySpeed.enabled)
            record.modules->colorBySpeed.EvaluateParticle(particle, color);
    }
    // The lifetime field counts down: a start of 5 with 2 left gives (5 - 2) / 5 = 0.6. A start
    // lifetime of 0 is taken as age 0 to avoid the division.
    const float age = particle.startLifetime != 0.0f
                          ? (particle.startLifetime - particle.lifetime) / particle.startLifetime
                          : 0.0f;
    const ColorRGBA32 overLifetime =
        trail.colorOverLifetime.Evaluate(TrailSaturate(age), ParticleRenderRandom(seed + kTrailLifetimeColorKey));
    head.color = MultiplyColor32Single(color, overLifetime);
    return head;
}

// The output of one job: strips go in while they fit the reserved vertices.
struct TrailWriter
{
    uint8_t* out;
    uint32_t stride;
    // Lowered by the whole size of a strip once it is written, so it tells what GenerateTrails
    // still has to zero at the end.
    uint64_t left; // vertices

    void Zero(uint64_t vertices)
    {
        // Zeroed vertices all hold the same position, so the triangles between them have no area
        // and draw nothing.
        std::memset(out, 0, size_t(vertices * stride));
        out += vertices * stride;
        left -= vertices;
    }
};

// Reused per-job arrays of strip points and their heads.
struct TrailPoints
{
    dynamic_array<Vector3f> positions{kMemTempAlloc};
    dynamic_array<TrailHead> heads{kMemTempAlloc};
};

// One strip of n points (heads: one per point, or one for all when shared): 2n + 2 vertices, the
// first and the last written twice so that strips join through degenerate triangles. Fewer than
// two points write zero vertices. A strip that does not fit what is left writes nothing.
void WriteStrip(TrailWriter& writer, const ParticleTrailJobData& record, const Vector3f* points,
                const TrailHead* heads, bool sharedHead, size_t n, float referenceWidth, float shadowOffset)
{
    // Three points need 2 * 3 + 2 = 8 vertices. CountTrailVertices relies on this formula, so the
    // two must change together.
    const uint64_t vertices = 2 * uint64_t(n) + 2;
    if (vertices > writer.left)
        return;
    if (n < 2)
    {
        writer.Zero(vertices);
        return;
    }
    const TrailModule& trail = record.modules->trail;
    // Freed at the end of the function; an early return added in between would have to free it
    // too.
    LineBuildData* data = LineBuildData::Allocate(n);
    data->alignment = kLineAlignmentView;
    data->loop = false;
    // The points are handed over with pointsToView, the quads are widened in view space, and
    // viewToWorld takes the finished vertices back to world space.
    const float length = LineBuilder::PreparePoints(*data, record.pointsToView, points, referenceWidth);
    const int32_t mode = trail.textureMode;
    const bool byIndex = mode == kLineTextureModeSpreadBySegment || mode == kLineTextureModeRepeatBySegment;
    const bool polynomialWidth = trail.widthOverTrail.IsOptimized();
    float distance = 0.0f;
    for (size_t i = 0; i < n; ++i)
    {
        const TrailHead& head = heads[sharedHead ? 0 : i];
        // Added before point i is placed, so entry i counts as the stretch leading up to point i.
        distance += data->segmentLengths[i];
        // By index, point 1 of 5 is at 1 / 4 = 0.25 however far apart the points are; by distance,
        // 2 units along a strip of length 8 give the same 0.25. The divisor n - 1 is at least 1
        // because shorter strips returned above.
        const float t = byIndex ? float(i) / float(n - 1) : distance / length;
        float u = t;
        if (mode == kLineTextureModeTile)
            u = distance;
        else if (mode == kLineTextureModeRepeatBySegment)
            u = float(i);
        // The curves need a position within [0, 1]. Should length be 0, the quotient 0 / 0 is
        // clamped to 0 here.
        const float curveT = TrailSaturate(t);
        // An optimized width curve is evaluated just short of 1, never at 1 itself.
        const float widthT = polynomialWidth ? std::min(curveT, 0.99999f) : curveT;
        const float width = head.width * trail.widthOverTrail.Evaluate(widthT, head.widthRandom);
        const ColorRGBA32 color =
            MultiplyColor32Single(head.color, trail.colorOverTrail.Evaluate(curveT, head.colorRandom));

        Vector4f& point = data->points[i];
        // Moves the point along the view axis in proportion to its width; the offset is 0 outside
        // shadow views and for ribbons.
        point.z += shadowOffset * width;
        const float half = width * 0.5f;
        const bool interior = i > 0 && i + 1 < n;
        // Picks the segment that leaves point i, and for the last point the one that arrives
        // there: with 4 points, points 0 to 3 use sides 1, 2, 3 and 3.
        const Vector2f side = data->sides[i + 1 < n - 1 ? i + 1 : n - 1];
        // Inner points are widened along the miter of their two segments, so that neighbouring
        // quads meet without a gap. Miters start at the second point, hence i - 1: with 4 points,
        // points 1 and 2 use miters 0 and 1. The ends have one segment and use its side.
        const Vector2f offset =
            interior ? Vector2f(data->miters[i - 1].x * half, data->miters[i - 1].y * half)
                     : Vector2f(-side.x * half, -side.y * half);
        const Vector3f first(point.x + offset.x, point.y + offset.y, point.z);
        const Vector3f second(point.x - offset.x, point.y - offset.y, point.z);
        auto put = [&](const Vector3f& at, float v) {
            if (record.lit)
                LineBuilder::WriteLitVertex(writer.out, record.viewToWorld, at, color, u, side, v);
            else
                LineBuilder::WriteVertex(writer.out, record.viewToWorld, at, color, u, v);
        };
        // The repeated first vertex here and the repeated second vertex at the last point are the
        // 2 in 2n + 2.
        if (i == 0)
            put(first, 1.0f);
        put(first, 1.0f);
        put(second, 0.0f);
        if (i + 1 == n)
            put(second, 0.0f);
    }
    writer.left -= vertices;
    LineBuildData::Free(data);
}

Vector3f ParticlePosition(const ParticleBuffer& p, size_t i)
{
    return Vector3f(p.position[0][i], p.position[1][i], p.position[2][i]);
}

// Per-particle mode: each particle with recorded points draws a strip from itself through its
// points, newest to oldest, the oldest drawn in towards the next as it expires.
void GenerateParticleTrails(TrailWriter& writer, const ParticleTrailJobData& record, TrailPoints& scratch)
{
    const ParticleBuffer& p = *record.particles;
    if (!p.hasTrails)
        return;
    const ParticleTrails& trails = p.trails;
    const TrailModule& module = record.modules->trail;
    const uint64_t ring = trails.GetRingSize();
    // A particle past the trail capacity has no ring of points. CountTrailVertices applies the
    // same limit.
    const size_t count = std::min<size_t>(p.GetParticleCount(), size_t(trails.GetCapacity()));
    dynamic_array<float> times(kMemTempAlloc);
    for (size_t i = 0; i < count; ++i)
    {
        // The count may run past the ring size once old points are overwritten: 12 recorded in a
        // ring of 8 leaves 8 to read.
        const uint64_t recorded = std::min(trails.count[i], ring);
        if (recorded == 0)
            continue;
        // The extra point is the particle's current position, which goes in front of the recorded
        // ones.
        const size_t n = size_t(recorded) + 1;
        scratch.positions.resize_uninitialized(n);
        // Element 0 stays unset. Times are read only when n is at least 3, and then at n - 1 and n
        // - 2, so it is never touched.
        times.resize_uninitialized(n);
        Vector3f* points = scratch.positions.data();
        const ParticleTrailPoint* slot = trails.points.data() + i * ring;
        for (uint64_t k = 0; k < recorded; ++k)
        {
            // Steps back from the newest point. Adding the ring size first keeps the unsigned
            // difference from going below 0: in a ring of 8 with the head at 2, k = 3 gives (2 + 8
            // - 3) % 8 = 7.
            const ParticleTrailPoint& point = slot[(trails.head[i] + ring - k) % ring];
            points[k + 1] = Vector3f(point.x, point.y, point.z);
            times[k + 1] = point.time;
        }
        points[0] = ParticlePosition(p, i);
        // Recorded points are in world space here while the particle is in simulation space, so
        // its position is transformed. A particle past 100 percent of its life uses its newest
        // recorded point instead, which ends the trail there.
        if (record.worldPoints)
            points[0] = p.agePercent[i] > 100.0f ? points[1] : record.systemMatrix.MultiplyPoint3(points[0]);
        if (n >= 3)
        {
            const float lifetime = module.GetTrailLifetime(p, i);
            const float oldest = times[n - 1], next = times[n - 2];
            // With now 10, a lifetime of 2 and points recorded at 7.5 and 8.5, the cutoff is 8 and
            // f is 0.5, so the end lies halfway between the two. Shrinking it this way avoids a
            // jump when the oldest point is dropped. Equal times at the cutoff give 0 / 0, which
            // the clamp takes as 0.
            const float f = TrailSaturate((record.now - lifetime - oldest) / (next - oldest));
            points[n - 1] = points[n - 1] + (points[n - 2] - points[n - 1]) * f;
        }
        const TrailHead head = HeadOf(record, p, i);
        WriteStrip(writer, record, points, &head, true, n, head.width, record.shadowOffset);
    }
}

// One ribbon entry: particle index, age key (100 times the age in seconds) and group.
struct RibbonEntry
{
    uint32_t index;
    uint32_t key;
    uint32_t group;
    uint32_t unused;
    uint64_t Order() const { return uint64_t(group) << 32 | key; }
};
static_assert(sizeof(RibbonEntry) == 16, "ribbon entries are 16 bytes");

// Ribbon mode: the particles, oldest first, dealt over the lanes; a lane is cut where the
// sub-emitter group changes when ribbons are split.
void GenerateRibbons(TrailWriter& writer, const ParticleTrailJobData& record, TrailPoints& scratch)
{
    const ParticleBuffer& p = *record.particles;
    const TrailModule& module = record.modules->trail;
    const size_t count = p.GetParticleCount();
    if (count == 0)
        return;
    const bool split = module.splitSubEmitterRibbons && p.hasParentSeed;
    dynamic_array<RibbonEntry> entries(kMemTempAlloc);
    entries.resize_uninitialized(count);
    for (size_t i = 0; i < count; ++i)
    {
        // agePercent is 100 times age over start lifetime, so dividing by the inverse start
        // lifetime leaves 100 times the age: 2 seconds of a 5 second life give 40 / 0.2 = 200.
        // This compares particles of different lifetimes by real age.
        const float key = p.agePercent[i] / p.invStartLifetime[i];
        // The bits of non-negative floats sort as unsigned integers in the same order as the
        // floats, so group and age fit in one 64-bit comparison. Without splitting, group 0 for
        // everyone leaves age alone to decide.
        entries[i] = RibbonEntry{uint32_t(i), std::bit_cast<uint32_t>(key), split ? p.parentSeed[i] : 0u, 0u};
    }
    // Descending order puts the oldest first within a group and keeps each group's entries
    // together, which the cut below depends on.
    std::sort(entries.begin(), entries.end(),
              [](const RibbonEntry& a, const RibbonEntry& b) { return a.Order() > b.Order(); });

    const Vector3f& s = record.systemScale;
    const float referenceWidth =
        record.widthMultiplier * std::cbrt(std::fabs(s.x * s.y * s.z)) * module.widthOverTrail.scalar;
    // A ribbon count below 1 is taken as 1, as in CountTrailVertices.
    const size_t lanes = size_t(std::max<int32_t>(1, module.ribbonCount));
    const bool attach = module.attachRibbonsToTransform;
    for (size_t lane = 0; lane < lanes && lane < count; ++lane)
    {
        // With 2 lanes and 5 entries, lane 0 takes entries 0, 2 and 4 and lane 1 takes 1 and 3.
        size_t at = lane;
        while (at < count)
        {
            // One ribbon: the lane's entries up to a change of group.
            scratch.positions.clear();
            scratch.heads.clear();
            const uint32_t group = entries[at].group;
            // On a change of group the index stays at the first entry of the new group, so the
            // outer loop starts the next ribbon there without losing a particle.
            for (; at < count && entries[at].group == group; at += lanes)
            {
                const size_t i = entries[at].index;
                scratch.positions.push_back(ParticlePosition(p, i));
                scratch.heads.push_back(HeadOf(record, p, i));
            }
            // The attached end has no particle of its own and repeats the head of the youngest
            // one. It also turns a ribbon of one particle into a drawable strip of two points.
            if (attach)
            {
                scratch.positions.push_back(record.attachPoint);
                scratch.heads.push_back(scratch.heads.back());
            }
            WriteStrip(writer, record, scratch.positions.data(), scratch.heads.data(), false, scratch.positions.size(),
                       referenceWidth, 0.0f);
        }
    }
}

// Drops a trail job's particle reference (also of a job that never ran) and frees the set.
struct TrailJobBlock
{
    // One allocation holds this header, then the jobs, then the records, with the start of each
    // array rounded up to 16 bytes; 20 bytes become 32. Jobs, Data and Bytes must agree on this
    // layout.
    DynamicVBOGeometryJobSet set;
    // Data finds the records behind this many jobs, so it must be set before Data is called.
    int count;

    DynamicVBOGeometryJob* Jobs()
    {
        return reinterpret_cast<DynamicVBOGeometryJob*>(reinterpret_cast<uint8_t*>(this) + RoundUp(sizeof(TrailJobBlock)));
    }
    ParticleTrailJobData* Data()
    {
        return reinterpret_cast<ParticleTrailJobData*>(reinterpret_cast<uint8_t*>(Jobs()) +
                                                       RoundUp(sizeof(DynamicVBOGeometryJob) * size_t(count)));
    }
    static size_t RoundUp(size_t bytes) { return (bytes + 15) & ~size_t(15); }
    static size_t Bytes(int count)
    {
        return RoundUp(sizeof(TrailJobBlock)) + RoundUp(sizeof(DynamicVBOGeometryJob) * size_t(count)) +
               sizeof(ParticleTrailJobData) * size_t(count);
    }
};

void ExecuteTrail(void* data, unsigned int index)
{
    DynamicVBOGeometryJobSet& set = *static_cast<DynamicVBOGeometryJobSet*>(data);
    TrailJobBlock& block = *static_cast<TrailJobBlock*>(set.userData);
    ParticleTrailJobData& record = block.Data()[index];
    // Without a place to write, the strips are skipped, but the particle reference below is still
    // dropped.
    if (set.jobs[index].vertexWrite != nullptr && record.particles != nullptr)
        ParticleGeometryJob::GenerateTrails(record, static_cast<uint8_t*>(set.jobs[index].vertexWrite));
    ParticleBuffer::Release(record.particles);
    // ReleaseTrailJobs passes this pointer to Release again, so it must not keep the buffer, or
    // the same reference would be dropped twice.
    record.particles = nullptr;
}

void ReleaseTrailJobs(void* data)
{
    DynamicVBOGeometryJobSet& set = *static_cast<DynamicVBOGeometryJobSet*>(data);
    TrailJobBlock* block = static_cast<TrailJobBlock*>(set.userData);
    for (int i = 0; i < block->count; ++i)
    {
        ParticleTrailJobData& record = block->Data()[i];
        ParticleBuffer::Release(record.particles);
        // The records were built by placement new inside the block, so freeing the block would not
        // run their destructors.
        record.~ParticleTrailJobData();
    }
    // The set lies inside the block, so neither it nor data may be used after this.
    TEVRA_FREE(kMemTempJobAlloc, block);
    ParticleGeometryJob::NoteSetReleased();
}

uint64_t TrailRoundUpTo(uint64_t value, uint64_t multiple)
{
    // Works for a multiple that is not a power of two, as a vertex stride may be: 100 with 36
    // gives 135 / 36 = 3, and 3 * 36 = 108.
    return (value + multiple - 1) / multiple * multiple;
}
} // namespace

namespace ParticleGeometryJob
{
void PrepareTrailJob(ParticleTrailJobData& record, const ParticleSystem* system, const ParticleSystemRenderer* renderer,
                     const ParticleRenderView& view)
{
    record = ParticleTrailJobData();
    if (system == nullptr || renderer == nullptr)
        return;
    const ParticleSystemModules& modules = system->GetModules();
    const TrailModule& trail = modules.trail;
    const ParticleRuntimeState& state = system->GetRuntimeState();
    const bool worldSimulation = system->GetReadOnlyState().moveWithTransform == kParticleSystemSimulationSpaceWorld;
    // The job reads the modules through this pointer when it runs, so they have to stay alive and
    // unchanged until it ends.
    record.modules = &modules;
    record.meshMode = renderer->GetRenderMode() == kParticleRenderMesh;
    // Applies to per-particle trails of a system not simulated in world space; in a world
    // simulation the particles are in world space already and need no separate handling.
    record.worldPoints = trail.worldSpace && trail.mode == 0 && !worldSimulation;
    const Matrix4x4f particleToWorld = worldSimulation ? Matrix4x4f::identity : state.simulationToWorld;
    record.pointsToView = record.worldPoints ? view.worldToCamera : view.worldToCamera * particleToWorld;
    // If the camera matrix cannot be inverted, the result is set to zero rather than left as the
    // failed call had it.
    if (!view.worldToCamera.Invert_Full(record.viewToWorld))
        std::memset(&record.viewToWorld, 0, sizeof(record.viewToWorld));
    record.systemMatrix = state.simulationToWorld;
    record.systemScale = state.emitterScale;
    record.shadowOffset = view.shadowView ? trail.shadowBias : 0.0f;
    record.now = trail.trailClock;
    record.lit = trail.generateLightingData;
    // Ribbons attached to the transform end at the system's own position in the particles' space
    // (the origin of a local-space system).
    record.attachPoint = state.emitterToSimulation.GetPosition();
    // One figure for the whole system, from the second value of the start size ranges, with the
    // same means as ParticleSizeFactor. Ribbons use it for their reference width, as their
    // particles may differ in size.
    record.widthMultiplier = 1.0f;
    if (trail.sizeAffectsWidth)
    {
        const InitialModule& initial = modules.initial;
        const float x = CalculateValueRange(initial.startSize).second;
        if (initial.size3D)
        {
            const float y = CalculateValueRange(initial.startSizeY).second;
            const float z = CalculateValueRange(initial.startSizeZ).second;
            record.widthMultiplier = record.meshMode ? std::cbrt(x * y * z) : std::sqrt(x * y);
        }
        else
        {
            record.widthMultiplier = x;
        }
    }
}

uint64_t CountTrailVertices(const ParticleSystem& system)
{
    const TrailModule& trail = system.GetModules().trail;
    const ParticleBuffer& p = system.GetParticleBuffer();
    const uint64_t c = p.GetParticleCount();
    if (!trail.enabled || c == 0)
        return 0;
    if (trail.mode == 1)
    {
        const uint64_t r = std::min<uint64_t>(uint64_t(std::max<int32_t>(trail.ribbonCount, 1)), c);
        // Two vertices per particle and two more per ribbon: 10 particles in 3 ribbons need 20 + 6
        // = 26, and attached ends add one point per ribbon, making 32.
        uint64_t t = 2 * c + 2 * r;
        if (trail.attachRibbonsToTransform)
            t += 2 * r;
        if (trail.splitSubEmitterRibbons)
        {
            // Splitting may leave every particle in a ribbon of its own, at 4 vertices each.
            // Doubling 2c + 2r covers that 4c; what stays unused is zeroed later.
            t *= 2;
            // Every particle may start a ribbon of its own, each with its attached end: 2 vertices
            // per particle, 2 per ribbon and 2 per end.
            if (trail.attachRibbonsToTransform)
                t = std::max(t, 6 * c);
        }
        return t;
    }
    if (!p.hasTrails)
        return 0;
    const ParticleTrails& trails = p.trails;
    const uint64_t slots = std::min<uint64_t>(c, trails.GetCapacity());
    uint64_t t = 0;
    for (uint64_t i = 0; i < slots; ++i)
    {
        const uint64_t points = std::min(trails.count[i], trails.GetRingSize());
        // The recorded points plus the particle itself: 5 points make a strip of 6, so 2 * 6 + 2 =
        // 14 = 2 * 5 + 4.
        if (points > 0)
            t += 2 * points + 4;
    }
    return t;
}

void GenerateTrails(const ParticleTrailJobData& record, uint8_t* vertices)
{
    TrailWriter writer{vertices, TrailStride(record.lit), record.vertexCount};
    if (record.particles != nullptr && record.modules != nullptr)
    {
        TrailPoints scratch;
        if (record.modules->trail.mode == 1)
            GenerateRibbons(writer, record, scratch);
        else
            GenerateParticleTrails(writer, record, scratch);
    }
    // The draw covers the full reserved count, so vertices that no strip filled must be
    // overwritten, also when there was nothing to generate.
    writer.Zero(writer.left);
}
} // namespace ParticleGeometryJob

struct ParticleTrailBatch::Entry
{
    ParticleSystemRenderer* renderer;
    ParticleSystem* system;
    // Its particle pointer is filled in by Schedule, on the copy that the job gets.
    ParticleTrailJobData record;
};

ParticleTrailBatch::ParticleTrailBatch() : m_Entries(kMemTempAlloc) {}

ParticleTrailBatch::~ParticleTrailBatch()
{
    // Records never handed to the device hold no reference yet.
    m_Entries.clear();
}

void ParticleTrailBatch::Add(ParticleSystemRenderer& renderer, ParticleSystem& system, const ParticleRenderView& view)
{
    const uint64_t vertices = ParticleGeometryJob::CountTrailVertices(system);
    // The count is kept in 32 bits, so a larger one is not added to the batch.
    if (vertices == 0 || vertices > UINT32_MAX)
        return;
    Entry entry{&renderer, &system, ParticleTrailJobData()};
    ParticleGeometryJob::PrepareTrailJob(entry.record, &system, &renderer, view);
    entry.record.vertexCount = uint32_t(vertices);
    const uint32_t stride = TrailStride(entry.record.lit);
    // Nodes with lit and unlit vertices differ in stride, so each start is rounded up to a
    // multiple of its own stride and can be expressed as a vertex index.
    const uint64_t offset = TrailRoundUpTo(m_Bytes, stride);
    m_Bytes = offset + vertices * stride;
    ParticleRendererRenderData& render = renderer.GetRenderData();
    render.trailVertexCount = uint32_t(vertices);
    render.trailVertexOffset = uint32_t(std::min<uint64_t>(offset, UINT32_MAX));
    render.trailLit = entry.record.lit;
    m_Entries.push_back(entry);
}

void ParticleTrailBatch::Schedule(void (*recordFence)(const JobFence& fence))
{
    if (m_Entries.empty())
        return;
    // A vertex count of 0 makes GetParticleTrailRange return false, so nodes whose strips will not
    // be written are not drawn.
    auto dropAll = [this] {
        for (Entry& entry : m_Entries)
        {
            ParticleRendererRenderData& render = entry.renderer->GetRenderData();
            render.trailVertexCount = 0;
            render.trailVertexOffset = 0;
        }
        m_Entries.clear();
    };
    if (!IsGfxDevice())
    {
        dropAll();
        return;
    }
    // The slot first, as for the particles' own set: its wait lets the buffer pool take back the
    // buffers of finished frames.
    const uint32_t slot = GetGeometryJobTasks().ReserveJobSlot();
    const DynamicVBOBufferDesc desc = AcquireParticleGeometryRange(GetGfxDevice(), kDynamicVBOVertices, m_Bytes);
    if (desc.buffer == nullptr)
    {
        dropAll();
        return;
    }
    const int count = int(m_Entries.size());
    // The 16-byte alignment is what makes the rounded offsets inside the block aligned too. Only
    // the header is constructed here; the records follow in the loop.
    TrailJobBlock* block = new (TEVRA_MALLOC_ALIGNED(kMemTempJobAlloc, TrailJobBlock::Bytes(count), 16)) TrailJobBlock();
    block->count = count;
    block->set = DynamicVBOGeometryJobSet{block->Jobs(), block};
    for (int i = 0; i < count; ++i)
    {
        Entry& entry = m_Entries[size_t(i)];
        ParticleTrailJobData* record = new (&block->Data()[i]) ParticleTrailJobData(entry.record);
        ParticleBuffer& particles = entry.system->GetParticleBuffer();
        // Taken before the jobs are handed over, so the buffer has a reference for as long as a
        // worker may read it.
        particles.Retain();
        record->particles = &particles;
        // Job i and record i describe the same entry; ExecuteTrail uses one index for both.
        block->Jobs()[i] =
            DynamicVBOGeometryJob{nullptr, nullptr, record->vertexCount, 0, TrailStride(record->lit), 2};
        ParticleRendererRenderData& render = entry.renderer->GetRenderData();
        // FinishParticleTrailJob waits on this slot. The whole batch shares it and the range,
        // which lets nodes of the same format be drawn in one call.
        render.trailJobSlot = slot;
        render.trailRange = desc;
    }
    m_Entries.clear();
    // Paired with NoteSetReleased in ReleaseTrailJobs, and placed before the hand-over so that the
    // release cannot be noted first.
    ParticleGeometryJob::NoteSetHanded();
    GetGfxDevice().ScheduleDynamicVBOGeometryJobs(slot, &ExecuteTrail, &ReleaseTrailJobs, recordFence, &block->set,
                                                  count, &desc, nullptr);
}
