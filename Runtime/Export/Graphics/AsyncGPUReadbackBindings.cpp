/*
 * Lets scripts start GPU read-backs and follow them through a small request value. The manager
 * creates the request, and its bytes are copied into script memory; later calls pass the address
 * of that value back, and DataOf turns it into the live data or null. The lookup is repeated on
 * each call because a node may have moved on to another request in between. Result bytes are
 * handed out only once the status is 0.
 */
#include "Runtime/Export/Graphics/AsyncGPUReadbackBindings.h"
#include <cstring>
#include "Runtime/Graphics/AsyncGPUReadbackData.h"
#include "Runtime/Graphics/AsyncGPUReadbackManager.h"
#include "Runtime/Graphics/Textures/Texture.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingObjectArgument.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

// Checked at compile time because Store writes this many bytes to the script's value; a larger
// struct would overrun it.
static_assert(sizeof(AsyncGPUReadbackRequest) == 16, "the script request is a pointer and a version");

namespace
{
// The address is dereferenced without a test; DataOf rules out null before it comes here.
const AsyncGPUReadbackRequest& RequestAt(const void* request)
{
    return *static_cast<const AsyncGPUReadbackRequest*>(request);
}

// The data of a request its node still holds.
AsyncGPUReadbackData* DataOf(const void* request)
{
    return request != nullptr ? AsyncGPUReadbackManager::GetData(RequestAt(request)) : nullptr;
}

void Store(const AsyncGPUReadbackRequest& request, void* out)
{
    std::memcpy(out, &request, sizeof(request));
}

// A null or destroyed texture comes through as null instead of raising, and is left for the
// manager to judge.
Texture* TextureOf(osk::Object* texture)
{
    return ScriptingObjectArgument<Texture>(texture).GetNativeObject();
}

// Negative values become out-of-range ones, which validation refuses.
uint32_t Unsigned(int32_t value)
{
    // For example, -1 and -5 both become 4294967295; which negative value it was no longer
    // matters.
    return value < 0 ? 0xFFFFFFFFu : uint32_t(value);
}
} // namespace

void AsyncGPUReadback_Request_Internal_Texture_1(osk::Object* texture, int32_t mipIndex, void* outRequest)
{
    AsyncGPUReadbackManager* manager = GetAsyncGPUReadbackManagerPtr();
    // Without a manager the script gets a default-constructed request, so outRequest is written on
    // either path.
    Store(manager != nullptr ? manager->RequestTexture(TextureOf(texture), Unsigned(mipIndex))
                             : AsyncGPUReadbackRequest(),
          outRequest);
}

void AsyncGPUReadback_Request_Internal_Texture_2(osk::Object* texture, int32_t mipIndex, int32_t x, int32_t width,
                                                 int32_t y, int32_t height, int32_t z, int32_t depth,
                                                 int32_t graphicsFormat, void* outRequest)
{
    AsyncGPUReadbackManager* manager = GetAsyncGPUReadbackManagerPtr();
    if (manager == nullptr)
    {
        // The early return still has to fill the script's value, which would otherwise keep
        // whatever it held before.
        Store(AsyncGPUReadbackRequest(), outRequest);
        return;
    }
    Store(manager->RequestTexture(TextureOf(texture), Unsigned(mipIndex), Unsigned(x), Unsigned(width), Unsigned(y),
                                  Unsigned(height), Unsigned(z), Unsigned(depth), Unsigned(graphicsFormat)),
          outRequest);
}

void AsyncGPUReadbackRequest_SetCallback_Injected(const void* request, osk::Object* callback)
{
    if (AsyncGPUReadbackManager* manager = GetAsyncGPUReadbackManagerPtr())
        manager->SetCallback(RequestAt(request), callback);
}

void AsyncGPUReadbackRequest_Update_Injected(const void* request)
{
    // The flag tells Update whether to wait: false here for a poll, true in WaitForCompletion.
    if (AsyncGPUReadbackData* data = DataOf(request))
        data->Update(false);
}

