/*
 * Pairs an MTLObject-based descriptor with a plain record through double inheritance, so the
 * record can be copied on its own by casting the descriptor to its base. Setters for nested
 * descriptors copy the nested record by value and set a matching flag, so later edits of the
 * nested object do not reach the outer one. Functions are the exception: the records hold bare
 * pointers, and the setters, destructors and reset of the pipeline descriptors look after the
 * references. The field initialisers describe the default state, and the reset methods return to
 * it.
 */
#pragma once
// Descriptors of the layer's state objects: depth-stencil, sampler, vertex and stage-input
// layouts, render and compute pipelines. Each descriptor class keeps its values in a plain
// record (the part after "Values"), which the state made from it copies, so a state keeps the
// descriptor it was made with whatever the caller changes afterwards.
#include <cstdint>
#include "Platform/Metal/MTLDepthStencilTypes.h"
#include "Platform/Metal/MTLObject.h"
#include "Platform/Metal/MTLPixelFormat.h"
#include "Platform/Metal/MTLRenderCommandTypes.h"
#include "Platform/Metal/MTLSamplerTypes.h"
#include "Platform/Metal/MTLVertexFormat.h"

class MTLFunction;

// With these defaults the test passes every fragment and each outcome keeps the stored stencil
// value.
struct MTLStencilValues
{
    MTLCompareFunction stencilCompareFunction = MTLCompareFunctionAlways;
    MTLStencilOperation stencilFailureOperation = MTLStencilOperationKeep;
    MTLStencilOperation depthFailureOperation = MTLStencilOperationKeep;
    MTLStencilOperation depthStencilPassOperation = MTLStencilOperationKeep;
    // All ones lets every bit through; Metal applies the read mask to both the reference and the
    // stored value before comparing.
    uint32_t readMask = 0xFFFFFFFFu;
    uint32_t writeMask = 0xFFFFFFFFu;
};

class MTLStencilDescriptor : public MTLObject, public MTLStencilValues
{
public:
    const char* className() const override { return "MTLStencilDescriptor"; }
};

struct MTLDepthStencilValues
{
    // The default pair lets every fragment pass and leaves the depth buffer unchanged.
    MTLCompareFunction depthCompareFunction = MTLCompareFunctionAlways;
    bool depthWriteEnabled = false;
    // Needed because a record of default values looks the same whether no stencil descriptor was
    // given or one left at its defaults; the setters keep each flag in step with its record.
    bool hasFrontFaceStencil = false;
    bool hasBackFaceStencil = false;
    MTLStencilValues frontFaceStencil;
    MTLStencilValues backFaceStencil;
};

class MTLDepthStencilDescriptor : public MTLObject, public MTLDepthStencilValues
{
public:
    const char* className() const override { return "MTLDepthStencilDescriptor"; }
    // Copies the stencil descriptor's values (null: no stencil test on that face).
    void setFrontFaceStencil(const MTLStencilDescriptor* stencil);
    void setBackFaceStencil(const MTLStencilDescriptor* stencil);
};

struct MTLSamplerValues
{
    MTLSamplerMinMagFilter minFilter = MTLSamplerMinMagFilterNearest;
    MTLSamplerMinMagFilter magFilter = MTLSamplerMinMagFilterNearest;
    MTLSamplerMipFilter mipFilter = MTLSamplerMipFilterNotMipmapped;
    // One sample at most, so no anisotropic filtering takes place.
    uint64_t maxAnisotropy = 1;
    MTLSamplerAddressMode sAddressMode = MTLSamplerAddressModeClampToEdge;
    MTLSamplerAddressMode tAddressMode = MTLSamplerAddressModeClampToEdge;
    MTLSamplerAddressMode rAddressMode = MTLSamplerAddressModeClampToEdge;
    bool normalizedCoordinates = true;
    float lodMinClamp = 0.0f;
    // The largest finite float, so the upper clamp cuts off no level.
    float lodMaxClamp = 3.402823466e+38f;
    MTLCompareFunction compareFunction = MTLCompareFunctionNever;
};

