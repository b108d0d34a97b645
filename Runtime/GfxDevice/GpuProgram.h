#pragma once
// The device's object for one compiled shader stage, what shader loading hands creation and gets
// back, and the questions loading asks first: can the current renderer run a program type at all,
// and which shader capability level does the device reach.
//
//   if (!IsGpuProgramTypeUnusable(type))
//       program = GetGfxDevice().CreateGpuProgram(type, data, output); // null: variant missing
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/GfxShaderBindings.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"

struct GraphicsCaps;

// Program types of the shader data, by family.
enum GpuProgramType : int
{
    kGpuProgramFirstGlsl = 2,
    kGpuProgramLastGlsl = 8,
    kGpuProgramMetalVertex = 23,
    kGpuProgramMetalFragment = 24,
};

class GpuProgram
{
public:
    GpuProgram();
    GpuProgram(const GpuProgram&) = delete;
    GpuProgram& operator=(const GpuProgram&) = delete;
    virtual ~GpuProgram() = default;
    virtual bool IsSupported() const { return !m_NotSupported; }

    // Takes the vertex inputs that the shader data gave the creation.
    void SetVertexInputs(int32_t sourceMask, const int32_t inputs[kShaderChannelCount]);
    int32_t GetVertexInputSourceMask() const { return m_VertexInputSourceMask; }
    int32_t GetVertexInput(int channel) const { return m_VertexInputs[channel]; }
    int32_t GetKind() const { return m_Kind; }

protected:
    // -1 here; each back end sets its own.
    int32_t m_Kind = -1;
    bool m_NotSupported = false;
    bool m_SecondFlag = false;
    int32_t m_State = 1;
    // -1 until set.
    int32_t m_VertexInputSourceMask = -1;
    // Per shader channel, -1 when the program does not read it.
    int32_t m_VertexInputs[kShaderChannelCount];
};

// An empty Metal program: a placeholder stage with no code.
class GpuProgramDummyMetal : public GpuProgram
{
};

// An OpenGL ES stage with no code of its own: the vertex stage's linked program runs it, so it is
// only a supported placeholder that nothing binds.
class GpuProgramDummyGLES : public GpuProgram
{
};

// What creation fills in for the shader code: the new program's parameters (allocated by the back
// end that builds the program) and the vertex inputs the program takes over.
struct CreateGpuProgramOutput
{
    CreateGpuProgramOutput();
    ~CreateGpuProgramOutput();
    CreateGpuProgramOutput(const CreateGpuProgramOutput&) = delete;
    CreateGpuProgramOutput& operator=(const CreateGpuProgramOutput&) = delete;

    // Owned; null until a back end creates it.
    GpuProgramParameters* parameters = nullptr;
    int32_t vertexInputSourceMask = -1;
    int32_t vertexInputs[kShaderChannelCount];
    GpuProgramParameters ownParameters;
    // The shader's name for messages about its creation; null when the caller has none.
    const char* shaderName = nullptr;
};

// The stages that bound programs make active, bit s for ShaderType s: each present program's own
// stage, and the fragment and geometry stages too for a program of kGpuProgramLinkedStages.
uint32_t GetActiveShaderStages(const GpuProgram* const programs[kShaderTypeCount]);

// Whether a renderer cannot run the program type; loading then skips the variant silently.
bool IsGpuProgramTypeUnusable(int renderer, const GraphicsCaps& caps, int programType);
// For the installed device and caps.
bool IsGpuProgramTypeUnusable(int programType);

// The level (20, 25, 30, 35, 40, 45, 46 or 50) that capability bits reach.
int GetShaderCapabilityLevel(uint32_t capabilityBits);
// From the installed caps.
int GetShaderCapabilityLevel();
