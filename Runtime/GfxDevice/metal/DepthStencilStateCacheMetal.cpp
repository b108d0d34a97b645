#include "Runtime/GfxDevice/metal/DepthStencilStateCacheMetal.h"
#include "Platform/Metal/MTLDevice.h"
#include "Platform/Metal/MTLFrameworkBundle.h"
#include "Platform/Metal/MTLStates.h"
#include "Runtime/GfxDevice/metal/MetalClasses.h"

namespace
{
void ApplyFace(MTLStencilValues& face, const MetalStencilFaceSettings& settings)
{
    face.stencilCompareFunction = settings.compare;
    face.stencilFailureOperation = settings.stencilFailure;
    face.depthFailureOperation = settings.depthFailure;
    face.depthStencilPassOperation = settings.depthStencilPass;
    face.readMask = settings.readMask;
    face.writeMask = settings.writeMask;
}

MTLDepthStencilState* MakeState(MTLDevice* device, const DepthStencilKeyMetal& key)
{
    if (device == nullptr)
        return nullptr;
    const MTLClass* descriptorClass = GetMetalClasses().depthStencilDescriptor;
    MTLDepthStencilDescriptor* descriptor = descriptorClass != nullptr
                                                ? static_cast<MTLDepthStencilDescriptor*>(descriptorClass->alloc())
                                                : new MTLDepthStencilDescriptor();
    const MetalDepthStencilSettings settings = GetMetalDepthStencilSettings(key);
    descriptor->depthCompareFunction = settings.depthCompare;
    descriptor->depthWriteEnabled = settings.depthWriteEnabled;
    descriptor->hasFrontFaceStencil = settings.hasFrontStencil;
    descriptor->hasBackFaceStencil = settings.hasBackStencil;
    if (settings.hasFrontStencil)
        ApplyFace(descriptor->frontFaceStencil, settings.front);
    if (settings.hasBackStencil)
        ApplyFace(descriptor->backFaceStencil, settings.back);
    MTLDepthStencilState* state = device->newDepthStencilStateWithDescriptor(descriptor);
    descriptor->release();
    return state;
}
} // namespace

DepthStencilStateCacheMetal::DepthStencilStateCacheMetal() : m_Cache(kMemGfxDevice)
{
}

DepthStencilStateCacheMetal::~DepthStencilStateCacheMetal()
{
    Clear();
}

MTLDepthStencilState* DepthStencilStateCacheMetal::Get(MTLDevice* device, const DepthStencilKeyMetal& key)
{
    return m_Cache.Get(key, [device](const DepthStencilKeyMetal& newKey) { return MakeState(device, newKey); });
}

void DepthStencilStateCacheMetal::Clear()
{
    m_Cache.Flush([](MTLDepthStencilState*& state) {
        if (state != nullptr)
            state->release();
        state = nullptr;
    });
}
