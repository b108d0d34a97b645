#pragma once
// The Metal descriptor classes the back end instantiates, looked up by name once in the Metal
// framework bundle the shell loaded; a class the running system lacks stays null.
struct MTLClass;

struct MetalClasses
{
    const MTLClass* depthStencilDescriptor;
    const MTLClass* stencilDescriptor;
    const MTLClass* renderPipelineDescriptor;
    const MTLClass* computePipelineDescriptor;
    const MTLClass* renderPipelineColorAttachmentDescriptor;
    const MTLClass* renderPassDescriptor;
    const MTLClass* renderPassAttachmentDescriptor;
    const MTLClass* renderPassColorAttachmentDescriptor;
    const MTLClass* renderPassDepthAttachmentDescriptor;
    const MTLClass* renderPassStencilAttachmentDescriptor;
    const MTLClass* samplerDescriptor;
    const MTLClass* vertexDescriptor;
    const MTLClass* vertexAttributeDescriptor;
    const MTLClass* vertexBufferLayoutDescriptor;
    const MTLClass* textureDescriptor;
    const MTLClass* compileOptions;
    const MTLClass* stageInputOutputDescriptor;
    const MTLClass* heapDescriptor;
    const MTLClass* bufferLayoutDescriptor;
    const MTLClass* attributeDescriptor;
    const MTLClass* captureManager;
};

// Fills the table from the shell's Metal bundle (all null without one).
void LookUpMetalClasses();
const MetalClasses& GetMetalClasses();
