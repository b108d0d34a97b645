#pragma once
// A renderer drawing a ribbon behind its moving transform: world positions are recorded with the
// game time in a ring of points; each lives m_Time seconds, the oldest sliding smoothly towards the
// next before it goes. The strip runs from the head (the transform's current position) through the
// points, newest first. Points recorded while not emitting are drawn with zero width.
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Graphics/Renderers/GeometryJobNodeData.h"
#include "Runtime/Graphics/LineBuilder/SharedPointArray.h"
#include "Runtime/Graphics/Renderers/Renderer.h"
#include "Runtime/Math/Vector3.h"

struct LineParameters;
struct RenderNodePrepareRow;
struct RendererUpdateJobData;
struct TransformAccess;

struct TrailPoint
{
    Vector3f position;
    float time;
    uint8_t emitting;
};

// The ring of a trail's recorded points, shared with the geometry jobs that read it
// (copy-on-write); its size is the ring's capacity.
using TrailPoints = SharedPointArray<TrailPoint>;

class TrailRenderer : public Renderer
{
    DECLARE_OBJECT_CLASS(TrailRenderer, Renderer)

    TrailRenderer(MemLabelId label, ObjectCreationMode mode);
    ~TrailRenderer() override;

    void Reset() override;
    // The drawing settings, shared with the geometry jobs that read them (copy-on-write).
    LineParameters* GetParameters() const { return m_Parameters; }
    LineParameters*& GetParametersPointer() { return m_Parameters; }
    float GetTime() const { return m_Time; }
    void SetTime(float seconds) { m_Time = seconds; }
    float GetMinVertexDistance() const { return m_MinVertexDistance; }
    void SetMinVertexDistance(float distance) { m_MinVertexDistance = distance; }
    bool GetEmitting() const { return m_Emitting; }
    void SetEmitting(bool emitting) { m_Emitting = emitting; }
    bool GetAutodestruct() const { return m_Autodestruct; }
    void SetAutodestruct(bool value) { m_Autodestruct = value; }
    void CheckConsistency() override;

    // Records a point with the current emitting state; a full ring grows by one slot.
    void AddPoint(const Vector3f& position, float time);
    // Records a point unless the newest one is within the minimum vertex distance.
    void AddPointIfMoved(const Vector3f& position, float time);
    // Drops the points that have expired at now; the oldest stays until the one after it has
    // expired, so that the tail can slide. True when the trail is empty after it had lived (a
    // trail set to destroy itself goes then).
    bool RemoveExpiredPoints(float now);
    int GetPointCount() const { return m_PointCount; }
    // The recorded points, oldest first (0 is the oldest).
    const TrailPoint& GetPoint(int age) const;
    bool HasLived() const { return m_HasLived; }
    // Strip points (the head and every recorded point) and vertices; no points draw nothing.
    void GetVertexCount(int& outPointCount, size_t& outVertexCount) const;
    // The strip's positions and width scales at now: the head first (scale by the current emitting
    // state), then the points newest to oldest, the oldest slid towards the next as it expires.
    void CollectStripPoints(const Vector3f& head, float now, dynamic_array<Vector3f>& outPositions,
                            dynamic_array<float>& outWidthScales) const;
    // The recorded ring, shared with the geometry jobs that read it (copy-on-write).
    const TrailPoints* GetPoints() const { return m_Points; }

    // Schedules the strips of the trail renderers one camera sees at game time now, after their
    // expired points went; each renderer's geometry state then says where its strip lies. Main
    // thread, before the camera's render nodes are made.
    static void PrepareGeometryJobs(TrailRenderer* const* renderers, int count, const Matrix4x4f& worldToCamera,
                                    bool shadowPass, float now);
    const GeometryJobNodeData& GetGeometryState() const { return m_Geometry; }
    // The minimum and maximum over the recorded points (infinite and empty before any).
    const Vector3f& GetPointBoundsMin() const { return m_PointBoundsMin; }
    const Vector3f& GetPointBoundsMax() const { return m_PointBoundsMax; }
    // The kind's transform update: a moved trail records where it is (and, on an empty ring, where
    // it was), drops what expired and keeps its point bounds; its world bounds cover the points and
    // the head, widened by half the width multiplier.
    static void UpdateTransforms(RendererUpdateJobData* data, void* reserved, const TransformAccess* transforms,
                                 const uint64_t* changedMasks, uint32_t count);
    // The bit of the point-recording transform-change system (0 before registration).
    static uint64_t GetAddPointSystemMask();
    // No node when the camera's strip has no vertices.
    int32_t AddAsRenderNode(RenderNodeQueue& queue, const RenderNodePrepareInfo& info) override;
    // The kind's node fills for the run of trail renderers at the row's cursor; the job's fill
    // leaves renderers whose materials are not ready to the main thread.
    static void PrepareOnMainThread(RenderNodePrepareRow& row);
    static void PrepareInJob(RenderNodePrepareRow& row);

private:
    float m_Time;
    float m_MinVertexDistance;
    bool m_Autodestruct;
    bool m_Emitting;
    LineParameters* m_Parameters;
    TrailPoints* m_Points; // the ring; its size is the capacity, which only grows
    int m_NewestIndex;
    int m_OldestIndex;
    int m_PointCount;
    bool m_HasLived;
    bool m_BoundsDirty;
    Vector3f m_PointBoundsMin;
    Vector3f m_PointBoundsMax;
    GeometryJobNodeData m_Geometry;

    void UpdateOne(const Matrix4x4f& world, uint64_t mask, const RendererUpdateJobData& data);
};

// The animatable "m_Parameters.widthMultiplier": the setter takes a record of its own first, so
// a job still reading the old one keeps the old width.
float GetTrailWidthMultiplier(const TrailRenderer& renderer);
void SetTrailWidthMultiplier(TrailRenderer& renderer, float value);
