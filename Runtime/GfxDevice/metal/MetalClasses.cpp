/*
 * Resolves Metal descriptor classes by name through the shell's framework bundle and keeps the
 * pointers in one process-wide table. LookUpMetalClasses has to run before anything is
 * instantiated from the table, since its fields are null until then.
 */
#include "Runtime/GfxDevice/metal/MetalClasses.h"
#include "Platform/Metal/MTLFrameworkBundle.h"
#include "Runtime/GfxDevice/metal/MetalShellServices.h"

namespace
{
MetalClasses s_Classes = {};
} // namespace

void LookUpMetalClasses()
{
    const MTLFrameworkBundle* bundle = GetMetalShellServices().getMetalBundle();
    // The order must follow the field order of MetalClasses, because name i fills field i; the
    // assertion below compares only the counts, so two swapped names would still compile.
    const char* const names[] = {
        "MTLDepthStencilDescriptor", "MTLStencilDescriptor", "MTLRenderPipelineDescriptor",
        "MTLComputePipelineDescriptor", "MTLRenderPipelineColorAttachmentDescriptor", "MTLRenderPassDescriptor",
        "MTLRenderPassAttachmentDescriptor", "MTLRenderPassColorAttachmentDescriptor",
        "MTLRenderPassDepthAttachmentDescriptor", "MTLRenderPassStencilAttachmentDescriptor", "MTLSamplerDescriptor",
        "MTLVertexDescriptor", "MTLVertexAttributeDescriptor", "MTLVertexBufferLayoutDescriptor", "MTLTextureDescriptor",
        "MTLCompileOptions", "MTLStageInputOutputDescriptor", "MTLHeapDescriptor", "MTLBufferLayoutDescriptor",
        "MTLAttributeDescriptor", "MTLCaptureManager"};
    static_assert(sizeof(names) / sizeof(names[0]) == sizeof(MetalClasses) / sizeof(const MTLClass*),
                  "one name per class field");
    const MTLClass** fields = reinterpret_cast<const MTLClass**>(&s_Classes);
    for (size_t i = 0; i < sizeof(names) / sizeof(names[0]); ++i)
        fields[i] = bundle != nullptr ? bundle->classNamed(names[i]) : nullptr;
}

const MetalClasses& GetMetalClasses()
{
    return s_Classes;
}
