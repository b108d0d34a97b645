#pragma once
// A pass's programs and their prepared values on the Metal device: the current program and
// parameters per stage, the constant buffers they declare (in the binding state), the values
// converted to each parameter's data type and written into those buffers, and where each stage
// reads the built-in matrices.
//
//   WriteConstantValues(bindings, entry, kMetalValueHalf, 16, floats, 4);
#include <cstdint>
#include "Runtime/GfxDevice/GfxShaderBindings.h"

class BufferBindingsMetal;
class MTLBuffer;
class TexturesMetal;
class GpuProgram;
class GpuProgramParameters;
struct BuiltinMatrixParameter;

// Data types of value parameters as the constant buffers hold them.
enum MetalValueType : int
{
    kMetalValueFloat = 0,
    kMetalValueInt = 1,
    kMetalValueBool = 2,
    kMetalValueHalf = 3,
    kMetalValueShort = 4,
};

constexpr int kMetalBuiltinMatrixRows = 6;
constexpr int kMetalMatrixStages = 5;

// Where the stages read one built-in matrix: a stage mask (bit i: stage i + 1, vertex first),
// each stage's entry in its parameters and the constant-buffer entry holding it.
struct MetalBuiltinMatrixRow
{
    uint8_t stageMask = 0;
    const BuiltinMatrixParameter* entries[kMetalMatrixStages] = {};
    int32_t constantBuffers[kMetalMatrixStages] = {-1, -1, -1, -1, -1};
};

// The programs a pass made current, with their parameters and the built-in matrix rows.
struct MetalProgramState
{
    const GpuProgram* programs[kShaderTypeCount] = {};
    const GpuProgramParameters* parameters[kShaderTypeCount] = {};
    MetalBuiltinMatrixRow matrices[kMetalBuiltinMatrixRows];
};

// Where the texture and buffer parameters of a program are bound: the device's textures, and
// the Metal buffer of a device buffer's handle (marked used in the frame; null when no buffer has
// that handle). Without them only values are written.
struct MetalParameterResources
{
    TexturesMetal* textures = nullptr;
    MTLBuffer* (*findBuffer)(void* owner, uint32_t handle) = nullptr;
    void* owner = nullptr;
};

// Converts count floats to the data type and writes them at offset into the constant-buffer
// entry (nothing for entry -1); false when nothing was written.
bool WriteConstantValues(BufferBindingsMetal& bindings, int entry, int type, uint32_t offset, const float* values,
                         uint32_t count);
// Writes one program's values from its prepared stream into its constant buffers (the global
// section is read past and never written), then binds its textures and buffers for the stage
// (kShaderVertex or kShaderFragment; others bind as compute). A stream whose lists are longer
// than the parameters declare is refused there (logged).
void ApplyGpuProgram(BufferBindingsMetal& bindings, ShaderType stage, const GpuProgramParameters& parameters,
                     const uint8_t* values, const MetalParameterResources* resources = nullptr);
// Makes the vertex and fragment programs current: their constant buffers replace the binding
// state's list, their values are written, and the built-in matrix rows are rebuilt.
void SetGpuProgramsAndParams(BufferBindingsMetal& bindings, MetalProgramState& state,
                             const GpuProgram* const programs[kShaderTypeCount],
                             const GpuProgramParameters* const parameters[kShaderTypeCount],
                             const uint8_t* const values[kShaderTypeCount],
                             const MetalParameterResources* resources = nullptr);
// IEEE half precision, nearest with ties away from zero; a NaN stays a NaN.
uint16_t MetalFloatToHalf(float value);
