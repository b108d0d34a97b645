/*
 * Pools readback nodes and moves them through lists: taken from the free list or allocated, active
 * while the copy runs, finished until the following update, then free again. A request is only a
 * node pointer plus a version, so raising the version on release is what invalidates old requests.
 * Script and native callbacks share one routine that forgets them before running them, whether
 * reached from the update or set on a request that has already ended. A static node controls the
 * single manager's lifetime, and a global callback empties it before a script domain unloads.
 */
#include "Runtime/Graphics/AsyncGPUReadbackManager.h"
#include <algorithm>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/AsyncGPUReadbackData.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

// Nodes are deleted only by the manager's destructor, so while the manager lives even a stale
// request can read inUse and version without touching freed memory.
struct AsyncGPUReadbackNode
{
    AsyncGPUReadbackData data;
    ScriptingGCHandle callback;
    AsyncGPUReadbackNativeCallback nativeCallback = nullptr;
    uint32_t version = 0;
    bool inUse = false;
};

namespace
{
const MemLabelId kReadbackManagerLabel{kMemDefaultId};
AsyncGPUReadbackManager* s_ReadbackManager = nullptr;

// Strong delegate handles must go while the script domain still exists, so requests in progress
// are released too and their callbacks do not run.
void ReleaseAllBeforeDomainUnload()
{
    if (s_ReadbackManager != nullptr)
        s_ReadbackManager->ReleaseAll();
}

void CreateReadbackManager(void*)
{
    s_ReadbackManager = TEVRA_NEW(AsyncGPUReadbackManager, kReadbackManagerLabel)();
    GlobalCallbacks::Get().beforeDomainUnload.Register(&ReleaseAllBeforeDomainUnload);
}

void DestroyReadbackManager(void*)
{
    GlobalCallbacks::Get().beforeDomainUnload.Unregister(&ReleaseAllBeforeDomainUnload);
    TEVRA_DELETE(s_ReadbackManager, kReadbackManagerLabel);
    s_ReadbackManager = nullptr;
}

StaticCallbackNode s_ReadbackManagerNode(&CreateReadbackManager, &DestroyReadbackManager);
} // namespace

AsyncGPUReadbackManager::AsyncGPUReadbackManager()
    : m_Active(kReadbackManagerLabel),
      m_Finished(kReadbackManagerLabel),
      m_Free(kReadbackManagerLabel),
      m_All(kReadbackManagerLabel)
{
}

// Releasing first ends copies that still write into node buffers; m_All then reaches every node,
// because the other three lists only borrow pointers from it.
AsyncGPUReadbackManager::~AsyncGPUReadbackManager()
{
    ReleaseAll();
    for (AsyncGPUReadbackNode* node : m_All)
        TEVRA_DELETE(node, kReadbackManagerLabel);
}

AsyncGPUReadbackNode* AsyncGPUReadbackManager::TakeNode()
{
    AsyncGPUReadbackNode* node = nullptr;
    if (!m_Free.empty())
    {
        node = m_Free.back();
        m_Free.pop_back();
    }
    else
    {
        node = TEVRA_NEW(AsyncGPUReadbackNode, kReadbackManagerLabel)();
        m_All.push_back(node);
    }
    node->inUse = true;
    return node;
}

// Raising the version makes requests stale at once: one made at version 4 no longer matches when
// the node stands at 5. Callbacks that have not run are dropped without being called.
void AsyncGPUReadbackManager::ReleaseNode(AsyncGPUReadbackNode* node)
{
    node->data.Release();
    ++node->version;
    node->callback.ReleaseAndClear();
    node->nativeCallback = nullptr;
    node->inUse = false;
    m_Free.push_back(node);
}

AsyncGPUReadbackRequest AsyncGPUReadbackManager::RequestBuffer(GfxBuffer* buffer, uint32_t size, uint32_t offset)
{
    const uint32_t validated = ValidateBufferReadback(buffer, size, offset);
    if (validated == 0)
        return AsyncGPUReadbackRequest();
    AsyncGPUReadbackNode* node = TakeNode();
    node->data.Prepare(validated, true);
    // The returned status is not needed: a refused request still joins m_Active, where the next
    // Update sees a status other than 1 and finishes it through the normal path.
    node->data.RequestBuffer(buffer, size, offset);
    m_Active.push_back(node);
    return AsyncGPUReadbackRequest{node, node->version};
}

AsyncGPUReadbackRequest AsyncGPUReadbackManager::RequestTexture(Texture* texture, uint32_t mip, uint32_t x,
                                                                uint32_t width, uint32_t y, uint32_t height, uint32_t z,
                                                                uint32_t depth, uint32_t destinationFormat)
{
    const uint64_t validated = ValidateTextureReadback(texture, mip, x, width, y, height, z, depth, destinationFormat);
    if (validated == 0)
        return AsyncGPUReadbackRequest();
    AsyncGPUReadbackNode* node = TakeNode();
    node->data.Prepare(validated, true);
    node->data.RequestTexture(texture, mip, x, width, y, height, z, depth, destinationFormat);
    m_Active.push_back(node);
    return AsyncGPUReadbackRequest{node, node->version};
}

