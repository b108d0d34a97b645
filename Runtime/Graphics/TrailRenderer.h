#pragma once
// A renderer drawing a trail behind its moving transform; each point lives m_Time seconds. The
// trail's points and geometry come with the render loops; the stored settings are kept now.
#include "Runtime/Graphics/Renderer.h"

struct LineParameters;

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

private:
    float m_Time;
    float m_MinVertexDistance;
    bool m_Autodestruct;
    bool m_Emitting;
    LineParameters* m_Parameters;
};

// The animatable "m_Parameters.widthMultiplier": the setter takes a record of its own first, so
// a job still reading the old one keeps the old width.
float GetTrailWidthMultiplier(const TrailRenderer& renderer);
void SetTrailWidthMultiplier(TrailRenderer& renderer, float value);
