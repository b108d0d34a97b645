#pragma once
// The programs of the Metal device's in-pass clear: a Metal pass clears only through the load
// actions it begins with, so a clear while a pass is encoding draws a quad over the targets
// instead. Made on the first such clear, kept until the device goes.
//
//   if (clearShader.Create())
//       ... make its programs current and draw the quad (GfxDeviceMetalBase::ClearInPass) ...
class GpuProgramMetal;
class GpuProgramParameters;

class ClearShaderMetal
{
public:
    ClearShaderMetal() = default;
    ~ClearShaderMetal() { Destroy(); }
    ClearShaderMetal(const ClearShaderMetal&) = delete;
    ClearShaderMetal& operator=(const ClearShaderMetal&) = delete;

    // True when the vertex program exists (made now when it did not); tried again after a failure.
    bool Create();
    void Destroy();

    GpuProgramMetal* GetVertexProgram() const { return m_Vertex; }
    GpuProgramMetal* GetFragmentProgram() const { return m_Fragment; }
    const GpuProgramParameters* GetVertexParameters() const { return m_VertexParameters; }
    const GpuProgramParameters* GetFragmentParameters() const { return m_FragmentParameters; }

private:
    GpuProgramMetal* m_Vertex = nullptr;
    GpuProgramMetal* m_Fragment = nullptr;
    GpuProgramParameters* m_VertexParameters = nullptr;
    GpuProgramParameters* m_FragmentParameters = nullptr;
};
