#pragma once
// Reading the layout of one stage's prepared values (GpuProgramParameters::PrepareValues): how
// many bytes they take and where their texture list lies. The device hands the value sections
// to its program and binds the textures itself.
//
//   PreparedLayoutGLES layout;
//   if (MeasurePreparedValuesGLES(*params, values, layout))
//       program->ApplyValues(stamp, values, layout.size, true, buffers);
#include <cstddef>
#include <cstdint>

class GpuProgramParameters;
struct GfxTextureParam;

struct PreparedLayoutGLES
{
    size_t size = 0;
    // The texture bindings (16 bytes each, the layout of GfxTextureParam).
    size_t texturesAt = 0;
    uint32_t textureCount = 0;
};

// False (logged) when an entry names a value the parameters do not have or holds more elements
// than it declares, or a list is longer than the parameters allow: such values are not applied.
bool MeasurePreparedValuesGLES(const GpuProgramParameters& params, const uint8_t* prepared, PreparedLayoutGLES& out);