void AsyncGPUReadbackRequest_WaitForCompletion_Injected(const void* request)
{
    if (AsyncGPUReadbackData* data = DataOf(request))
        data->Update(true);
}

ScriptingBool AsyncGPUReadbackRequest_IsDone_Injected(const void* request)
{
    const AsyncGPUReadbackData* data = DataOf(request);
    // A request without data counts as done, so a script loop that waits for it comes to an end.
    return data == nullptr || data->GetStatus() != GfxAsyncReadbackData::kStatusInFlight;
}

ScriptingBool AsyncGPUReadbackRequest_HasError_Injected(const void* request)
{
    const AsyncGPUReadbackData* data = DataOf(request);
    // Status 0 is success and in flight is not yet decided, so neither is an error; any other
    // value is. Missing data reports an error too, which tells a stale request apart from a
    // successful one, as both read as done.
    return data == nullptr || (data->GetStatus() != 0 && data->GetStatus() != GfxAsyncReadbackData::kStatusInFlight);
}

int32_t AsyncGPUReadbackRequest_GetLayerCount_Injected(const void* request)
{
    const AsyncGPUReadbackData* data = DataOf(request);
    // The layer count is the depth of the result, the same value that GetDepth returns.
    return data != nullptr ? int32_t(data->GetDesc().depth) : 0;
}

int32_t AsyncGPUReadbackRequest_GetLayerDataSize_Injected(const void* request)
{
    const AsyncGPUReadbackData* data = DataOf(request);
    // A layer of more than 2147483647 bytes doesn't fit the int32_t result and is reported as 0.
    return data != nullptr && data->GetLayerSize() <= 0x7FFFFFFF ? int32_t(data->GetLayerSize()) : 0;
}

int32_t AsyncGPUReadbackRequest_GetWidth_Injected(const void* request)
{
    const AsyncGPUReadbackData* data = DataOf(request);
    return data != nullptr ? int32_t(data->GetDesc().width) : 0;
}

int32_t AsyncGPUReadbackRequest_GetHeight_Injected(const void* request)
{
    const AsyncGPUReadbackData* data = DataOf(request);
    return data != nullptr ? int32_t(data->GetDesc().height) : 0;
}

int32_t AsyncGPUReadbackRequest_GetDepth_Injected(const void* request)
{
    const AsyncGPUReadbackData* data = DataOf(request);
    return data != nullptr ? int32_t(data->GetDesc().depth) : 0;
}

osk::Array* AsyncGPUReadbackRequest_GetData_Injected(const void* request, int32_t layer)
{
    const AsyncGPUReadbackData* data = DataOf(request);
    // With a depth of 6, layers 0 to 5 pass. The negative test comes before the cast to unsigned,
    // so the comparison with depth sees only real indices.
    if (data == nullptr || data->GetStatus() != 0 || data->GetBuffer() == nullptr || layer < 0 ||
        uint32_t(layer) >= data->GetDesc().depth)
        return nullptr;
    const uint64_t layerSize = data->GetLayerSize();
    // The end of the layer must lie within the buffer: for layer 2 of 1024 bytes each, (2 + 1) *
    // 1024 = 3072 must not exceed the total size. The cap on layerSize is tested first and keeps
    // the 64-bit product from wrapping.
    if (layerSize > 0x7FFFFFFF || (uint64_t(layer) + 1) * layerSize > data->GetSize())
        return nullptr;
    ScriptingArrayPtr array =
        Scripting::NewArray(GetCommonScriptingClasses()->byteClass, 1, static_cast<int32_t>(layerSize));
    // An empty layer yields an empty array, which has no element 0 to copy to. Otherwise the copy
    // starts at layer * layerSize, which is byte 2048 for layer 2 of 1024 bytes each.
    if (layerSize > 0)
        std::memcpy(Scripting::GetArrayElementPtr(array, 0, 1),
                    static_cast<const uint8_t*>(data->GetBuffer()) + uint64_t(layer) * layerSize, size_t(layerSize));
    return array.Get();
}
