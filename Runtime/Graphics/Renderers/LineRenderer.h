#pragma once
// A renderer drawing a polyline through its positions, in world space or its transform's space,
// optionally closed, with the width, colour, corner, cap, alignment and texture settings of its
// shared LineParameters. The strip is camera-facing, so it is rebuilt for every camera that draws
// it; GetVertexCount says how many vertices that strip has.
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Graphics/Renderers/GeometryJobNodeData.h"
#include "Runtime/Graphics/LineBuilder/SharedPointArray.h"
#include "Runtime/Graphics/Renderers/Renderer.h"
#include "Runtime/Math/Vector3.h"

struct LineParameters;
struct RenderNodePrepareRow;

class LineRenderer : public Renderer
{
    DECLARE_OBJECT_CLASS(LineRenderer, Renderer)

    LineRenderer(MemLabelId label, ObjectCreationMode mode);
    ~LineRenderer() override;

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    // The drawing settings, shared with the geometry jobs that read them (copy-on-write).
    LineParameters* GetParameters() const { return m_Parameters; }
    LineParameters*& GetParametersPointer() { return m_Parameters; }
    int GetPositionCount() const { return static_cast<int>(m_Positions->points.size()); }
    void SetPositionCount(int count);
    const Vector3f& GetPosition(int index) const { return m_Positions->points[static_cast<size_t>(index)]; }
    // The polyline, shared with the geometry jobs that read it (copy-on-write).
    const LinePositions* GetPositions() const { return m_Positions; }
    // An index below 0 or not below the count is refused with an error, changing nothing; the
    // bounds are marked for recomputation either way.
    void SetPosition(int index, const Vector3f& position);
    bool GetUseWorldSpace() const { return m_UseWorldSpace; }
    void SetUseWorldSpace(bool value);
    bool GetLoop() const { return m_Loop; }
    void SetLoop(bool value);
    // Points the strip visits (the first again at the end of a closed line) and the vertices it
    // has; fewer than 2 positions give no vertices.
    void GetVertexCount(int& outPointCount, size_t& outVertexCount) const;
    AABB GetWorldBounds() const override;

    // Schedules the strips of the line renderers one camera sees (worldToCamera, a shadow-casting
    // pass or not); each renderer's geometry state then says where its strip lies. Main thread,
    // before the camera's render nodes are made.
    static void PrepareGeometryJobs(LineRenderer* const* renderers, int count, const Matrix4x4f& worldToCamera,
                                    bool shadowPass);
    const GeometryJobNodeData& GetGeometryState() const { return m_Geometry; }
    // No node when the camera's strip has no vertices.
    int32_t AddAsRenderNode(RenderNodeQueue& queue, const RenderNodePrepareInfo& info) override;
    // The kind's node fills for the run of line renderers at the row's cursor; the job's fill
    // leaves renderers whose materials are not ready to the main thread.
    static void PrepareOnMainThread(RenderNodePrepareRow& row);
    static void PrepareInJob(RenderNodePrepareRow& row);

private:
    LinePositions* m_Positions;
    bool m_UseWorldSpace;
    bool m_Loop;
    LineParameters* m_Parameters;
    GeometryJobNodeData m_Geometry;
};

// The animatable "m_Parameters.widthMultiplier": the setter takes a record of its own first, so
// a job still reading the old one keeps the old width.
float GetLineWidthMultiplier(const LineRenderer& renderer);
void SetLineWidthMultiplier(LineRenderer& renderer, float value);
