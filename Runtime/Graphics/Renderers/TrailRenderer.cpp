/*
 * Records a moving transform's path as a ring of timed points and builds strip geometry from it
 * for the views that see it. Transform changes reach UpdateOne, which adds and expires points and
 * refreshes the bounds. When a view reports trails visible, PrepareGeometryJobs expires points
 * again, snapshots each trail into a job item and schedules the builds; the render node callbacks
 * then read m_Geometry. The ring and the line parameters are reference counted and shared with
 * those jobs, so code that changes them calls Unshare first. The add-point system has to be
 * registered before the renderer type, whose extra mask comes from it.
 */
#include "Runtime/Graphics/Renderers/TrailRenderer.h"
#include "Runtime/Graphics/Renderers/TrailRendererParametersAnimationBinding.h"
#include "Runtime/Camera/RenderNodeQueuePrepareContext.h"
#include "Runtime/Camera/RendererVisibilityListeners.h"
#include "Runtime/Graphics/Renderers/RendererUpdateManager.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include <algorithm>
#include <new>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Graphics/LineBuilder/LineBuilder.h"
#include "Runtime/Graphics/LineBuilder/LineParameters.h"
#include "Runtime/Misc/PlayerSettingsTransfer.h"
#include "Runtime/Serialize/CurveTransfer.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Graphics/Renderers/RendererWorldData.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Transform/TransformWorldSpace.h"
#include <limits>

namespace
{
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Trail nodes: bits 1 and 3 set (bit 0 says the vertices are lit).
constexpr int32_t kTrailNodeFlags = 0xA;
// Index of the transform-change system that triggers point recording; negative while it is not
// registered.
int32_t s_AddPointSystem = -1;

Vector3f LowerOf(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
}

Vector3f UpperOf(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
}

// Recording and strip building both read this clock, so point times and expiry compare on the same
// scale; without a time manager it stays at zero.
float CurrentGameTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? float(time->GetCurTime()) : 0.0f;
}
} // namespace

// The bounds start inverted, with the minimum at plus infinity and the maximum at minus infinity,
// so merging in the first real point replaces both corners.
TrailRenderer::TrailRenderer(MemLabelId label, ObjectCreationMode mode)
    : Super(kRendererTrail, label, mode),
      m_Time(5.0f),
      m_MinVertexDistance(0.1f),
      m_Autodestruct(false),
      m_Emitting(true),
      m_Parameters(LineParameters::Create(MemLabelId{kMemRendererId})),
      m_Points(TrailPoints::Create(MemLabelId{kMemRendererId})),
      m_NewestIndex(0),
      m_OldestIndex(0),
      m_PointCount(0),
      m_HasLived(false),
      m_BoundsDirty(true),
      m_PointBoundsMin(kInfinity, kInfinity, kInfinity),
      m_PointBoundsMax(-kInfinity, -kInfinity, -kInfinity)
{
    m_Parameters->Reset();
    SetReflectionProbeUsage(0);
    SetLightProbeUsage(0);
}

// Drops only this renderer's references. A geometry job that is still running holds its own, so
// the ring and parameters outlive the renderer until that job releases them.
TrailRenderer::~TrailRenderer()
{
    LineParameters::Release(m_Parameters);
    TrailPoints::Release(m_Points);
}

void TrailRenderer::Reset()
{
    Super::Reset();
    m_Time = 5.0f;
    m_MinVertexDistance = 0.1f;
    // Both shared blocks are unshared before they are changed, because a scheduled job may still
    // be reading the old contents.
    m_Parameters = LineParameters::Unshare(m_Parameters);
    m_Parameters->Reset();
    m_Points = TrailPoints::Unshare(m_Points);
    m_Points->points.clear();
    m_Points->points.shrink_to_fit();
    m_NewestIndex = 0;
    m_OldestIndex = 0;
    m_PointCount = 0;
    // Emptying the ring makes the recorded box stale, so the next recording update rebuilds it
    // from scratch.
    m_BoundsDirty = true;
    m_PointBoundsMin = Vector3f(kInfinity, kInfinity, kInfinity);
    m_PointBoundsMax = Vector3f(-kInfinity, -kInfinity, -kInfinity);
}

void TrailRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    // The check may alter values, so it works on a block that no job is reading.
    m_Parameters = LineParameters::Unshare(m_Parameters);
    m_Parameters->CheckConsistency();
}

// Appends a point as the newest entry and grows the ring when no slot is free. An empty ring has
// capacity 0, equal to its count, so it takes the growing branch and the modulo below never
// divides by zero.
void TrailRenderer::AddPoint(const Vector3f& position, float time)
{
    m_Points = TrailPoints::Unshare(m_Points);
    dynamic_array<TrailPoint>& ring = m_Points->points;
    const int capacity = int(ring.size());
    if (m_PointCount == capacity)
    {
        // Full: lay the ring out oldest first and grow it by the new slot at the end.
        dynamic_array<TrailPoint> ordered(kMemTempAlloc);
        ordered.reserve(size_t(capacity) + 1);
        // With capacity 3 and the oldest point in slot 1, slots [c, a, b] are copied out as [a, b,
        // c]; the new slot 3 then becomes the newest and slot 0 the oldest.
        for (int i = 0; i < m_PointCount; ++i)
            ordered.push_back(ring[size_t((m_OldestIndex + i) % capacity)]);
        // A placeholder that makes room; the last line of the method overwrites it with the real
        // point.
        ordered.push_back(TrailPoint{Vector3f(0.0f, 0.0f, 0.0f), 0.0f, 0});
        ring.assign(ordered.begin(), ordered.end());
        m_OldestIndex = 0;
        m_NewestIndex = m_PointCount;
    }
    else
    {
        m_NewestIndex = (m_NewestIndex + 1) % capacity;
    }
    // The first point is both the newest and the oldest, wherever in the ring it lands.
    if (m_PointCount == 0)
        m_OldestIndex = m_NewestIndex;
    ++m_PointCount;
    // The emitting state is stored with each point, so a stretch recorded while emission was off
    // keeps zero width after emission resumes.
    ring[size_t(m_NewestIndex)] = TrailPoint{position, time, uint8_t(m_Emitting ? 1 : 0)};
}

void TrailRenderer::AddPointIfMoved(const Vector3f& position, float time)
{
    if (m_PointCount > 0)
    {
        // Distance is measured from the last recorded point, not from the last frame, so slow
        // movement adds up until it passes the threshold.
        const Vector3f delta = position - m_Points->points[size_t(m_NewestIndex)].position;
        const float squared = delta.x * delta.x + delta.y * delta.y + delta.z * delta.z;
        // Squared lengths avoid a square root: a minimum of 0.1 compares against 0.01. A move of
        // exactly the minimum adds nothing, so with a minimum of 0 a resting trail does not pile
        // up points.
        if (squared <= m_MinVertexDistance * m_MinVertexDistance)
            return;
    }
    AddPoint(position, time);
}

// Counts from the oldest point, so 0 is the oldest and m_PointCount - 1 the newest. With 4 slots
// and the oldest in slot 3, age 2 wraps to slot 1. The ring must have at least one slot, or the
// modulo divides by zero.
const TrailPoint& TrailRenderer::GetPoint(int age) const
{
    return m_Points->points[size_t((m_OldestIndex + age) % int(m_Points->points.size()))];
}

// Drops points from the old end until the rest are still needed. It returns true only when the
// ring is empty and an earlier call had left points alive, so a trail that has not started yet is
// not taken for a finished one.
bool TrailRenderer::RemoveExpiredPoints(float now)
{
    const int capacity = int(m_Points->points.size());
    for (;;)
    {
        if (m_PointCount >= 2)
        {
            // The oldest point stays until the one after it expires, because the segment between
            // them is still partly visible. With lifetime 5 and points at times 0 and 2, the first
            // is kept through time 7 while the strip's end slides towards the second.
            if (GetPoint(1).time + m_Time >= now)
                break;
        }
        else if (m_PointCount == 1)
        {
            // A lone point has no successor to wait for, so its own age decides.
            if (!(now > GetPoint(0).time + m_Time))
                break;
        }
        else
        {
            return m_HasLived;
        }
        m_OldestIndex = (m_OldestIndex + 1) % capacity;
        --m_PointCount;
        // Removing a point can shrink the box, which merging cannot do, so a full rebuild is
        // requested.
        m_BoundsDirty = true;
    }
    m_HasLived = true;
    return false;
}

