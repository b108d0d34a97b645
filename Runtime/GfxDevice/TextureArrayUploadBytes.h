#pragma once
// The bytes an array texture upload carries. The size argument of an array upload is one
// element's: one slice of a 2D array, one face of a cube array; the data holds every element.
// Negative sizes or counts carry nothing.
#include <cstdint>

inline uint64_t Texture2DArrayUploadBytes(int sliceBytes, int sliceCount)
{
    return sliceBytes > 0 && sliceCount > 0 ? uint64_t(sliceBytes) * uint64_t(sliceCount) : 0;
}

inline uint64_t TextureCubeArrayUploadBytes(int faceBytes, int cubeCount)
{
    return faceBytes > 0 && cubeCount > 0 ? uint64_t(faceBytes) * uint64_t(cubeCount) * 6u : 0;
}
