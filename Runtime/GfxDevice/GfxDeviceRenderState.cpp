#include "Runtime/GfxDevice/GfxDeviceRenderState.h"
#include <cstring>

void BuiltinShaderValues::Reset()
{
    *this = BuiltinShaderValues();
    // Eight scale vectors start with their first component at 1; the rest of the table is zero
    // until its owners write it.
    for (int i = 0; i < kScaleVectorCount; ++i)
        vectors[i][0] = 1.0f;
    for (Matrix4x4f& matrix : matrices)
        std::memset(matrix.GetPtr(), 0, sizeof(float) * 16);
    for (uint64_t(&entry)[3] : textures)
    {
        entry[0] = 0;
        entry[1] = 1;
        entry[2] = 0xFFFFFFFF00000000ull;
    }
}
