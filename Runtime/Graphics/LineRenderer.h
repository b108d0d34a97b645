#pragma once
// A renderer drawing a polyline through its positions, in world space or its transform's space,
// optionally closed. The width and colour settings and the strip geometry come with the render
// loops; the positions and their bounds are kept now.
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Graphics/Renderer.h"

struct LineParameters;
#include "Runtime/Math/Vector3.h"

class LineRenderer : public Renderer
{
    DECLARE_OBJECT_CLASS(LineRenderer, Renderer)

    LineRenderer(MemLabelId label, ObjectCreationMode mode);
    ~LineRenderer() override;

    void Reset() override;
    // The drawing settings, shared with the geometry jobs that read them (copy-on-write).
    LineParameters* GetParameters() const { return m_Parameters; }
    LineParameters*& GetParametersPointer() { return m_Parameters; }
    int GetPositionCount() const { return static_cast<int>(m_Positions.size()); }
    void SetPositionCount(int count);
    const Vector3f& GetPosition(int index) const { return m_Positions[static_cast<size_t>(index)]; }
    // An index below 0 or not below the count is refused with an error, changing nothing.
    void SetPosition(int index, const Vector3f& position);
    bool GetUseWorldSpace() const { return m_UseWorldSpace; }
    AABB GetWorldBounds() const override;

private:
    dynamic_array<Vector3f> m_Positions;
    bool m_UseWorldSpace;
    bool m_Loop;
    LineParameters* m_Parameters;
};

// The animatable "m_Parameters.widthMultiplier": the setter takes a record of its own first, so
// a job still reading the old one keeps the old width.
float GetLineWidthMultiplier(const LineRenderer& renderer);
void SetLineWidthMultiplier(LineRenderer& renderer, float value);
