/*
 * Implements the setters and clean-up of the descriptors, and the lifetime of the two pipeline
 * states. A pipeline state first copies the whole record, then retains the functions named in its
 * own copy, so it keeps them after the descriptor is reset or destroyed. Each retain made by a
 * state's constructor is matched in its destructor.
 */
#include "Platform/Metal/MTLStates.h"
#include "Platform/Metal/MTLLibrary.h"

namespace
{
void RetainFunction(MTLFunction* function)
{
    if (function != nullptr)
        function->retain();
}

void ReleaseFunction(MTLFunction* function)
{
    if (function != nullptr)
        function->release();
}
} // namespace

void MTLDepthStencilDescriptor::setFrontFaceStencil(const MTLStencilDescriptor* stencil)
{
    hasFrontFaceStencil = stencil != nullptr;
    // Null also puts the record back to its defaults, so values from an earlier descriptor do not
    // linger behind a false flag.
    frontFaceStencil = stencil != nullptr ? static_cast<const MTLStencilValues&>(*stencil) : MTLStencilValues();
}

void MTLDepthStencilDescriptor::setBackFaceStencil(const MTLStencilDescriptor* stencil)
{
    hasBackFaceStencil = stencil != nullptr;
    backFaceStencil = stencil != nullptr ? static_cast<const MTLStencilValues&>(*stencil) : MTLStencilValues();
}

MTLRenderPipelineDescriptor::~MTLRenderPipelineDescriptor()
{
    ReleaseFunction(vertexFunction);
    ReleaseFunction(fragmentFunction);
}

void MTLRenderPipelineDescriptor::setVertexFunction(MTLFunction* function)
{
    MTLAssign(vertexFunction, function);
}

void MTLRenderPipelineDescriptor::setFragmentFunction(MTLFunction* function)
{
    MTLAssign(fragmentFunction, function);
}

void MTLRenderPipelineDescriptor::setVertexDescriptor(const MTLVertexDescriptor* descriptor)
{
    hasVertexDescriptor = descriptor != nullptr;
    vertexDescriptor = descriptor != nullptr ? static_cast<const MTLVertexDescriptorValues&>(*descriptor) : MTLVertexDescriptorValues();
}

void MTLRenderPipelineDescriptor::reset()
{
    // The releases have to come first: the assignment below overwrites both pointers with null,
    // after which the references could no longer be given back.
    ReleaseFunction(vertexFunction);
    ReleaseFunction(fragmentFunction);
    // The null pointers this leaves also keep the destructor from releasing the functions again.
    static_cast<MTLRenderPipelineValues&>(*this) = MTLRenderPipelineValues();
}

MTLComputePipelineDescriptor::~MTLComputePipelineDescriptor()
{
    ReleaseFunction(computeFunction);
}

void MTLComputePipelineDescriptor::setComputeFunction(MTLFunction* function)
{
    MTLAssign(computeFunction, function);
}

void MTLComputePipelineDescriptor::setStageInputDescriptor(const MTLStageInputOutputDescriptor* descriptor)
{
    hasStageInputDescriptor = descriptor != nullptr;
    stageInputDescriptor = descriptor != nullptr ? static_cast<const MTLStageInputOutputValues&>(*descriptor) : MTLStageInputOutputValues();
}

MTLRenderPipelineState::MTLRenderPipelineState(MTLDevice* device, const MTLRenderPipelineValues& values)
    : m_Device(device), m_Values(values)
{
    // Copying the record in the initialiser list copied bare pointers only, so the state takes
    // references of its own here; an absent function is null and the helper skips it.
    RetainFunction(m_Values.vertexFunction);
    RetainFunction(m_Values.fragmentFunction);
}

MTLRenderPipelineState::~MTLRenderPipelineState()
{
    ReleaseFunction(m_Values.vertexFunction);
    ReleaseFunction(m_Values.fragmentFunction);
}

MTLComputePipelineState::MTLComputePipelineState(MTLDevice* device, const MTLComputePipelineValues& values,
                                                 uint64_t maxThreads)
    : m_Device(device), m_Values(values), m_MaxThreads(maxThreads)
{
    RetainFunction(m_Values.computeFunction);
}

MTLComputePipelineState::~MTLComputePipelineState()
{
    ReleaseFunction(m_Values.computeFunction);
}
