#include "Platform/Metal/MTLObject.h"
#include <algorithm>
#include <cstring>
#include <string>
#include "Platform/Metal/MTLDeviceProfile.h"
#include "Platform/Metal/MTLProtocols.h"

namespace
{
struct ProtocolParent
{
    const char* protocol;
    const char* parent;
};
// Protocol inheritance: a protocol conforms to its parents too.
const ProtocolParent kParents[] = {
    {"MTLBuffer", "MTLResource"},
    {"MTLTexture", "MTLResource"},
    {"MTLHeap", nullptr},
    {"MTLRenderCommandEncoder", "MTLCommandEncoder"},
    {"MTLComputeCommandEncoder", "MTLCommandEncoder"},
    {"MTLBlitCommandEncoder", "MTLCommandEncoder"},
    {"CAMetalDrawable", "MTLDrawable"},
};

struct SelectorRule
{
    const char* protocol;
    const char* selector;
    // The first iOS version that declares it.
    int minimumOS;
};
// Optional messages whose presence depends on the system: the back end asks before using them.
const SelectorRule kSelectors[] = {
    {"MTLFunction", "setLabel:", 100000},
    {"MTLFunction", "label", 100000},
    {"MTLBlitCommandEncoder", "optimizeContentsForGPUAccess:", 120000},
    {"MTLBlitCommandEncoder", "generateMipmapsForTexture:", 80000},
    {"MTLBlitCommandEncoder", "copyFromTexture:sourceSlice:sourceLevel:sourceOrigin:sourceSize:toTexture:destinationSlice:destinationLevel:destinationOrigin:", 80000},
    {"MTLCommandBuffer", "presentDrawable:afterMinimumDuration:", 100300},
    {"MTLCommandBuffer", "GPUStartTime", 100300},
    {"MTLCommandBuffer", "GPUEndTime", 100300},
    {"MTLDevice", "newFence", 100000},
    {"MTLDevice", "newHeapWithDescriptor:", 100000},
    {"MTLDevice", "heapTextureSizeAndAlignWithDescriptor:", 100000},
    {"MTLRenderCommandEncoder", "setDepthClipMode:", 110000},
    {"MTLRenderCommandEncoder", "waitForFence:beforeStages:", 100000},
    {"MTLRenderCommandEncoder", "updateFence:afterStages:", 100000},
    {"MTLComputeCommandEncoder", "waitForFence:", 100000},
    {"MTLComputeCommandEncoder", "updateFence:", 100000},
    {"MTLBlitCommandEncoder", "waitForFence:", 100000},
    {"MTLBlitCommandEncoder", "updateFence:", 100000},
    {"MTLTexture", "makeAliasable", 100000},
    {"MTLBuffer", "makeAliasable", 100000},
    {"MTLBuffer", "newTextureWithDescriptor:offset:bytesPerRow:", 80000},
    {"MTLHeapDescriptor", "setStorageMode:", 100000},
    {"MTLHeapDescriptor", "setSize:", 100000},
    {"MTLHeapDescriptor", "setCpuCacheMode:", 100000},
};

const char* ParentOf(const char* protocol)
{
    for (const ProtocolParent& entry : kParents)
        if (std::strcmp(entry.protocol, protocol) == 0)
            return entry.parent;
    return nullptr;
}

bool SelectorMissing(const char* protocol, const char* selector)
{
    const std::string key = std::string(protocol) + "." + selector;
    const std::vector<std::string>& missing = MTLGetDeviceProfile().missingSelectors;
    return std::find(missing.begin(), missing.end(), key) != missing.end();
}
} // namespace


bool MTLProtocolDeclaresSelector(const char* protocol, const char* selector)
{
    if (protocol == nullptr || selector == nullptr)
        return false;
    for (const char* current = protocol; current != nullptr; current = ParentOf(current))
    {
        if (MTLClassHasAddedMethod(current, selector))
            return true;
        if (SelectorMissing(current, selector))
            return false;
        for (const SelectorRule& rule : kSelectors)
            if (std::strcmp(rule.protocol, current) == 0 && std::strcmp(rule.selector, selector) == 0)
                return MTLGetSystemOSVersion() >= rule.minimumOS;
    }
    // Messages without a rule are the protocols' required ones: always there.
    return true;
}

bool MTLObject::conformsToProtocol(const char* protocol) const
{
    if (protocol == nullptr)
        return false;
    for (const char* current = protocolName(); current != nullptr; current = ParentOf(current))
        if (std::strcmp(current, protocol) == 0)
            return true;
    return false;
}

bool MTLObject::respondsToSelector(const char* selector) const
{
    const char* protocol = protocolName();
    return MTLProtocolDeclaresSelector(protocol != nullptr ? protocol : className(), selector);
}
