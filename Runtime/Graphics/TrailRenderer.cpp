/*
 * Keeps a trail's recent positions in a ring buffer and turns them into a strip of points for the
 * line geometry. AddPoint writes at the newest end, RemoveExpiredPoints advances the oldest end,
 * and GetPoint maps an age (0 is the oldest) to a slot for the other methods. CollectStripPoints
 * and GetVertexCount read the same ring, so expired points have to be removed before either is
 * called for a frame. The drawing settings live in a shared LineParameters record that is unshared
 * before each write made here.
 */
#include "Runtime/Graphics/TrailRenderer.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include <algorithm>
#include "Runtime/Graphics/LineBuilder/LineBuilder.h"
#include "Runtime/Graphics/LineBuilder/LineParameters.h"
#include "Runtime/Misc/PlayerSettingsTransfer.h"
#include "Runtime/Serialize/CurveTransfer.h"
#include "Runtime/Serialize/TransferFunctions.h"

TrailRenderer::TrailRenderer(MemLabelId label, ObjectCreationMode mode)
    : Super(kRendererTrail, label, mode),
      m_Time(5.0f),
      m_MinVertexDistance(0.1f),
      m_Autodestruct(false),
      m_Emitting(true),
      m_Parameters(LineParameters::Create(MemLabelId{kMemRendererId})),
      m_Points(kMemRenderer),
      m_NewestIndex(0),
      m_OldestIndex(0),
      m_PointCount(0),
      m_HasLived(false)
{
    m_Parameters->Reset();
    SetReflectionProbeUsage(0);
    SetLightProbeUsage(0);
}

// Gives up this renderer's hold on the record through Release instead of deleting it, because jobs
// may share it.
TrailRenderer::~TrailRenderer()
{
    LineParameters::Release(m_Parameters);
}

void TrailRenderer::Reset()
{
    Super::Reset();
    m_Time = 5.0f;
    m_MinVertexDistance = 0.1f;
    // Unshare comes before the write: resetting the record in place would change it under any
    // other holder.
    m_Parameters = LineParameters::Unshare(m_Parameters);
    m_Parameters->Reset();
    m_Points.clear();
    // clear() alone would keep the storage. With the capacity back at 0, the next AddPoint takes
    // its growing branch, which is what keeps its modulo from dividing by zero.
    m_Points.shrink_to_fit();
    m_NewestIndex = 0;
    m_OldestIndex = 0;
    m_PointCount = 0;
}

void TrailRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    m_Parameters = LineParameters::Unshare(m_Parameters);
    m_Parameters->CheckConsistency();
}

// Stores one point at the newest end and records whether the trail was emitting at that moment.
// Slots freed by expiry are reused, so the ring grows only when every slot is occupied.
void TrailRenderer::AddPoint(const Vector3f& position, float time)
{
    const int capacity = int(m_Points.size());
    if (m_PointCount == capacity)
    {
        // Full: lay the ring out oldest first and grow it by the new slot at the end.
        dynamic_array<TrailPoint> ordered(kMemTempAlloc);
        ordered.reserve(size_t(capacity) + 1);
        // Reordering is needed because a wrapped ring cannot just be extended at its end. With
        // capacity 3 and the oldest at slot 1, slots 1, 2, 0 become 0, 1, 2 and the new point goes
        // to slot 3.
        for (int i = 0; i < m_PointCount; ++i)
            ordered.push_back(m_Points[size_t((m_OldestIndex + i) % capacity)]);
        ordered.push_back(TrailPoint{Vector3f(0.0f, 0.0f, 0.0f), 0.0f, 0});
        m_Points.assign(ordered.begin(), ordered.end());
        m_OldestIndex = 0;
        m_NewestIndex = m_PointCount;
    }
    else
    {
        m_NewestIndex = (m_NewestIndex + 1) % capacity;
    }
    // In an empty ring the new point is both the oldest and the newest.
    if (m_PointCount == 0)
        m_OldestIndex = m_NewestIndex;
    ++m_PointCount;
    m_Points[size_t(m_NewestIndex)] = TrailPoint{position, time, uint8_t(m_Emitting ? 1 : 0)};
    MarkTransformDirty();
}

// Adds the first point unconditionally, later ones only when they lie farther than
// m_MinVertexDistance from the newest. A skipped call leaves the newest point's time as it was, so
// a trail at rest still expires.
void TrailRenderer::AddPointIfMoved(const Vector3f& position, float time)
{
    if (m_PointCount > 0)
    {
        const Vector3f delta = position - m_Points[size_t(m_NewestIndex)].position;
        // Squared lengths are compared to avoid a square root: a minimum of 0.1 means more than
        // 0.01 here. An equal distance is skipped, so even a minimum of 0 adds no exact duplicate.
        const float squared = delta.x * delta.x + delta.y * delta.y + delta.z * delta.z;
        if (squared <= m_MinVertexDistance * m_MinVertexDistance)
            return;
    }
    AddPoint(position, time);
}

