/*
 * Holds a line's positions and draw settings and answers for its point count, vertex count and
 * world bounds. The settings live in a counted LineParameters record that a job may hold too, so
 * code here that writes them first replaces the renderer's pointer with the result of Unshare; the
 * constructor need not, having just made the record. Loading fills the fields through Transfer,
 * and AwakeFromLoad then marks the transform dirty. The class callbacks tie the line type to the
 * renderer update manager.
 */
#include "Runtime/Graphics/LineRenderer.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include <algorithm>
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Graphics/LineBuilder/LineBuilder.h"
#include "Runtime/Graphics/LineBuilder/LineParameters.h"
#include "Runtime/Graphics/RendererWorldData.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/ArrayTransfer.h"
#include "Runtime/Serialize/MathTransfer.h"
#include "Runtime/Serialize/RenamedFields.h"
#include "Runtime/Serialize/CurveTransfer.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Transform/Transform.h"

LineRenderer::LineRenderer(MemLabelId label, ObjectCreationMode mode)
    : Super(kRendererLine, label, mode),
      m_Positions(kMemRenderer),
      m_UseWorldSpace(true),
      m_Loop(false),
      m_Parameters(LineParameters::Create(MemLabelId{kMemRendererId}))
{
    // Create alone does not give the default settings; this call does, such as the shadow bias of
    // 0.5.
    m_Parameters->Reset();
    m_Positions.push_back(Vector3f(0.0f, 0.0f, 0.0f));
    m_Positions.push_back(Vector3f(0.0f, 0.0f, 1.0f));
    // A strip rebuilt every frame has no motion of its own and takes no probes.
    SetMotionVectors(0);
    SetReflectionProbeUsage(0);
    SetLightProbeUsage(0);
}

LineRenderer::~LineRenderer()
{
    // Gives up the renderer's reference alone; a job that retained the record can go on reading
    // it.
    LineParameters::Release(m_Parameters);
}

void LineRenderer::Reset()
{
    Super::Reset();
    m_Positions.clear();
    m_Positions.push_back(Vector3f(0.0f, 0.0f, 0.0f));
    m_Positions.push_back(Vector3f(0.0f, 0.0f, 1.0f));
    m_UseWorldSpace = true;
    m_Loop = false;
    // Must come before the reset below, which writes into the record. If a job holds it too, the
    // count is 2 and the renderer moves to a copy; otherwise the same pointer comes back.
    m_Parameters = LineParameters::Unshare(m_Parameters);
    m_Parameters->Reset();
    MarkTransformDirty();
}

void LineRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    MarkTransformDirty();
}

void LineRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    m_Parameters = LineParameters::Unshare(m_Parameters);
    m_Parameters->CheckConsistency();
}

void LineRenderer::SetUseWorldSpace(bool value)
{
    m_UseWorldSpace = value;
    MarkTransformDirty();
}

void LineRenderer::SetLoop(bool value)
{
    m_Loop = value;
    MarkTransformDirty();
}

void LineRenderer::GetVertexCount(int& outPointCount, size_t& outVertexCount) const
{
    const int count = GetPositionCount();
    // A strip needs two points. Returning here also keeps the loop from adding a closing point to
    // 0 or 1 positions.
    if (count <= 1)
    {
        outPointCount = count;
        outVertexCount = 0;
        return;
    }
    // A closed line comes back to its first point, so 3 positions become 4 points.
    outPointCount = m_Loop ? count + 1 : count;
    outVertexCount = GetLineVertexCount(size_t(outPointCount), m_Loop, std::max(m_Parameters->numCornerVertices, 0),
                                        m_Parameters->numCapVertices);
}

void LineRenderer::SetPositionCount(int count)
{
    // A negative count empties the list, and added positions start at the origin.
    m_Positions.resize_initialized(static_cast<size_t>(std::max(count, 0)), Vector3f(0.0f, 0.0f, 0.0f));
    MarkTransformDirty();
}

void LineRenderer::SetPosition(int index, const Vector3f& position)
{
    // Checked while still signed, as -1 cast to size_t would be a huge index.
    if (index < 0 || index >= GetPositionCount())
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "LineRenderer.SetPosition index out of bounds!");
    else
        m_Positions[static_cast<size_t>(index)] = position;
    MarkTransformDirty();
}

AABB LineRenderer::GetWorldBounds() const
{
    if (m_Positions.empty())
        return Super::GetWorldBounds();
    // The box of the points grown by half the width on every axis (the width curve may only
    // narrow the strip below the multiplier's width).
    AABB points = CalculateBoundsOfPoints(m_Positions.data(), m_Positions.size());
    const float halfWidth = m_Parameters->widthMultiplier * 0.5f;
    points.m_Extent += Vector3f(halfWidth, halfWidth, halfWidth);
    // The box was grown in the space of the positions, so for a local line the matrix is applied
    // to the widened box. Without a transform the points are taken as they are.
    const Transform* transform = QueryComponent<Transform>();
    if (m_UseWorldSpace || transform == nullptr)
        return points;
    return TransformRendererBounds(transform->GetLocalToWorldMatrix(), points);
}

template <class TransferFunction>
void LineRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Reading writes into the record, while a save can leave it shared with a job.
    if constexpr (TransferFunction::IsReading())
        m_Parameters = LineParameters::Unshare(m_Parameters);
    transfer.Transfer(m_Positions, "m_Positions");
    transfer.Align();
    transfer.Transfer(*m_Parameters, "m_Parameters");
    transfer.Transfer(m_UseWorldSpace, "m_UseWorldSpace");
    transfer.Transfer(m_Loop, "m_Loop");
    transfer.Align();
}

namespace
{
void InitializeLineRendererClass()
{
    // Data stored under the name m_WorldSpace is read into m_UseWorldSpace.
    RegisterRenamedField("LineRenderer", "m_WorldSpace", "m_UseWorldSpace");
    RegisterDefaultRendererUpdates(kRendererLine);
}

void CleanupLineRendererClass()
{
    // The manager need not exist any more when the class is cleaned up, so its presence is asked
    // first.
    if (HasRendererUpdateManager())
        GetRendererUpdateManager().UnregisterRendererType(kRendererLine);
}
} // namespace

IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(LineRenderer, kClassIDLineRenderer, kTypeNoFlags, &InitializeLineRendererClass,
                                      nullptr, &CleanupLineRendererClass)
IMPLEMENT_OBJECT_SERIALIZE(LineRenderer)

float GetLineWidthMultiplier(const LineRenderer& renderer)
{
    return renderer.GetParameters()->widthMultiplier;
}

void SetLineWidthMultiplier(LineRenderer& renderer, float value)
{
    // A reference to the renderer's own pointer, because Unshare may return a copy and drop the
    // reference on the old record. Assigning to a local pointer would leave the renderer on a
    // record it no longer has a reference to.
    LineParameters*& parameters = renderer.GetParametersPointer();
    parameters = LineParameters::Unshare(parameters);
    parameters->widthMultiplier = value;
}
