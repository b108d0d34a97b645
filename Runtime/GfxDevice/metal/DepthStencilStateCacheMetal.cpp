/*
 * Creates Metal depth-stencil states and hands out cached ones. GetDepthStencilState looks a key
 * up and, on a miss, calls CreateDepthStencilState, which converts the key with
 * GetMetalDepthStencilSettings and fills a descriptor from the result. The cache's references and
 * the caller's are separate: what is returned is autoreleased, while the table keeps its own.
 */
#include "Runtime/GfxDevice/metal/DepthStencilStateCacheMetal.h"
#include "Platform/Foundation/NSAutoreleasePool.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Metal/MTLDevice.h"
#include "Platform/Metal/MTLFrameworkBundle.h"
#include "Platform/Metal/MTLStateDescriptors.h"
#include "Platform/Metal/MTLStates.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// A new instance (one reference) of a Metal class found by name; null when the system lacks it.
template <class T>
T* AllocMetalClass(const char* name)
{
    // Looking the class up at run time lets its absence be reported as null.
    const MTLClass* metalClass = MTLFrameworkBundle::Load()->classNamed(name);
    if (metalClass == nullptr)
        return nullptr;
    return static_cast<T*>(metalClass->alloc());
}

// Null for a face without a stencil test; otherwise a new stencil descriptor (one reference).
MTLStencilDescriptor* NewStencilDescriptor(bool used, const MetalStencilFaceSettings& face)
{
    if (!used)
        return nullptr;
    MTLStencilDescriptor* stencil = AllocMetalClass<MTLStencilDescriptor>("MTLStencilDescriptor");
    if (stencil == nullptr)
        return nullptr;
    stencil->stencilCompareFunction = face.compare;
    stencil->stencilFailureOperation = face.stencilFailure;
    stencil->depthFailureOperation = face.depthFailure;
    stencil->depthStencilPassOperation = face.depthStencilPass;
    stencil->readMask = face.readMask;
    stencil->writeMask = face.writeMask;
    return stencil;
}
} // namespace

MTLDepthStencilState* CreateDepthStencilState(MTLDevice* device, const DepthStencilKeyMetal& key)
{
    FAIL_IF_V(device == nullptr, nullptr, "CreateDepthStencilState: no Metal device");
    MTLDepthStencilDescriptor* descriptor = AllocMetalClass<MTLDepthStencilDescriptor>("MTLDepthStencilDescriptor");
    FAIL_IF_V(descriptor == nullptr, nullptr, "CreateDepthStencilState: the system has no MTLDepthStencilDescriptor");

    const MetalDepthStencilSettings settings = GetMetalDepthStencilSettings(key);
    // A face that is not used yields null and is then never set on the descriptor.
    MTLStencilDescriptor* front = NewStencilDescriptor(settings.hasFrontStencil, settings.front);
    MTLStencilDescriptor* back = NewStencilDescriptor(settings.hasBackStencil, settings.back);
    if (front != nullptr)
        descriptor->setFrontFaceStencil(front);
    if (back != nullptr)
        descriptor->setBackFaceStencil(back);
    // The descriptor's setters hold their own references, so those from NewStencilDescriptor end
    // here.
    MTLRelease(front);
    MTLRelease(back);

    descriptor->depthCompareFunction = settings.depthCompare;
    descriptor->depthWriteEnabled = settings.depthWriteEnabled;
    descriptor->setLabel(NSString::stringWithFormat("DepthState")->UTF8String());

    MTLDepthStencilState* state = device->newDepthStencilStateWithDescriptor(descriptor);
    descriptor->release();
    // A new state arrives with one reference owned by this function. Autoreleasing passes it on,
    // so a caller that wants to keep the state beyond the current pool must retain it.
    return NSAutorelease(state);
}

DepthStencilStateCacheMetal::DepthStencilStateCacheMetal(MTLDevice* device) : m_Cache(kMemGfxDevice, true)
{
    // The reference keeps the device alive for states made on later misses; the destructor gives
    // it back.
    MTLAssign(m_Device, device);
}

DepthStencilStateCacheMetal::~DepthStencilStateCacheMetal()
{
    // The table's references go with it.
    m_Cache.Cleanup();
    MTLRelease(m_Device);
}

MTLDepthStencilState* DepthStencilStateCacheMetal::GetDepthStencilState(const DepthStencilKeyMetal& key)
{
    // The lambda serves only keys that are not cached yet. The strong reference it returns is what
    // keeps the state alive once the creator's autoreleased one is gone.
    const MetalStrongRef<MTLDepthStencilState> state =
        m_Cache.Get(key, [this](const DepthStencilKeyMetal& k)
                    { return MetalStrongRef<MTLDepthStencilState>(CreateDepthStencilState(m_Device, k)); });
    MTLDepthStencilState* result = state.Get();
    // The extra retain balances the autorelease below. Without it, the pool would drain a
    // reference that belongs to the table, and the cached state could be freed while still listed.
    if (result != nullptr)
        result->retain();
    return NSAutorelease(result);
}
