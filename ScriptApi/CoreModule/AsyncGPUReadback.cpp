/*
 * Passes texture readback requests from scripts to the engine and reads their state back. A
 * request is a small value holding a node pointer and a version, and its methods give the engine
 * the address of that value, so the engine is asked anew on every call. Request and RequestRegion
 * let the engine fill in a zeroed value and then share WithCallback, which either registers the
 * callback or runs it on the spot. GetData builds on the state getters to refuse a read before it
 * fetches the bytes.
 */
#include "ScriptApi/CoreModule/AsyncGPUReadback.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/Texture.h"

namespace TevraEngine::Rendering
{
namespace
{
// The trailing ampersand marks the request as passed by reference, which is why the function types
// below take an address for it. The macro is dropped again after the last binding.
#define TEVRA_READBACK_REQUEST "TevraEngine.Rendering.AsyncGPUReadbackRequest&"
InternalCall<void (*)(osk::Object*, int32_t, void*)> s_RequestWhole(
    "TevraEngine.Rendering.AsyncGPUReadback::Request_Internal_Texture_1(TevraEngine.Texture,System.Int32," TEVRA_READBACK_REQUEST ")");
// The eight integers are the mip index, the six numbers of the region and the destination format.
// The format is an enumeration in the signature text but travels as a 32-bit integer, so the
// function type and the text must be changed together.
InternalCall<void (*)(osk::Object*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, void*)>
    s_RequestRegion("TevraEngine.Rendering.AsyncGPUReadback::Request_Internal_Texture_2(TevraEngine.Texture,"
                    "System.Int32,System.Int32,System.Int32,System.Int32,System.Int32,System.Int32,System.Int32,"
                    "TevraEngine.Experimental.Rendering.GraphicsFormat," TEVRA_READBACK_REQUEST ")");
InternalCall<void (*)(const void*, osk::Object*)> s_SetCallback(
    "TevraEngine.Rendering.AsyncGPUReadbackRequest::SetCallback_Injected(" TEVRA_READBACK_REQUEST
    ",TevraEngine.Rendering.AsyncGPUReadback/Callback)");
InternalCall<void (*)(const void*)> s_Update(
    "TevraEngine.Rendering.AsyncGPUReadbackRequest::Update_Injected(" TEVRA_READBACK_REQUEST ")");
InternalCall<void (*)(const void*)> s_WaitForCompletion(
    "TevraEngine.Rendering.AsyncGPUReadbackRequest::WaitForCompletion_Injected(" TEVRA_READBACK_REQUEST ")");
// The engine answers with its own boolean type; the getters compare it with 0 to get a C++ bool.
InternalCall<InternalBool (*)(const void*)> s_IsDone(
    "TevraEngine.Rendering.AsyncGPUReadbackRequest::IsDone_Injected(" TEVRA_READBACK_REQUEST ")");
InternalCall<InternalBool (*)(const void*)> s_HasError(
    "TevraEngine.Rendering.AsyncGPUReadbackRequest::HasError_Injected(" TEVRA_READBACK_REQUEST ")");
InternalCall<int32_t (*)(const void*)> s_GetLayerCount(
    "TevraEngine.Rendering.AsyncGPUReadbackRequest::GetLayerCount_Injected(" TEVRA_READBACK_REQUEST ")");
InternalCall<int32_t (*)(const void*)> s_GetLayerDataSize(
    "TevraEngine.Rendering.AsyncGPUReadbackRequest::GetLayerDataSize_Injected(" TEVRA_READBACK_REQUEST ")");
InternalCall<int32_t (*)(const void*)> s_GetWidth(
    "TevraEngine.Rendering.AsyncGPUReadbackRequest::GetWidth_Injected(" TEVRA_READBACK_REQUEST ")");
InternalCall<int32_t (*)(const void*)> s_GetHeight(
    "TevraEngine.Rendering.AsyncGPUReadbackRequest::GetHeight_Injected(" TEVRA_READBACK_REQUEST ")");
InternalCall<int32_t (*)(const void*)> s_GetDepth(
    "TevraEngine.Rendering.AsyncGPUReadbackRequest::GetDepth_Injected(" TEVRA_READBACK_REQUEST ")");
InternalCall<osk::Array* (*)(const void*, int32_t)> s_GetData(
    "TevraEngine.Rendering.AsyncGPUReadbackRequest::GetData_Injected(" TEVRA_READBACK_REQUEST ",System.Int32)");
#undef TEVRA_READBACK_REQUEST

// A refused request (no node) hears of its failure at once; the others when they finish.
AsyncGPUReadbackRequest WithCallback(const AsyncGPUReadbackRequest& request, AsyncGPUReadbackCallback* callback)
{
    // Without a callback the request goes back as it is, refused or not, and the caller has to
    // poll it.
    if (callback == nullptr)
        return request;
    // For a refused request the callback runs before Request returns, so script code can be called
    // back before it holds the returned value. Registering with the engine needs a node, which
    // such a request lacks.
    if (request.m_Ptr == 0)
        AsyncGPUReadbackCallback::Invoke(callback, request);
    else
        s_SetCallback.Resolve()(&request, callback);
    return request;
}
} // namespace

// The engine receives the address of this value and so sees both the pointer and the version.
// Copies of a request carry the same pair and name the same node.
void AsyncGPUReadbackRequest::Update() const
{
    s_Update.Resolve()(this);
}

void AsyncGPUReadbackRequest::WaitForCompletion() const
{
    s_WaitForCompletion.Resolve()(this);
}

bool AsyncGPUReadbackRequest::get_done() const
{
    return s_IsDone.Resolve()(this) != 0;
}

bool AsyncGPUReadbackRequest::get_hasError() const
{
    return s_HasError.Resolve()(this) != 0;
}

int32_t AsyncGPUReadbackRequest::get_layerCount() const
{
    return s_GetLayerCount.Resolve()(this);
}

int32_t AsyncGPUReadbackRequest::get_layerDataSize() const
{
    return s_GetLayerDataSize.Resolve()(this);
}

int32_t AsyncGPUReadbackRequest::get_width() const
{
    return s_GetWidth.Resolve()(this);
}

int32_t AsyncGPUReadbackRequest::get_height() const
{
    return s_GetHeight.Resolve()(this);
}

int32_t AsyncGPUReadbackRequest::get_depth() const
{
    return s_GetDepth.Resolve()(this);
}

// Checks run from the general to the particular: the state first, then the layer, then the result.
// A bad layer on an unfinished request therefore raises InvalidOperationException, not
// ArgumentException.
osk::Array* AsyncGPUReadbackRequest::GetData(int32_t layer) const
{
    // The error state is asked for only once the request is done. A failed request is refused here
    // too, although it counts as done.
    if (!get_done() || get_hasError())
        osk::RaiseInvalidOperationException("Cannot access the data as it is not available");
    // With a layer count of 6, layers 0 to 5 pass, while 6 and -1 raise. A count of 0 refuses
    // every layer.
    if (layer < 0 || layer >= get_layerCount())
        RaiseArgumentException("Layer index is out of range", "layer");
    osk::Array* data = s_GetData.Resolve()(this, layer);
    // The engine can still return no array after the checks above. It is turned into the same
    // exception as an unfinished request, so callers never receive null.
    if (data == nullptr)
        osk::RaiseInvalidOperationException("Cannot access the data as it is not available");
    return data;
}

void AsyncGPUReadbackCallback::Invoke(AsyncGPUReadbackCallback* self, AsyncGPUReadbackRequest request)
{
    // Delegate arguments are passed as an array of addresses. The request is a by-value parameter,
    // so its address stays valid for the whole call and the caller's own value is not the one
    // handed over.
    void* args[] = {&request};
    osk::InvokeDelegate(NullChecked(self), args, nullptr);
}

AsyncGPUReadbackRequest AsyncGPUReadback::Request(Texture* src, int32_t mipIndex, AsyncGPUReadbackCallback* callback)
{
    // The value starts zeroed because WithCallback reads a zero pointer as a refusal; an
    // uninitialized value could pass for a real node if the engine left it untouched.
    AsyncGPUReadbackRequest request{};
    s_RequestWhole.Resolve()(src, mipIndex, &request);
    return WithCallback(request, callback);
}

AsyncGPUReadbackRequest AsyncGPUReadback::RequestRegion(Texture* src, int32_t mipIndex, int32_t x, int32_t width,
                                                        int32_t y, int32_t height, int32_t z, int32_t depth,
                                                        int32_t dstFormat, AsyncGPUReadbackCallback* callback)
{
    AsyncGPUReadbackRequest request{};
    // Offsets and sizes alternate, x with width, y with height, z with depth. All are plain
    // integers, so a swapped pair would compile without complaint.
    s_RequestRegion.Resolve()(src, mipIndex, x, width, y, height, z, depth, dstFormat, &request);
    return WithCallback(request, callback);
}

OSK_DEFINE_CLASS(AsyncGPUReadbackRequest, kCoreModuleImageName, "TevraEngine.Rendering")
{
    using osk::kPrivate;
    d.Sealed();
    // The pointer is given its script type explicitly as IntPtr. m_Padding is not declared to
    // scripts; it only spells out the space that fills the value to 16 bytes.
    OSK_FIELD(m_Ptr, kPrivate, osk::TypeIs(osk::IntPtrClass));
    OSK_FIELD(m_Version, kPrivate);
    OSK_METHOD(Update);
    OSK_METHOD(WaitForCompletion);
    OSK_METHOD(get_done);
    OSK_METHOD(get_hasError);
    OSK_METHOD(get_layerCount);
    OSK_METHOD(get_layerDataSize);
    OSK_METHOD(get_width);
    OSK_METHOD(get_height);
    OSK_METHOD(get_depth);
    OSK_METHOD(GetData, "layer");
}

OSK_DEFINE_NAMED_CLASS(AsyncGPUReadbackCallback, "Callback", kCoreModuleImageName, "TevraEngine.Rendering")
{
    // Nesting makes the script name AsyncGPUReadback/Callback, the name the signature of
    // s_SetCallback uses.
    d.NestedIn<AsyncGPUReadback>().Sealed();
    OSK_METHOD(Invoke, osk::kReceiverFirst, osk::kVirtual, "obj");
}

OSK_DEFINE_CLASS(AsyncGPUReadback, kCoreModuleImageName, "TevraEngine.Rendering")
{
    // Sealed together with abstract is how class metadata expresses a static class.
    d.Sealed().Abstract();
    OSK_METHOD(Request, "src", "mipIndex", "callback");
    // Both requests are overloads named Request for scripts and are told apart by their parameter
    // lists.
    OSK_METHOD_NAMED("Request", RequestRegion, "src", "mipIndex", "x", "width", "y", "height", "z", "depth",
                     "dstFormat", "callback");
}
} // namespace TevraEngine::Rendering