class MTLSamplerDescriptor : public MTLObject, public MTLSamplerValues
{
public:
    const char* className() const override { return "MTLSamplerDescriptor"; }
};

// Sizes the tables below, so valid indices are 0 to 30; the arrays themselves check no index.
constexpr int kMTLMaxVertexAttributes = 31;
constexpr int kMTLMaxVertexBufferLayouts = 31;

struct MTLVertexAttributeValues
{
    // Invalid marks a slot the pipeline does not use.
    MTLVertexFormat format = MTLVertexFormatInvalid;
    uint64_t offset = 0;
    // Selects both the layout entry and the vertex buffer: offset 12 in a buffer whose stride is
    // 32 puts this attribute of vertex 2 at byte 2 * 32 + 12 = 76.
    uint64_t bufferIndex = 0;
};

struct MTLVertexBufferLayoutValues
{
    uint64_t stride = 0;
    MTLVertexStepFunction stepFunction = MTLVertexStepFunctionPerVertex;
    // Counts in units of the step function: with per-instance stepping, 2 moves to the next
    // element after every two instances.
    uint64_t stepRate = 1;
};

class MTLVertexAttributeDescriptor : public MTLObject, public MTLVertexAttributeValues
{
public:
    const char* className() const override { return "MTLVertexAttributeDescriptor"; }
};

class MTLVertexBufferLayoutDescriptor : public MTLObject, public MTLVertexBufferLayoutValues
{
public:
    const char* className() const override { return "MTLVertexBufferLayoutDescriptor"; }
};

struct MTLVertexDescriptorValues
{
    MTLVertexAttributeValues attributes[kMTLMaxVertexAttributes];
    MTLVertexBufferLayoutValues layouts[kMTLMaxVertexBufferLayouts];
};

class MTLVertexDescriptor : public MTLObject, public MTLVertexDescriptorValues
{
public:
    const char* className() const override { return "MTLVertexDescriptor"; }
    // Assigning through the base reference replaces the record alone; the MTLObject part, such as
    // the label, stays as it was.
    void reset() { static_cast<MTLVertexDescriptorValues&>(*this) = MTLVertexDescriptorValues(); }
};

// The stage-input layout of compute and tessellation pipelines.
struct MTLAttributeValues
{
    uint32_t format = 0; // an MTLAttributeFormat, numbered as MTLVertexFormat
    uint64_t offset = 0;
    uint64_t bufferIndex = 0;
};

struct MTLBufferLayoutValues
{
    uint64_t stride = 0;
    MTLStepFunction stepFunction = MTLStepFunctionPerVertex;
    uint64_t stepRate = 1;
};

class MTLAttributeDescriptor : public MTLObject, public MTLAttributeValues
{
public:
    const char* className() const override { return "MTLAttributeDescriptor"; }
};

class MTLBufferLayoutDescriptor : public MTLObject, public MTLBufferLayoutValues
{
public:
    const char* className() const override { return "MTLBufferLayoutDescriptor"; }
};

struct MTLStageInputOutputValues
{
    MTLAttributeValues attributes[kMTLMaxVertexAttributes];
    MTLBufferLayoutValues layouts[kMTLMaxVertexBufferLayouts];
    MTLIndexType indexType = MTLIndexTypeUInt16;
    uint64_t indexBufferIndex = 0;
};

class MTLStageInputOutputDescriptor : public MTLObject, public MTLStageInputOutputValues
{
public:
    const char* className() const override { return "MTLStageInputOutputDescriptor"; }
};

constexpr int kMTLMaxColorAttachments = 8;