// Gives the size of the strip that CollectTrailStrip will fill. The extra point is the head at the
// transform's current position, which is not in the ring; an empty ring yields zeros instead of a
// lone head.
void TrailRenderer::GetVertexCount(int& outPointCount, size_t& outVertexCount) const
{
    if (m_PointCount == 0)
    {
        outPointCount = 0;
        outVertexCount = 0;
        return;
    }
    outPointCount = m_PointCount + 1;
    outVertexCount = GetLineVertexCount(size_t(outPointCount), false, std::max(m_Parameters->numCornerVertices, 0),
                                        m_Parameters->numCapVertices);
}

namespace
{
// The strip through a ring of count recorded points from oldest on, at now: the head first
// (scale by the head's emitting state), then the points newest to oldest (scale by theirs), the
// oldest slid towards the next as it expires. count + 1 entries of each array are written.
void CollectTrailStrip(const TrailPoints& ring, int oldest, int count, const Vector3f& head, bool headEmitting,
                       float now, float lifetime, Vector3f* outPositions, float* outWidthScales)
{
    const int capacity = int(ring.points.size());
    auto pointAt = [&](int age) -> const TrailPoint& { return ring.points[size_t((oldest + age) % capacity)]; };
    outPositions[0] = head;
    outWidthScales[0] = headEmitting ? 1.0f : 0.0f;
    // With three recorded points, entry 0 is the head and entries 1, 2 and 3 take ages 2, 1 and 0.
    for (int age = count - 1, entry = 1; age >= 0; --age, ++entry)
    {
        const TrailPoint& point = pointAt(age);
        outPositions[entry] = point.position;
        outWidthScales[entry] = point.emitting != 0 ? 1.0f : 0.0f;
    }
    // Sliding needs two recorded points; with one there is no neighbour to move towards.
    if (count + 1 >= 3)
    {
        const TrailPoint& first = pointAt(0);
        const TrailPoint& next = pointAt(1);
        // The floor prevents a division by zero when two points carry the same time.
        const float span = std::max(next.time - first.time, 1e-9f);
        // With lifetime 5, point times 0 and 2 and now at 6, f is (6 - 5 - 0) / 2 = 0.5, so the
        // tail end sits halfway to the next point. The clamp holds it on the segment.
        const float f = std::clamp((now - lifetime - first.time) / span, 0.0f, 1.0f);
        outPositions[count] = first.position + (next.position - first.position) * f;
    }
}
} // namespace

// Gives callers the same strip the geometry jobs build, computed at once on the calling thread.
// Both arrays come back empty when nothing is recorded.
void TrailRenderer::CollectStripPoints(const Vector3f& head, float now, dynamic_array<Vector3f>& outPositions,
                                       dynamic_array<float>& outWidthScales) const
{
    outPositions.clear();
    outWidthScales.clear();
    if (m_PointCount == 0)
        return;
    // The arrays can stay uninitialised because CollectTrailStrip writes each of the m_PointCount
    // + 1 entries.
    outPositions.resize_uninitialized(size_t(m_PointCount) + 1);
    outWidthScales.resize_uninitialized(size_t(m_PointCount) + 1);
    CollectTrailStrip(*m_Points, m_OldestIndex, m_PointCount, head, m_Emitting, now, m_Time, outPositions.data(),
                      outWidthScales.data());
}

