#pragma once
// TevraEngine.Rendering.AsyncGPUReadback and its request value: scripts ask for a texture's mip
// (whole, or a region in another format) to be copied back from the device; the request finishes
// at the first frame update after the device is done, its callback runs then, and its bytes stay
// readable until the next frame's update. A request kept longer reads as done with an error.
//
//   AsyncGPUReadbackRequest request = AsyncGPUReadback.Request(texture, 0, callback);
//   ... in the callback: if (!request.hasError) Use(request.GetData(0));
#include <cstdint>
#include "Platform/ScriptRuntime/LibraryClasses.h"
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace TevraEngine
{
struct Texture;
namespace Rendering
{
// The engine's request node and its version when the request was made.
struct AsyncGPUReadbackRequest
{
    OSK_STRUCT;
    intptr_t m_Ptr;
    int32_t m_Version;
    int32_t m_Padding;

    // Polls the device (WaitForCompletion waits for it).
    void Update() const;
    void WaitForCompletion() const;
    bool get_done() const;
    bool get_hasError() const;
    int32_t get_layerCount() const;
    int32_t get_layerDataSize() const;
    int32_t get_width() const;
    int32_t get_height() const;
    int32_t get_depth() const;
    // A copy of the layer's bytes; InvalidOperationException while there are none (not done, an
    // error, or the request is from an earlier frame), ArgumentException for a layer outside
    // 0 .. layerCount - 1.
    osk::Array* GetData(int32_t layer) const;
};
static_assert(sizeof(AsyncGPUReadbackRequest) == 16, "the engine's request value");

// AsyncGPUReadback/Callback: one request argument, no result.
struct AsyncGPUReadbackCallback : osk::MulticastDelegate
{
    OSK_CLASS(osk::MulticastDelegate);
    static void Invoke(AsyncGPUReadbackCallback* self, AsyncGPUReadbackRequest request);
};

struct AsyncGPUReadback : osk::Object
{
    OSK_CLASS(osk::Object);
    // The whole mip level in the texture's own format; the callback (or null) runs when it ends
    // (at once for a request refused on the spot).
    static AsyncGPUReadbackRequest Request(Texture* src, int32_t mipIndex, AsyncGPUReadbackCallback* callback);
    // A region of the level, converted to the GraphicsFormat.
    static AsyncGPUReadbackRequest RequestRegion(Texture* src, int32_t mipIndex, int32_t x, int32_t width, int32_t y,
                                                 int32_t height, int32_t z, int32_t depth, int32_t dstFormat,
                                                 AsyncGPUReadbackCallback* callback);
};
} // namespace Rendering
} // namespace TevraEngine
