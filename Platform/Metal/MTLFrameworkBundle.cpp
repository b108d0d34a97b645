/*
 * Looks up Metal classes by name for code that creates descriptors without naming their C++ types.
 * A fixed table pairs each name with a function that makes an instance, and a lookup consults the
 * current device profile before that table, so the same name can be found under one profile and
 * not under another. Methods added to a class at run time are kept apart, in one mutex-guarded set
 * shared by the process. The bundle and the capture manager are created on first use and live
 * until the process ends.
 */
#include "Platform/Metal/MTLFrameworkBundle.h"
#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include "Platform/Metal/MTLDeviceProfile.h"
#include "Platform/Metal/MTLHeap.h"
#include "Platform/Metal/MTLLibrary.h"
#include "Platform/Metal/MTLProtocols.h"
#include "Platform/Metal/MTLRenderPassDescriptor.h"
#include "Platform/Metal/MTLStateDescriptors.h"
#include "Platform/Metal/MTLTexture.h"

namespace
{
template <class T>
MTLObject* Make()
{
    return new T();
}

MTLObject* MakeCaptureManager()
{
    // Callers of alloc expect to own one reference. The manager is shared, so the retain gives
    // them one to release while the static pointer keeps its own.
    MTLCaptureManager* manager = MTLCaptureManager::sharedCaptureManager();
    manager->retain();
    return manager;
}

// Lookups hand out pointers to these entries, which stay valid for the life of the process. A
// class that is not listed here cannot be found, whatever the profile says.
const MTLClass kClasses[] = {
    {"MTLDepthStencilDescriptor", &Make<MTLDepthStencilDescriptor>},
    {"MTLStencilDescriptor", &Make<MTLStencilDescriptor>},
    {"MTLRenderPipelineDescriptor", &Make<MTLRenderPipelineDescriptor>},
    {"MTLComputePipelineDescriptor", &Make<MTLComputePipelineDescriptor>},
    {"MTLRenderPipelineColorAttachmentDescriptor", &Make<MTLRenderPipelineColorAttachmentDescriptor>},
    {"MTLRenderPassDescriptor", &Make<MTLRenderPassDescriptor>},
    {"MTLRenderPassAttachmentDescriptor", &Make<MTLRenderPassAttachmentDescriptor>},
    {"MTLRenderPassColorAttachmentDescriptor", &Make<MTLRenderPassColorAttachmentDescriptor>},
    {"MTLRenderPassDepthAttachmentDescriptor", &Make<MTLRenderPassDepthAttachmentDescriptor>},
    {"MTLRenderPassStencilAttachmentDescriptor", &Make<MTLRenderPassStencilAttachmentDescriptor>},
    {"MTLSamplerDescriptor", &Make<MTLSamplerDescriptor>},
    {"MTLVertexDescriptor", &Make<MTLVertexDescriptor>},
    {"MTLVertexAttributeDescriptor", &Make<MTLVertexAttributeDescriptor>},
    {"MTLVertexBufferLayoutDescriptor", &Make<MTLVertexBufferLayoutDescriptor>},
    {"MTLTextureDescriptor", &Make<MTLTextureDescriptor>},
    {"MTLCompileOptions", &Make<MTLCompileOptions>},
    {"MTLStageInputOutputDescriptor", &Make<MTLStageInputOutputDescriptor>},
    {"MTLHeapDescriptor", &Make<MTLHeapDescriptor>},
    {"MTLBufferLayoutDescriptor", &Make<MTLBufferLayoutDescriptor>},
    {"MTLAttributeDescriptor", &Make<MTLAttributeDescriptor>},
    {"MTLCaptureManager", &MakeCaptureManager},
};

// Classes that came with a later system than the oldest one the layer models.
struct ClassRule
{
    const char* name;
    // Same encoding as the profile's osVersion: 100000 is 10.0.0 and 110000 is 11.0.0.
    int minimumOS;
};
const ClassRule kClassRules[] = {
    {"MTLStageInputOutputDescriptor", 100000},
    {"MTLHeapDescriptor", 100000},
    {"MTLBufferLayoutDescriptor", 100000},
    {"MTLAttributeDescriptor", 100000},
    {"MTLCaptureManager", 110000},
};

std::mutex s_AddedMutex;
std::set<std::string>& AddedMethods()
{
    static std::set<std::string> methods;
    return methods;
}
} // namespace

bool MTLClassHasAddedMethod(const char* protocol, const char* selector)
{
    std::lock_guard<std::mutex> lock(s_AddedMutex);
    // The key is "Protocol.selector", and must be built exactly as addMethod builds it or added
    // methods are not found.
    return AddedMethods().count(std::string(protocol) + "." + selector) != 0;
}

bool MTLClass::instancesRespondToSelector(const char* selector) const
{
    return MTLProtocolDeclaresSelector(name, selector);
}

void MTLClass::addMethod(const char* selector) const
{
    std::lock_guard<std::mutex> lock(s_AddedMutex);
    // Being a set, it makes adding the same method twice harmless.
    AddedMethods().insert(std::string(name) + "." + selector);
}

MTLFrameworkBundle* MTLFrameworkBundle::Load()
{
    static MTLFrameworkBundle* bundle = new MTLFrameworkBundle();
    return bundle;
}

const MTLClass* MTLFrameworkBundle::classNamed(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    const MTLDeviceProfile& profile = MTLGetDeviceProfile();
    // The missing list comes first, so a name on it is refused even when the OS version would
    // allow the class.
    if (std::find(profile.missingClasses.begin(), profile.missingClasses.end(), name) != profile.missingClasses.end())
        return nullptr;
    // With osVersion 100300, MTLHeapDescriptor passes its rule (100000) but MTLCaptureManager
    // (110000) is refused. A class without a rule is available on every version.
    for (const ClassRule& rule : kClassRules)
        if (std::strcmp(rule.name, name) == 0 && profile.osVersion < rule.minimumOS)
            return nullptr;
    for (const MTLClass& entry : kClasses)
        if (std::strcmp(entry.name, name) == 0)
            return &entry;
    return nullptr;
}

MTLCaptureManager* MTLCaptureManager::sharedCaptureManager()
{
    static MTLCaptureManager* manager = new MTLCaptureManager();
    return manager;
}