struct MTLRenderPipelineColorAttachmentValues
{
    MTLPixelFormat pixelFormat = MTLPixelFormatInvalid;
    bool blendingEnabled = false;
    // One, Zero and Add give source * 1 + destination * 0, so turning blending on without changing
    // the factors still writes the plain source colour.
    MTLBlendFactor sourceRGBBlendFactor = MTLBlendFactorOne;
    MTLBlendFactor destinationRGBBlendFactor = MTLBlendFactorZero;
    MTLBlendOperation rgbBlendOperation = MTLBlendOperationAdd;
    MTLBlendFactor sourceAlphaBlendFactor = MTLBlendFactorOne;
    MTLBlendFactor destinationAlphaBlendFactor = MTLBlendFactorZero;
    MTLBlendOperation alphaBlendOperation = MTLBlendOperationAdd;
    uint32_t writeMask = MTLColorWriteMaskAll;
};

class MTLRenderPipelineColorAttachmentDescriptor : public MTLObject, public MTLRenderPipelineColorAttachmentValues
{
public:
    const char* className() const override { return "MTLRenderPipelineColorAttachmentDescriptor"; }
};

// Controls the rounding of edge factors: Pow2 raises 5 to 8 and Integer raises 4.3 to 5, while the
// fractional modes let new segments grow in gradually.
enum MTLTessellationPartitionMode : uint32_t
{
    MTLTessellationPartitionModePow2 = 0,
    MTLTessellationPartitionModeInteger = 1,
    MTLTessellationPartitionModeFractionalOdd = 2,
    MTLTessellationPartitionModeFractionalEven = 3,
};

// The functions are not retained by the values; the descriptor and the states retain them.
struct MTLRenderPipelineValues
{
    // Copying the record copies this pointer without touching the reference count, so whoever
    // keeps a copy must retain the function itself.
    MTLFunction* vertexFunction = nullptr;
    MTLFunction* fragmentFunction = nullptr;
    MTLVertexDescriptorValues vertexDescriptor;
    bool hasVertexDescriptor = false;
    MTLRenderPipelineColorAttachmentValues colorAttachments[kMTLMaxColorAttachments];
    MTLPixelFormat depthAttachmentPixelFormat = MTLPixelFormatInvalid;
    MTLPixelFormat stencilAttachmentPixelFormat = MTLPixelFormatInvalid;
    uint64_t sampleCount = 1;
    bool alphaToCoverageEnabled = false;
    bool rasterizationEnabled = true;
    MTLPrimitiveTopologyClass inputPrimitiveTopology = MTLPrimitiveTopologyClassUnspecified;
    uint64_t maxTessellationFactor = 16;
    MTLTessellationPartitionMode tessellationPartitionMode = MTLTessellationPartitionModePow2;
    MTLWinding tessellationOutputWindingOrder = MTLWindingClockwise;
};

class MTLRenderPipelineDescriptor : public MTLObject, public MTLRenderPipelineValues
{
public:
    const char* className() const override { return "MTLRenderPipelineDescriptor"; }
    ~MTLRenderPipelineDescriptor() override;
    // Functions go through the setters because the destructor and reset release whatever the
    // fields hold; a pointer stored directly would be released without having been retained.
    void setVertexFunction(MTLFunction* function);
    void setFragmentFunction(MTLFunction* function);
    void setVertexDescriptor(const MTLVertexDescriptor* descriptor);
    void reset();
};

struct MTLComputePipelineValues
{
    // Follows the same ownership rule as the render functions: a bare pointer here, retained by
    // the descriptor and the state.
    MTLFunction* computeFunction = nullptr;
    bool threadGroupSizeIsMultipleOfThreadExecutionWidth = false;
    MTLStageInputOutputValues stageInputDescriptor;
    bool hasStageInputDescriptor = false;
};

class MTLComputePipelineDescriptor : public MTLObject, public MTLComputePipelineValues
{
public:
    const char* className() const override { return "MTLComputePipelineDescriptor"; }
    ~MTLComputePipelineDescriptor() override;
    void setComputeFunction(MTLFunction* function);
    void setStageInputDescriptor(const MTLStageInputOutputDescriptor* descriptor);
};
