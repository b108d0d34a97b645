#pragma once
// The script-facing layer of asynchronous GPU read-back: requests made by scripts and command
// buffers are kept in lists, polled once per frame ("EarlyUpdate/UpdateAsyncReadbackManager"),
// and when one finishes its script callback runs with the request; the finished request's data
// stays readable until the next frame's update, then the node is reused with a raised version, so
// a stale request is recognised. Main thread only.
//
//   AsyncGPUReadbackRequest request = GetAsyncGPUReadbackManager().RequestTexture(texture, 0, 0, 64, 0, 64, 0, 1, fmt);
//   GetAsyncGPUReadbackManager().SetCallback(request, delegate);
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class AsyncGPUReadbackData;
class GfxBuffer;
class Texture;
struct AsyncGPUReadbackNode;

// The script value: the node and its version when the request was made.
struct AsyncGPUReadbackRequest
{
    AsyncGPUReadbackNode* node = nullptr;
    uint32_t version = 0;
};

// A callback of engine code (a command buffer's native readback callback), called like a
// script delegate: with the finished request, or with a failed (empty) one.
typedef void (*AsyncGPUReadbackNativeCallback)(const AsyncGPUReadbackRequest& request);

class AsyncGPUReadbackManager
{
public:
    AsyncGPUReadbackManager();
    ~AsyncGPUReadbackManager();
    AsyncGPUReadbackManager(const AsyncGPUReadbackManager&) = delete;
    AsyncGPUReadbackManager& operator=(const AsyncGPUReadbackManager&) = delete;

    // A null request when validation refuses (logged); otherwise the request, active even when
    // the device refused it (it then finishes at the next update).
    AsyncGPUReadbackRequest RequestBuffer(GfxBuffer* buffer, uint32_t size, uint32_t offset);
    AsyncGPUReadbackRequest RequestTexture(Texture* texture, uint32_t mip, uint32_t x, uint32_t width, uint32_t y,
                                           uint32_t height, uint32_t z, uint32_t depth, uint32_t destinationFormat);
    // The whole mip level in the texture's own format (null texture: refused, logged).
    AsyncGPUReadbackRequest RequestTexture(Texture* texture, uint32_t mip);
    // Keeps the delegate while the request is in progress; a request already finished calls it at
    // once. A null delegate only drops the previous one.
    void SetCallback(const AsyncGPUReadbackRequest& request, ScriptingObjectPtr delegate);
    // The same for a native callback (null drops the previous one).
    void SetNativeCallback(const AsyncGPUReadbackRequest& request, AsyncGPUReadbackNativeCallback callback);
    // Calls the callback at once with a failed request (a request that could not be made).
    static void InvokeFailed(ScriptingObjectPtr delegate);
    static void InvokeFailed(AsyncGPUReadbackNativeCallback callback);
    void Update();
    // Releases every finished and active request (waiting for copies in progress).
    void ReleaseAll();

    // The request's data while its node still holds it (null for a stale request).
    static AsyncGPUReadbackData* GetData(const AsyncGPUReadbackRequest& request);
    static bool IsStale(const AsyncGPUReadbackRequest& request);
    int GetActiveCount() const { return int(m_Active.size()); }
    int GetFinishedCount() const { return int(m_Finished.size()); }

private:
    AsyncGPUReadbackNode* TakeNode();
    void ReleaseNode(AsyncGPUReadbackNode* node);
    static void CallBack(AsyncGPUReadbackNode& node);

    // Oldest first.
    dynamic_array<AsyncGPUReadbackNode*> m_Active;
    dynamic_array<AsyncGPUReadbackNode*> m_Finished;
    dynamic_array<AsyncGPUReadbackNode*> m_Free;
    dynamic_array<AsyncGPUReadbackNode*> m_All;
};

AsyncGPUReadbackManager& GetAsyncGPUReadbackManager();
AsyncGPUReadbackManager* GetAsyncGPUReadbackManagerPtr();
