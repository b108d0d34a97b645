#pragma once
// A renderer drawing a trail behind its moving transform; each point lives m_Time seconds. The
// trail's points and geometry come with the render loops; the stored settings are kept now.
#include "Runtime/Graphics/Renderer.h"

class TrailRenderer : public Renderer
{
    DECLARE_OBJECT_CLASS(TrailRenderer, Renderer)

    TrailRenderer(MemLabelId label, ObjectCreationMode mode);
    ~TrailRenderer() override;

    void Reset() override;
    float GetTime() const { return m_Time; }
    void SetTime(float seconds) { m_Time = seconds; }

private:
    float m_Time;
    float m_MinVertexDistance;
    bool m_Autodestruct;
    bool m_Emitting;
};
