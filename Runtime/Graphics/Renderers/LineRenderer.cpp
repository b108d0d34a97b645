/*
 * Builds camera-facing strips for polylines and turns them into render nodes. When a view reports
 * visible lines, PrepareGeometryJobs packs each line's settings, points and matrices into an item,
 * and a job builds the strip from it. The geometry state left in the renderer is then read by the
 * node fills, so preparation must come before them for each camera. Positions and parameters are
 * reference-counted records shared with running jobs, which is why the writing paths here unshare
 * them first.
 */
#include "Runtime/Graphics/Renderers/LineRenderer.h"
#include "Runtime/Graphics/Renderers/LineParametersAnimationBinding.h"
#include "Runtime/Camera/RenderNodeQueuePrepareContext.h"
#include "Runtime/Camera/RendererVisibilityListeners.h"
#include "Runtime/Graphics/Renderers/RendererUpdateManager.h"
#include <algorithm>
#include <new>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Graphics/LineBuilder/LineBuilder.h"
#include "Runtime/Graphics/LineBuilder/LineParameters.h"
#include "Runtime/Graphics/Renderers/RendererWorldData.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/ArrayTransfer.h"
#include "Runtime/Serialize/MathTransfer.h"
#include "Runtime/Serialize/RenamedFields.h"
#include "Runtime/Serialize/CurveTransfer.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Line nodes: bits 2 and 3 set (bit 0 says the vertices are lit).
constexpr int32_t kLineNodeFlags = 0xC;
} // namespace

LineRenderer::LineRenderer(MemLabelId label, ObjectCreationMode mode)
    : Super(kRendererLine, label, mode),
      m_Positions(LinePositions::Create(MemLabelId{kMemRendererId})),
      m_UseWorldSpace(true),
      m_Loop(false),
      m_Parameters(LineParameters::Create(MemLabelId{kMemRendererId}))
{
    m_Parameters->Reset();
    // The default line is one segment of length 1 along the Z axis, the same as after Reset.
    m_Positions->points.push_back(Vector3f(0.0f, 0.0f, 0.0f));
    m_Positions->points.push_back(Vector3f(0.0f, 0.0f, 1.0f));
    // A strip rebuilt every frame has no motion of its own and takes no probes.
    SetMotionVectors(0);
    SetReflectionProbeUsage(0);
    SetLightProbeUsage(0);
}

LineRenderer::~LineRenderer()
{
    LineParameters::Release(m_Parameters);
    LinePositions::Release(m_Positions);
}

void LineRenderer::Reset()
{
    Super::Reset();
    // A geometry job may still be reading the record, so the edit goes to an unshared one. Unshare
    // returns the record to use, and the member must be set to it.
    m_Positions = LinePositions::Unshare(m_Positions);
    m_Positions->points.clear();
    m_Positions->points.push_back(Vector3f(0.0f, 0.0f, 0.0f));
    m_Positions->points.push_back(Vector3f(0.0f, 0.0f, 1.0f));
    m_UseWorldSpace = true;
    m_Loop = false;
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
    // The check may correct values in place, so it too needs a record that no job is reading.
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
    // An empty or single-point line reports its own count and 0 vertices, which makes
    // PrepareGeometryJobs skip it.
    if (count <= 1)
    {
        outPointCount = count;
        outVertexCount = 0;
        return;
    }
    // A closed line visits its first point again: 4 positions give 5 points with the loop on and 4
    // with it off.
    outPointCount = m_Loop ? count + 1 : count;
    outVertexCount = GetLineVertexCount(size_t(outPointCount), m_Loop, std::max(m_Parameters->numCornerVertices, 0),
                                        m_Parameters->numCapVertices);
}

void LineRenderer::SetPositionCount(int count)
{
    m_Positions = LinePositions::Unshare(m_Positions);
    // Added positions start at the origin, and a negative count empties the line.
    m_Positions->points.resize_initialized(static_cast<size_t>(std::max(count, 0)), Vector3f(0.0f, 0.0f, 0.0f));
    MarkTransformDirty();
}

void LineRenderer::SetPosition(int index, const Vector3f& position)
{
    m_Positions = LinePositions::Unshare(m_Positions);
    if (index < 0 || index >= GetPositionCount())
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "LineRenderer.SetPosition index out of bounds!");
    else
        m_Positions->points[static_cast<size_t>(index)] = position;
    MarkTransformDirty();
}

AABB LineRenderer::GetWorldBounds() const
{
    const dynamic_array<Vector3f>& positions = m_Positions->points;
    // Without positions there is no box to compute, so the base class supplies the bounds.
    if (positions.empty())
        return Super::GetWorldBounds();
    // The box of the points grown by half the width on every axis (the width curve may only
    // narrow the strip below the multiplier's width).
    AABB points = CalculateBoundsOfPoints(positions.data(), positions.size());
    // A multiplier of 0.5 grows the box by 0.25 in each direction.
    const float halfWidth = m_Parameters->widthMultiplier * 0.5f;
    points.m_Extent += Vector3f(halfWidth, halfWidth, halfWidth);
    const Transform* transform = QueryComponent<Transform>();
    if (m_UseWorldSpace || transform == nullptr)
        return points;
    // Here the positions are in the transform's space, so the grown box is carried into world
    // space as a whole.
    return TransformRendererBounds(transform->GetLocalToWorldMatrix(), points);
}

