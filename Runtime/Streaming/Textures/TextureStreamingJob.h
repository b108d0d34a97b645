#pragma once
// The computation behind mip streaming, run once per frame on a job worker: for one slice of the
// renderers it finds the mip level at which each camera sees each linked texture, merges that
// slice with the remembered results of the others, fits the textures into the memory budget by
// priority and distance, and lists the textures whose resident levels should change next.
//
//   TextureStreamingJobInput input;  // filled by the manager
//   ScheduleJob(fence, &TextureStreamingJob, &input);
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Vector3.h"

class TextureStreamingData;
class TextureStreamingResults;

struct StreamingCameraRecord
{
    Vector3f position;
    float fieldOfView; // vertical, degrees
    int32_t pixelHeight;
    float mipBias;
    float scale;
};

struct TextureStreamingJobInput
{
    int32_t sliceIndex = 0;
    dynamic_array<StreamingCameraRecord> cameras;
    uint64_t budget = 0;
    uint64_t nonStreamingMemory = 0;
    int32_t maxLevelReduction = 0;
    int32_t masterTextureLimit = 0;
    bool forceReduce = false;
    // One reference each, held for the run; the job gives the data's back.
    TextureStreamingData* data = nullptr;
    TextureStreamingResults* results = nullptr;
    // Out.
    uint64_t statNonStreaming = 0;
    uint64_t statBudget = 0;
    uint64_t statCurrent = 0;
    uint64_t statTarget = 0;
    uint64_t statDesired = 0;
    uint64_t statFull = 0;
    int32_t loadOrderCount = 0;
};

// The level a link asks for: 0.5 x log2(d2 x texels / (metric x camera factor)) + bias, clamped
// to masterLimit .. maxReduction before it becomes a whole level (levels that are not finite are
// clamped like the others).
int ComputeStreamingMipLevel(float squaredDistance, float texelCount, float metric, float cameraFactor, float mipBias,
                             int maxReduction, int masterLimit);
// (height / 2 / tan(fov / 2))^2, times the scale when it is above 1.
float ComputeStreamingCameraFactor(const StreamingCameraRecord& camera);

// The job function (user data: the TextureStreamingJobInput).
void TextureStreamingJob(void* input);
