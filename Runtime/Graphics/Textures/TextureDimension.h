#pragma once
// What shape a texture has: the value textures store ("m_TextureDimension") and the devices map to
// their own targets (2 to 7 have GL targets). One enumeration serves the textures and every device,
// so that the two never define the same names apart in one translation unit.
#include <cstdint>

enum TextureDimension : int32_t
{
    kTexDimNone = 0,
    kTexDimAny = 1,
    kTexDim2D = 2,
    kTexDim3D = 3,
    kTexDimCube = 4,
    kTexDim2DArray = 5,
    kTexDimCubeArray = 6,
    // Only the devices know it: a buffer read as a texture, never a stored texture's shape.
    kTexDimBuffer = 7,
};