namespace
{
// What one line's geometry job reads: its own references on the parameters and the positions,
// which the renderer copies before it changes them while the job holds them.
struct LineJobItem
{
    LineParameters* parameters;
    LinePositions* positions;
    Matrix4x4f toBuildSpace;
    Matrix4x4f fromBuildSpace;
    int32_t pointCount;
    float depthOffsetFactor;
    bool loop;
};

// Runs once per item and ends the item's life. The build is skipped for a null destination, but
// the references and the memory are released either way, otherwise a failed buffer request would
// leak them.
void BuildLineStrip(void* data, uint8_t* destination)
{
    LineJobItem* item = static_cast<LineJobItem*>(data);
    if (destination != nullptr)
        LineBuilder::Build(destination, *item->parameters, item->toBuildSpace, item->fromBuildSpace,
                           item->positions->points.data(), nullptr, size_t(item->pointCount), item->loop,
                           item->depthOffsetFactor);
    LineParameters::Release(item->parameters);
    LinePositions::Release(item->positions);
    // The item was made by placement new in raw memory, so it is destroyed by hand and then freed
    // under the label it was allocated with.
    item->~LineJobItem();
    TEVRA_FREE(kMemTempJobAlloc, item);
}

// Upper limit for one strip, 104,857,600 bytes. With 52-byte lit vertices that allows 2,016,492
// vertices; one more and the line is skipped with a warning.
constexpr uint64_t kMaxLineGeometryBytes = 100ull * 1024 * 1024;
} // namespace

void LineRenderer::PrepareGeometryJobs(LineRenderer* const* renderers, int count, const Matrix4x4f& worldToCamera,
                                       bool shadowPass)
{
    Matrix4x4f cameraToWorld;
    // The affine inverse is tried first, and the full inverse is the fallback when it reports
    // failure.
    if (!InvertAffineMatrix(worldToCamera, cameraToWorld))
        worldToCamera.Invert_Full(cameraToWorld);
    dynamic_array<StripGeometryRequest> requests(kMemTempAlloc);
    requests.reserve(size_t(std::max(count, 0)));
    for (int r = 0; r < count; ++r)
    {
        LineRenderer& line = *renderers[r];
        // Reset before any test, so a line skipped below holds 0 vertices and makes no node from
        // the strip of a previously prepared camera.
        line.m_Geometry = GeometryJobNodeData();
        int points = 0;
        size_t vertices = 0;
        line.GetVertexCount(points, vertices);
        if (points < 2 || vertices == 0)
            continue;
        const LineParameters& params = *line.m_Parameters;
        const uint64_t stride = params.generateLightingData ? kLineVertexLitSize : kLineVertexSize;
        // Multiplied in 64 bits, so a huge vertex count can't wrap around and slip under the
        // limit.
        if (uint64_t(vertices) * stride > kMaxLineGeometryBytes)
        {
            DebugStringToFileFormat(__FILE__, __LINE__, kLogModeWarning, line.GetInstanceID(), "Attempting to render too many vertices in a LineRenderer. "
                                    "Reduce position count, or corner vertex count.");
            continue;
        }
        const Transform* transform = line.QueryComponent<Transform>();
        const Matrix4x4f world = transform != nullptr ? transform->GetLocalToWorldMatrix() : Matrix4x4f::identity;
        // By default the strip is built in camera space and faces the camera; the local Z
        // alignment replaces both matrices with its own viewpoint.
        Matrix4x4f toBuild = worldToCamera;
        Matrix4x4f fromBuild = cameraToWorld;
        if (params.alignment == kLineAlignmentLocalZ)
        {
            // A viewpoint behind every point along the transform's Z axis, looking along +Z.
            const AABB bounds = line.GetWorldBounds();
            // The largest half-size of the bounds sets the distance: with a unit Z axis and an
            // extent of 3, the viewpoint lies 4 units behind the transform's position.
            const float e = std::max(bounds.m_Extent.x, std::max(bounds.m_Extent.y, bounds.m_Extent.z));
            const Vector3f x = world.GetAxisX(), y = world.GetAxisY(), z = world.GetAxisZ();
            const Vector3f t = world.GetPosition() - z * (1.0f + e);
            // The columns are X, Y, negated Z and the viewpoint's position. A view looks down its
            // own negative Z, so negating the axis makes it look along the transform's +Z.
            fromBuild = Matrix4x4f(x.x, y.x, -z.x, t.x, x.y, y.y, -z.y, t.y, x.z, y.z, -z.z, t.z, 0, 0, 0, 1);
            // A transform that can't be inverted, such as one scaled to zero on an axis, gives no
            // strip. This comes before the item is allocated, so there is nothing to clean up.
            if (!fromBuild.Invert_Full(toBuild))
                continue;
        }
        // The right-hand matrix applies first: local points go to world space and then to build
        // space. World-space positions skip the first step.
        if (!line.m_UseWorldSpace)
            toBuild = toBuild * world;

        void* memory = TEVRA_MALLOC(kMemTempJobAlloc, sizeof(LineJobItem));
        LineJobItem* item = new (memory) LineJobItem();
        // The job gets its own reference on each record. While it holds them, setters on the main
        // thread unshare and change another copy, so the job sees the values from this moment.
        LineParameters::Retain(line.m_Parameters);
        item->parameters = line.m_Parameters;
        LinePositions::Retain(line.m_Positions);
        item->positions = line.m_Positions;
        item->toBuildSpace = toBuild;
        item->fromBuildSpace = fromBuild;
        item->pointCount = points;
        // The shadow bias shifts depth just for shadow-casting passes; other views use no offset.
        item->depthOffsetFactor = shadowPass ? params.shadowBias : 0.0f;
        item->loop = line.m_Loop;
        // The item now belongs to the request, and BuildLineStrip frees it. The state is passed by
        // address, so scheduling writes the strip's location straight into the renderer.
        requests.push_back(StripGeometryRequest{&line.m_Geometry, vertices, params.generateLightingData, item});
    }
    ScheduleStripGeometryJobs(requests.data(), int(requests.size()), &BuildLineStrip);
}

