#pragma once
// Rescaling inside the blit library: point and bilinear sampling of integer formats through a
// working format, bilinear sampling of float formats, and the routing of every blit that
// involves a float format.
#include "External/VindraskSDK/BlitOperations/BlitPixelFormats.h"
#include "Runtime/Graphics/Image/ImageReference.h"

// Source position of destination pixel k: start + k x step, 16.16 fixed point.
struct BlitAxisMapping
{
    uint32_t start;
    int32_t step;
};
// Sizes above this are refused by the rescaling operations: the 16.16 arithmetic would overflow.
constexpr int kMaxBlitScaleSize = 32767;
BlitAxisMapping ComputePointMapping(int sourceSize, int destinationSize);
BlitAxisMapping ComputeBilinearMapping(int sourceSize, int destinationSize);

// Mode 0: the converter of the pair; 1: the nearest sampler of the format's pixel size;
// 2: the integer bilinear sampler of the format (null pair when it has none).
BlitFunction GetRowFunction(TextureFormat source, TextureFormat destination, int mode);
// The float, half or shared-exponent bilinear sampler; null for other formats.
BlitRowRoutine GetFloatBilinearSampler(TextureFormat format);

// Both formats integer, mode 1 or 2.
void ScalePixels(const ImageReference& source, const ImageReference& destination, int mode);
// Both views of one float format.
void ScalePixelsBilinearFloat(const ImageReference& source, const ImageReference& destination);
// At least one format is a float format.
void BlitFloatPixels(const ImageReference& source, const ImageReference& destination, int mode);
// Logs and answers false when a rescale between these sizes cannot be done.
bool CheckBlitScaleSizes(const ImageReference& source, const ImageReference& destination);