namespace
{
// What one trail's geometry job reads: its own references on the parameters and the ring (which
// the renderer copies before it records into it while the job holds it), where the ring's points
// start, and the head, time and lifetime to build the strip at.
struct TrailJobItem
{
    LineParameters* parameters;
    Matrix4x4f toBuildSpace;
    Matrix4x4f fromBuildSpace;
    // Counts the head as well, so the ring contributes one point fewer.
    int32_t pointCount;
    int32_t oldestIndex;
    TrailPoints* points;
    Vector3f head;
    float now;
    float lifetime;
    float depthOffsetFactor;
    bool emitting;
};

// Typical trails build from arrays on the job's stack.
constexpr int kStackTrailPositions = 166;
constexpr int kStackTrailWidthScales = 499;

// Builds one trail's vertices from its item alone, without touching the renderer. The job owns the
// item and its two references, so the cleanup at the end has to run even when there is no
// destination to write to.
void BuildTrailStrip(void* data, uint8_t* destination)
{
    TrailJobItem* item = static_cast<TrailJobItem*>(data);
    const int count = item->pointCount;
    if (destination != nullptr && count >= 2)
    {
        Vector3f stackPositions[kStackTrailPositions];
        float stackScales[kStackTrailWidthScales];
        Vector3f* positions =
            count <= kStackTrailPositions
                ? stackPositions
                : static_cast<Vector3f*>(TEVRA_MALLOC(kMemTempAlloc, sizeof(Vector3f) * size_t(count)));
        float* scales = count <= kStackTrailWidthScales
                            ? stackScales
                            : static_cast<float*>(TEVRA_MALLOC(kMemTempAlloc, sizeof(float) * size_t(count)));
        // The head is passed separately, hence count - 1 ring points; the call fills exactly count
        // entries.
        CollectTrailStrip(*item->points, item->oldestIndex, count - 1, item->head, item->emitting, item->now,
                          item->lifetime, positions, scales);
        LineBuilder::Build(destination, *item->parameters, item->toBuildSpace, item->fromBuildSpace, positions, scales,
                           size_t(count), false, item->depthOffsetFactor);
        if (positions != stackPositions)
            TEVRA_FREE(kMemTempAlloc, positions);
        if (scales != stackScales)
            TEVRA_FREE(kMemTempAlloc, scales);
    }
    // These releases match the Retain calls in PrepareGeometryJobs; leaving early before them
    // would leak the ring and the parameters.
    LineParameters::Release(item->parameters);
    TrailPoints::Release(item->points);
    item->~TrailJobItem();
    TEVRA_FREE(kMemTempJobAlloc, item);
}
} // namespace