int32_t LineRenderer::AddAsRenderNode(RenderNodeQueue& queue, const RenderNodePrepareInfo& info)
{
    // Uses the state left by the last PrepareGeometryJobs call, which must have been for the
    // camera this queue serves.
    return AddStripRenderNode(*this, m_Geometry, kLineNodeFlags, queue, info);
}

namespace
{
const GeometryJobNodeData& LineGeometryOf(const BaseRenderer& renderer)
{
    // The downcast is unchecked; it holds because this function is passed along with
    // kRendererLine, whose entries are line renderers.
    return static_cast<const LineRenderer&>(static_cast<const Renderer&>(renderer)).GetGeometryState();
}
} // namespace

void LineRenderer::PrepareOnMainThread(RenderNodePrepareRow& row)
{
    PrepareStripRenderNodes(row, kRendererLine, &LineGeometryOf, kLineNodeFlags, false);
}

void LineRenderer::PrepareInJob(RenderNodePrepareRow& row)
{
    PrepareStripRenderNodes(row, kRendererLine, &LineGeometryOf, kLineNodeFlags, true);
}

template <class TransferFunction>
void LineRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Reading overwrites the records, so they are unshared first. Writing leaves the sharing with
    // jobs as it is.
    if constexpr (TransferFunction::IsReading())
    {
        m_Positions = LinePositions::Unshare(m_Positions);
        m_Parameters = LineParameters::Unshare(m_Parameters);
    }
    transfer.Transfer(m_Positions->points, "m_Positions");
    transfer.Align();
    transfer.Transfer(*m_Parameters, "m_Parameters");
    transfer.Transfer(m_UseWorldSpace, "m_UseWorldSpace");
    transfer.Transfer(m_Loop, "m_Loop");
    transfer.Align();
}

namespace
{
// A view found these line renderers visible: their strips are built for it before its nodes are prepared.
void OnLineRenderersVisible(BaseRenderer* const* renderers, size_t count, const ListenerViewParameters& view)
{
    dynamic_array<LineRenderer*> visible(kMemTempAlloc);
    visible.reserve(count);
    for (size_t i = 0; i < count; ++i)
        visible.push_back(static_cast<LineRenderer*>(static_cast<Renderer*>(renderers[i])));
    // A view that comes from a light counts as a shadow pass, which turns on the shadow bias.
    LineRenderer::PrepareGeometryJobs(visible.data(), int(visible.size()), view.worldToCamera, view.fromLight != 0);
}

void InitializeLineRendererClass()
{
    RegisterLineRendererAnimationBinding();
    // Data saved under the older field name still loads into m_UseWorldSpace.
    RegisterRenamedField("LineRenderer", "m_WorldSpace", "m_UseWorldSpace");
    RegisterRenderNodeTypeCallbacks(kRendererLine, &LineRenderer::PrepareOnMainThread, &LineRenderer::PrepareInJob);
    RegisterDefaultRendererUpdates(kRendererLine);
    GetRendererVisibilityListeners(kRendererLine).Register(&OnLineRenderersVisible);
}

void CleanupLineRendererClass()
{
    UnregisterLineRendererAnimationBinding();
    GetRendererVisibilityListeners(kRendererLine).Unregister(&OnLineRenderersVisible);
    RegisterRenderNodeTypeCallbacks(kRendererLine, nullptr, nullptr);
    // The update manager may already be gone at cleanup, so its existence is checked before it is
    // used.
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
    // A reference to the renderer's own pointer, so the record returned by Unshare replaces the
    // one in the renderer rather than a local copy.
    LineParameters*& parameters = renderer.GetParametersPointer();
    parameters = LineParameters::Unshare(parameters);
    parameters->widthMultiplier = value;
}
