#pragma once
// Internal-call bodies of TevraEngine.Rendering.AsyncGPUReadback and AsyncGPUReadbackRequest:
// requests go through the engine's read-back manager; a request value ({node, version}, 16
// bytes) is passed by address and read only while its node still holds it (a stale request reads
// as done with an error and no data).
#include <cstdint>
#include "Runtime/Scripting/ScriptingBindingTypes.h"

namespace osk
{
struct Object;
struct Array;
}

// The whole level of the mip in the texture's own format.
void AsyncGPUReadback_Request_Internal_Texture_1(osk::Object* texture, int32_t mipIndex, void* outRequest);
// A region in a GraphicsFormat; negative arguments are refused like out-of-range ones.
void AsyncGPUReadback_Request_Internal_Texture_2(osk::Object* texture, int32_t mipIndex, int32_t x, int32_t width,
                                                 int32_t y, int32_t height, int32_t z, int32_t depth,
                                                 int32_t graphicsFormat, void* outRequest);
// The callback (a delegate with an Invoke taking the request) of a current request; a finished
// one calls it at once. Nothing for a stale request.
void AsyncGPUReadbackRequest_SetCallback_Injected(const void* request, osk::Object* callback);
// Polls the device (or waits for it); nothing for a stale request.
void AsyncGPUReadbackRequest_Update_Injected(const void* request);
void AsyncGPUReadbackRequest_WaitForCompletion_Injected(const void* request);
ScriptingBool AsyncGPUReadbackRequest_IsDone_Injected(const void* request);
ScriptingBool AsyncGPUReadbackRequest_HasError_Injected(const void* request);
int32_t AsyncGPUReadbackRequest_GetLayerCount_Injected(const void* request);
int32_t AsyncGPUReadbackRequest_GetLayerDataSize_Injected(const void* request);
int32_t AsyncGPUReadbackRequest_GetWidth_Injected(const void* request);
int32_t AsyncGPUReadbackRequest_GetHeight_Injected(const void* request);
int32_t AsyncGPUReadbackRequest_GetDepth_Injected(const void* request);
// A copy of the layer's bytes; null when the request has no data (stale, failed or not done) or
// the layer is out of range.
osk::Array* AsyncGPUReadbackRequest_GetData_Injected(const void* request, int32_t layer);