AsyncGPUReadbackRequest AsyncGPUReadbackManager::RequestTexture(Texture* texture, uint32_t mip)
{
    // A null texture cannot be asked for its region, so filler values are passed on and validation
    // does the refusing.
    if (texture == nullptr)
        return RequestTexture(texture, mip, 0, 1, 0, 1, 0, 1, 0);
    const ReadbackRegion region = GetWholeLevelReadbackRegion(*texture, mip);
    return RequestTexture(texture, mip, 0, region.width, 0, region.height, 0, region.depth, region.format);
}

bool AsyncGPUReadbackManager::IsStale(const AsyncGPUReadbackRequest& request)
{
    return request.node == nullptr || !request.node->inUse || request.node->version != request.version;
}

AsyncGPUReadbackData* AsyncGPUReadbackManager::GetData(const AsyncGPUReadbackRequest& request)
{
    return IsStale(request) ? nullptr : &request.node->data;
}

namespace
{
void InvokeReadbackDelegate(ScriptingObjectPtr delegate, AsyncGPUReadbackRequest request)
{
    // An exception the callback raises is the host's to report; the update goes on.
    ScriptingInvocation invocation(delegate, "Invoke");
    invocation.AddStruct(&request);
    ScriptingExceptionPtr exception = SCRIPTING_NULL;
    invocation.CheckAndInvoke(&exception);
}
} // namespace

// Each callback is cleared before it runs, so it is called once: a refused request given a
// delegate before the next Update calls it at once, and that Update then finds nothing left to
// call.
void AsyncGPUReadbackManager::CallBack(AsyncGPUReadbackNode& node)
{
    const AsyncGPUReadbackRequest request{&node, node.version};
    if (AsyncGPUReadbackNativeCallback native = node.nativeCallback)
    {
        node.nativeCallback = nullptr;
        native(request);
    }
    ScriptingObjectPtr delegate = node.callback.Resolve();
    node.callback.ReleaseAndClear();
    if (delegate != SCRIPTING_NULL)
        InvokeReadbackDelegate(delegate, request);
}

void AsyncGPUReadbackManager::SetNativeCallback(const AsyncGPUReadbackRequest& request,
                                                AsyncGPUReadbackNativeCallback callback)
{
    if (IsStale(request))
        return;
    AsyncGPUReadbackNode& node = *request.node;
    node.nativeCallback = callback;
    // Status 1 means the copy is still running; on any other status, success or failure, Update
    // may already have passed this node, so the callback runs here.
    if (callback != nullptr && node.data.GetStatus() != 1)
        CallBack(node);
}

void AsyncGPUReadbackManager::InvokeFailed(ScriptingObjectPtr delegate)
{
    if (delegate != SCRIPTING_NULL)
        InvokeReadbackDelegate(delegate, AsyncGPUReadbackRequest());
}

void AsyncGPUReadbackManager::InvokeFailed(AsyncGPUReadbackNativeCallback callback)
{
    if (callback != nullptr)
        callback(AsyncGPUReadbackRequest());
}

void AsyncGPUReadbackManager::SetCallback(const AsyncGPUReadbackRequest& request, ScriptingObjectPtr delegate)
{
    if (IsStale(request))
        return;
    AsyncGPUReadbackNode& node = *request.node;
    node.callback.ReleaseAndClear();
    if (delegate == SCRIPTING_NULL)
        return;
    node.callback.AcquireStrong(delegate);
    if (node.data.GetStatus() != 1)
        CallBack(node);
}

void AsyncGPUReadbackManager::Update()
{
    if (m_Active.empty() && m_Finished.empty())
        return;
    // Last frame's finished requests give their data back.
    for (AsyncGPUReadbackNode* node : m_Finished)
        ReleaseNode(node);
    m_Finished.clear();
    // Newest to oldest, as the device is polled; the finished keep the order they were made in.
    dynamic_array<AsyncGPUReadbackNode*> done(kMemTempAlloc);
    // Walking backwards makes erasing by index work: the entries that shift down have already been
    // polled. With A, B, C active and A and C ending, done holds C, A, and the reversed copy below
    // gives A, C.
    for (size_t i = m_Active.size(); i-- > 0;)
    {
        AsyncGPUReadbackNode* node = m_Active[i];
        if (node->data.Update(false) != 1)
        {
            done.push_back(node);
            m_Active.erase(m_Active.begin() + i);
        }
    }
    for (size_t i = done.size(); i-- > 0;)
        m_Finished.push_back(done[i]);
    // Runs after both lists are settled. A callback that makes a new request only adds to
    // m_Active, so the list walked here does not change under it.
    for (AsyncGPUReadbackNode* node : m_Finished)
        CallBack(*node);
}

void AsyncGPUReadbackManager::ReleaseAll()
{
    for (AsyncGPUReadbackNode* node : m_Finished)
        ReleaseNode(node);
    m_Finished.clear();
    for (AsyncGPUReadbackNode* node : m_Active)
        ReleaseNode(node);
    m_Active.clear();
}

// Usable only between the static node's create and destroy calls; the pointer version gives null
// outside them.
AsyncGPUReadbackManager& GetAsyncGPUReadbackManager()
{
    return *s_ReadbackManager;
}

AsyncGPUReadbackManager* GetAsyncGPUReadbackManagerPtr()
{
    return s_ReadbackManager;
}
