#pragma once
// The scene's cameras as texture streaming sees them: one record per camera of the render
// manager's lists (on-screen, then off-screen), installed into the streaming manager when the
// camera class starts up. Main thread only.
#include "Runtime/Containers/DynamicArray.h"

struct StreamingCameraRecord;

// Appends position, vertical field of view, pixel height, mip bias 0 and scale 1 per listed
// camera; cameras destroyed since they were listed are skipped.
void AppendRenderManagerStreamingCameras(dynamic_array<StreamingCameraRecord>& cameras);