// Needs a ring with at least one slot, and an age below m_PointCount to reach a live point; larger
// ages wrap to other slots.
const TrailPoint& TrailRenderer::GetPoint(int age) const
{
    return m_Points[size_t((m_OldestIndex + age) % int(m_Points.size()))];
}

// Drops points from the oldest end and returns true only when the ring is empty and an earlier
// call had left points in it. A trail that never held any thus does not count as finished.
bool TrailRenderer::RemoveExpiredPoints(float now)
{
    const int capacity = int(m_Points.size());
    for (;;)
    {
        if (m_PointCount >= 2)
        {
            // The oldest point goes only once the second oldest has expired too, because
            // CollectStripPoints needs it to place the tail between them. With m_Time 5, points at
            // 0 and 2 both stay at now = 6, since 2 + 5 >= 6.
            if (GetPoint(1).time + m_Time >= now)
                break;
        }
        else if (m_PointCount == 1)
        {
            if (!(now > GetPoint(0).time + m_Time))
                break;
        }
        else
        {
            return m_HasLived;
        }
        m_OldestIndex = (m_OldestIndex + 1) % capacity;
        --m_PointCount;
        MarkTransformDirty();
    }
    m_HasLived = true;
    return false;
}

// The extra point is the moving head, which CollectStripPoints puts in front of the stored ones;
// both must agree on this count.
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

void TrailRenderer::CollectStripPoints(const Vector3f& head, float now, dynamic_array<Vector3f>& outPositions,
                                       dynamic_array<float>& outWidthScales) const
{
    outPositions.clear();
    outWidthScales.clear();
    if (m_PointCount == 0)
        return;
    outPositions.push_back(head);
    outWidthScales.push_back(m_Emitting ? 1.0f : 0.0f);
    // Walks from newest to oldest, so the strip runs from head to tail and the last entry is the
    // oldest point.
    for (int age = m_PointCount - 1; age >= 0; --age)
    {
        const TrailPoint& point = GetPoint(age);
        outPositions.push_back(point.position);
        outWidthScales.push_back(point.emitting != 0 ? 1.0f : 0.0f);
    }
    const size_t count = outPositions.size();
    // Three entries mean at least two stored points, which GetPoint(1) requires.
    if (count >= 3)
    {
        const TrailPoint& oldest = GetPoint(0);
        const TrailPoint& next = GetPoint(1);
        const float span = std::max(next.time - oldest.time, 1e-9f);
        // Slides the tail along the last segment so that it shrinks smoothly instead of jumping.
        // With m_Time 5, now 6 and points at times 0 and 2, f = (6 - 5 - 0) / 2 = 0.5, the middle
        // of the segment. The lower bound on span prevents a division by zero for equal times.
        const float f = std::clamp((now - m_Time - oldest.time) / span, 0.0f, 1.0f);
        outPositions[count - 1] = oldest.position + (next.position - oldest.position) * f;
    }
}

template <class TransferFunction>
void TrailRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    settings_transfer::SetStoredVersion(transfer, 2);
    // Only reading writes into the record, so only reading needs an own copy.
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
        if (!m_Autodestruct)
            m_HasLived = false;
    }
}

namespace
{
void InitializeTrailRendererClass()
{
    RegisterDefaultRendererUpdates(kRendererTrail);
}

void CleanupTrailRendererClass()
{
    // Unregisters only while a manager exists, so class cleanup also works without one.
    if (HasRendererUpdateManager())
        GetRendererUpdateManager().UnregisterRendererType(kRendererTrail);
}
} // namespace

IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(TrailRenderer, kClassIDTrailRenderer, kTypeNoFlags, &InitializeTrailRendererClass,
                                      nullptr, &CleanupTrailRendererClass)
IMPLEMENT_OBJECT_SERIALIZE(TrailRenderer)

float GetTrailWidthMultiplier(const TrailRenderer& renderer)
{
    return renderer.GetParameters()->widthMultiplier;
}

void SetTrailWidthMultiplier(TrailRenderer& renderer, float value)
{
    LineParameters*& parameters = renderer.GetParametersPointer();
    // parameters is a reference to the renderer's own pointer, so the unshared record replaces the
    // old one in the renderer.
    parameters = LineParameters::Unshare(parameters);
    parameters->widthMultiplier = value;
}