// Expires each trail's points, picks its build space and snapshots what its job needs, then
// schedules all the builds together.
void TrailRenderer::PrepareGeometryJobs(TrailRenderer* const* renderers, int count, const Matrix4x4f& worldToCamera,
                                        bool shadowPass, float now)
{
    Matrix4x4f cameraToWorld;
    // The affine inverse is tried first; the general one takes over for a matrix it cannot handle.
    if (!InvertAffineMatrix(worldToCamera, cameraToWorld))
        worldToCamera.Invert_Full(cameraToWorld);
    dynamic_array<StripGeometryRequest> requests(kMemTempAlloc);
    requests.reserve(size_t(std::max(count, 0)));
    for (int r = 0; r < count; ++r)
    {
        TrailRenderer& trail = *renderers[r];
        // Clearing the state first means a trail skipped below does not keep geometry prepared for
        // another view.
        trail.m_Geometry = GeometryJobNodeData();
        // The render path is where an emptied trail set to destroy itself goes, once.
        if (trail.RemoveExpiredPoints(now) && trail.m_Autodestruct && IsSimulationActive())
        {
            // Clearing the flag makes the next check of the empty ring return false, so another
            // view does not request the destruction again.
            trail.m_HasLived = false;
            if (GameObject* gameObject = trail.GetGameObjectPtr())
                DestroyObjectDelayed(gameObject, -100.0f);
            continue;
        }
        int points = 0;
        size_t vertices = 0;
        trail.GetVertexCount(points, vertices);
        // The count is either 0 or at least 2, since the head is added to any recorded point.
        if (points < 2 || vertices == 0)
            continue;
        const LineParameters& params = *trail.m_Parameters;
        const Transform* transform = trail.QueryComponent<Transform>();
        const Matrix4x4f world = transform != nullptr ? transform->GetLocalToWorldMatrix() : Matrix4x4f::identity;
        Matrix4x4f toBuild = worldToCamera;
        Matrix4x4f fromBuild = cameraToWorld;
        if (params.alignment == kLineAlignmentLocalZ)
        {
            // A viewpoint along the transform's Z axis beyond every recorded point.
            Vector3f low = trail.GetPoint(0).position, high = low;
            for (int age = 1; age < trail.m_PointCount; ++age)
            {
                const Vector3f& p = trail.GetPoint(age).position;
                low = Vector3f(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
                high = Vector3f(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
            }
            const Vector3f half = (high - low) * 0.5f;
            const float e = std::max(half.x, std::max(half.y, half.z));
            const Vector3f x = world.GetAxisX(), y = world.GetAxisY(), z = world.GetAxisZ();
            const Vector3f t = z * (1.0f + e);
            // The arguments run row by row, so the three axes and the offset form the columns.
            // This matrix leads from build space to world, and its inverse leads back.
            fromBuild = Matrix4x4f(x.x, y.x, z.x, t.x, x.y, y.y, z.y, t.y, x.z, y.z, z.z, t.z, 0, 0, 0, 1);
            // A transform flattened to zero on an axis has no inverse, so the trail gets no strip.
            // Skipping here leaks nothing, as no item or reference has been taken yet.
            if (!fromBuild.Invert_Full(toBuild))
                continue;
        }
        void* memory = TEVRA_MALLOC(kMemTempJobAlloc, sizeof(TrailJobItem));
        TrailJobItem* item = new (memory) TrailJobItem();
        // The extra reference makes a later Unshare on the renderer copy the block instead of
        // changing what the job reads.
        LineParameters::Retain(trail.m_Parameters);
        item->parameters = trail.m_Parameters;
        item->toBuildSpace = toBuild;
        item->fromBuildSpace = fromBuild;
        item->pointCount = points;
        item->oldestIndex = trail.m_OldestIndex;
        TrailPoints::Retain(trail.m_Points);
        item->points = trail.m_Points;
        // The head follows the transform itself, so the strip reaches the object even when it has
        // moved less than the minimum distance since the last point.
        item->head = world.GetPosition();
        item->now = now;
        item->lifetime = trail.m_Time;
        // The shadow bias applies only when the strip is built for a light's view.
        item->depthOffsetFactor = shadowPass ? params.shadowBias : 0.0f;
        item->emitting = trail.m_Emitting;
        requests.push_back(StripGeometryRequest{&trail.m_Geometry, vertices, params.generateLightingData, item});
    }
    ScheduleStripGeometryJobs(requests.data(), int(requests.size()), &BuildTrailStrip);
}

// Uses the geometry state left by PrepareGeometryJobs, so that has to run first for the same view.
int32_t TrailRenderer::AddAsRenderNode(RenderNodeQueue& queue, const RenderNodePrepareInfo& info)
{
    return AddStripRenderNode(*this, m_Geometry, kTrailNodeFlags, queue, info);
}

namespace
{
const GeometryJobNodeData& TrailGeometryOf(const BaseRenderer& renderer)
{
    // The casts are unchecked, so this may only be handed to code that walks renderers of the
    // trail kind.
    return static_cast<const TrailRenderer&>(static_cast<const Renderer&>(renderer)).GetGeometryState();
}
} // namespace

// Shares one routine with PrepareInJob; only the last argument differs, telling the routine which
// of the two phases is running.
void TrailRenderer::PrepareOnMainThread(RenderNodePrepareRow& row)
{
    PrepareStripRenderNodes(row, kRendererTrail, &TrailGeometryOf, kTrailNodeFlags, false);
}

void TrailRenderer::PrepareInJob(RenderNodePrepareRow& row)
{
    PrepareStripRenderNodes(row, kRendererTrail, &TrailGeometryOf, kTrailNodeFlags, true);
}

namespace
{
// The first stored form's colours: "m_Color[0]" to "m_Color[4]", white unless stored.
struct StoredTrailColors
{
    static constexpr int kCount = 5;
    StoredColor32 colors[kCount] = {{0xffffffffu}, {0xffffffffu}, {0xffffffffu}, {0xffffffffu}, {0xffffffffu}};
    static const char* GetTypeString() { return "DeprecatedColors"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[kCount] = {"m_Color[0]", "m_Color[1]", "m_Color[2]", "m_Color[3]", "m_Color[4]"};
        for (int i = 0; i < kCount; ++i)
            transfer.Transfer(colors[i], kNames[i]);
    }
};
} // namespace

template <class TransferFunction>
void TrailRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    settings_transfer::SetStoredVersion(transfer, 2);
    // Reading overwrites the parameters in place, so a block shared with a job has to be copied
    // first; writing leaves it alone.
    if constexpr (TransferFunction::IsReading())
        m_Parameters = LineParameters::Unshare(m_Parameters);
    transfer.Transfer(m_Time, "m_Time");
    transfer.Transfer(*m_Parameters, "m_Parameters");
    transfer.Transfer(m_MinVertexDistance, "m_MinVertexDistance");
    transfer.Transfer(m_Autodestruct, "m_Autodestruct");
    transfer.Transfer(m_Emitting, "m_Emitting");
    transfer.Align();
    if constexpr (TransferFunction::IsReading())
    {
        // With self-destruction off, the record of earlier life is dropped, so an already empty
        // trail does not count as finished if the option is switched on later.
        if (!m_Autodestruct)
            m_HasLived = false;
    }
    // Only transfer types that can report a stored version compile this block; the others have no
    // old data to convert.
    if constexpr (requires { transfer.IsVersionSmallerOrEqual(int16_t{1}); })
    {
        if (transfer.IsVersionSmallerOrEqual(1))
        {
            // The first form kept two widths and five colours at quarter steps on the trail itself.
            float startWidth = 1.0f, endWidth = 1.0f;
            StoredTrailColors colors;
            transfer.Transfer(startWidth, "m_StartWidth");
            transfer.Transfer(endWidth, "m_EndWidth");
            transfer.Transfer(colors, "m_Colors");
            m_Parameters->ApplyStoredWidths(startWidth, endWidth);
            GradientColorKey colorKeys[StoredTrailColors::kCount];
            GradientAlphaKey alphaKeys[StoredTrailColors::kCount];
            for (int i = 0; i < StoredTrailColors::kCount; ++i)
            {
                const ColorRGBAf color = colors.colors[i].ToColor();
                // Index 1 of 5 gives 1 / 4 = 0.25, so the keys span 0 to 1 evenly.
                const float time = float(i) / float(StoredTrailColors::kCount - 1);
                colorKeys[i] = GradientColorKey{color, time};
                // The gradient keeps alpha in separate keys, so each colour's alpha is repeated at
                // the same time.
                alphaKeys[i] = GradientAlphaKey{color.a, time};
            }
            m_Parameters->colorGradient.SetColorKeys(colorKeys, StoredTrailColors::kCount);
            m_Parameters->colorGradient.SetAlphaKeys(alphaKeys, StoredTrailColors::kCount);
        }
    }
}

// Index 3 gives mask 8. Before registration the mask is 0, so the test in UpdateOne fails and no
// points are recorded.
uint64_t TrailRenderer::GetAddPointSystemMask()
{
    return s_AddPointSystem >= 0 ? uint64_t(1) << s_AddPointSystem : 0;
}

// Handles one trail for one changed transform; the mask tells which systems saw the change.
// Recording comes first because it reads the previously stored matrix, which the final
// StoreRendererWorldData call replaces, and because the bounds depend on the recorded points.
void TrailRenderer::UpdateOne(const Matrix4x4f& world, uint64_t mask, const RendererUpdateJobData& data)
{
    const Vector3f position = world.GetPosition();
    if ((mask & GetAddPointSystemMask()) != 0)
    {
        const float now = CurrentGameTime();
        // The stored matrix is still the previous one: a trail starting to move draws from there.
        if (m_PointCount == 0 && GetLastTransformFrame() != -1)
            AddPoint(GetTransformInfoNoUpdate().worldMatrix.GetPosition(), now);
        AddPointIfMoved(position, now);
        RemoveExpiredPoints(now);
        if (m_BoundsDirty)
        {
            // Gives the box a valid position when no points are left to scan.
            m_PointBoundsMin = m_PointBoundsMax = position;
            if (m_PointCount > 0)
                m_PointBoundsMin = m_PointBoundsMax = GetPoint(0).position;
            for (int age = 1; age < m_PointCount; ++age)
            {
                m_PointBoundsMin = LowerOf(m_PointBoundsMin, GetPoint(age).position);
                m_PointBoundsMax = UpperOf(m_PointBoundsMax, GetPoint(age).position);
            }
            m_BoundsDirty = false;
        }
        else if (m_PointCount > 0)
        {
            // Without a removal the box is only grown by the newest point, which avoids scanning
            // the whole ring on each move.
            m_PointBoundsMin = LowerOf(m_PointBoundsMin, m_Points->points[size_t(m_NewestIndex)].position);
            m_PointBoundsMax = UpperOf(m_PointBoundsMax, m_Points->points[size_t(m_NewestIndex)].position);
        }
    }
    // A change seen only by the add-point system ends here, leaving the cached matrix and bounds
    // as they are.
    if ((mask & data.ownSystemBit) == 0)
        return;
    Vector3f low = m_PointBoundsMin, high = m_PointBoundsMax;
    const bool noMin = low.x == kInfinity && low.y == kInfinity && low.z == kInfinity;
    const bool noMax = high.x == -kInfinity && high.y == -kInfinity && high.z == -kInfinity;
    if (noMin || noMax)
        low = high = Vector3f(0.0f, 0.0f, 0.0f);
    // The recorded box covers ring points only, so the current position is merged in for the head.
    low = LowerOf(low, position);
    high = UpperOf(high, position);
    const float halfWidth = m_Parameters->widthMultiplier * 0.5f;
    // Padding by half the width covers the strip's thickness: an x range of 0 to 4 with width
    // multiplier 1 gives centre 2 and extent 2.5.
    const Vector3f extent = (high - low) * 0.5f + Vector3f(halfWidth, halfWidth, halfWidth);
    const AABB worldBounds((high + low) * 0.5f, extent);
    Matrix4x4f worldToLocal;
    // Points are recorded in world space, so the local box is derived backwards through the
    // inverse. A matrix without one falls back to identity, which stores the world box as the
    // local box.
    if (!world.Invert_Full(worldToLocal))
        worldToLocal = Matrix4x4f::identity;
    StoreRendererWorldData(*this, world, TransformRendererBounds(worldToLocal, worldBounds), worldBounds, data);
}

// Serves both update paths: on demand, the job data names the renderer; in a batch, the trails are
// looked up through the transform's game object.
void TrailRenderer::UpdateTransforms(RendererUpdateJobData* data, void*, const TransformAccess* transforms,
                                     const uint64_t* changedMasks, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        const TransformHierarchy& hierarchy = *transforms[i].hierarchy;
        const int32_t slot = static_cast<int32_t>(transforms[i].index);
        Matrix4x4f world;
        // The matrix is computed from the hierarchy data directly, since the renderer's cached
        // copy is what this update is about to refresh.
        CalculateLocalToWorldMatrix(hierarchy, slot, world);
        if (data->renderer != nullptr)
        {
            if (data->renderer->GetRendererType() == kRendererTrail)
                static_cast<TrailRenderer*>(data->renderer)->UpdateOne(world, changedMasks[i], *data);
            continue;
        }
        const Transform* transform = hierarchy.transforms[slot];
        const GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
        if (gameObject == nullptr)
            continue;
        // A component of another class casts to null and is passed over, as is a trail that is not
        // in the scene.
        for (int c = 0; c < gameObject->GetComponentCount(); ++c)
        {
            TrailRenderer* trail = DynamicObjectCast<TrailRenderer>(gameObject->GetComponentPairAtIndex(c).component);
            if (trail != nullptr && trail->IsInScene())
                trail->UpdateOne(world, changedMasks[i], *data);
        }
    }
}

namespace
{
// A view found these trail renderers visible: their strips are built for it before its nodes are prepared.
void OnTrailRenderersVisible(BaseRenderer* const* renderers, size_t count, const ListenerViewParameters& view)
{
    dynamic_array<TrailRenderer*> visible(kMemTempAlloc);
    visible.reserve(count);
    for (size_t i = 0; i < count; ++i)
        visible.push_back(static_cast<TrailRenderer*>(static_cast<Renderer*>(renderers[i])));
    // A view from a light counts as a shadow pass, which turns on the shadow bias.
    TrailRenderer::PrepareGeometryJobs(visible.data(), int(visible.size()), view.worldToCamera, view.fromLight != 0,
                                       CurrentGameTime());
}

void InitializeTrailRendererClass()
{
    RegisterTrailRendererAnimationBinding();
    // This has to precede RegisterRendererType, which receives the system's mask by value;
    // registered later, its bit would be missing from the kind's extra mask.
    if (HasTransformChangeDispatch() && s_AddPointSystem < 0)
        s_AddPointSystem = GetTransformChangeDispatch().RegisterSystem(
            "gTrailRendererAddPointSystem", kTransformChangePosition | kTransformChangeRotation | kTransformChangeScale);
    if (HasRendererUpdateManager())
        GetRendererUpdateManager().RegisterRendererType(
            kRendererTrail, TrailRenderer::GetAddPointSystemMask(), &TrailRenderer::UpdateTransforms,
            &CreateRendererJobDataDefault, &CreateRendererJobDataForRendererDefault, &FinishRendererJobDataDefault);
    RegisterRenderNodeTypeCallbacks(kRendererTrail, &TrailRenderer::PrepareOnMainThread, &TrailRenderer::PrepareInJob);
    // Visibility is what starts strip building, so without this listener PrepareGeometryJobs would
    // not be called from here.
    GetRendererVisibilityListeners(kRendererTrail).Register(&OnTrailRenderersVisible);
}

void CleanupTrailRendererClass()
{
    UnregisterTrailRendererAnimationBinding();
    GetRendererVisibilityListeners(kRendererTrail).Unregister(&OnTrailRenderersVisible);
    RegisterRenderNodeTypeCallbacks(kRendererTrail, nullptr, nullptr);
    // The renderer type goes before the add-point system, whose bit is part of the type's mask.
    if (HasRendererUpdateManager())
        GetRendererUpdateManager().UnregisterRendererType(kRendererTrail);
    if (HasTransformChangeDispatch())
        GetTransformChangeDispatch().UnregisterSystem(s_AddPointSystem);
}
} // namespace

// Hooks the two functions above into the class's setup and teardown.
IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(TrailRenderer, kClassIDTrailRenderer, kTypeNoFlags, &InitializeTrailRendererClass,
                                      nullptr, &CleanupTrailRendererClass)
IMPLEMENT_OBJECT_SERIALIZE(TrailRenderer)

float GetTrailWidthMultiplier(const TrailRenderer& renderer)
{
    return renderer.GetParameters()->widthMultiplier;
}

void SetTrailWidthMultiplier(TrailRenderer& renderer, float value)
{
    // Held by reference so that the block returned by Unshare replaces the renderer's own pointer;
    // a job holding the old block finishes with the old width.
    LineParameters*& parameters = renderer.GetParametersPointer();
    parameters = LineParameters::Unshare(parameters);
    parameters->widthMultiplier = value;
}
