/*
 * Builds Metal render pipeline states from a packed key and finds them again through the vertex
 * program's cache. GetPipelineState hands the key to that cache, with CreatePipelineState as the
 * maker for a miss. Creation fills a descriptor in a fixed order: attachment formats and blending,
 * the two functions, then the vertex layout, which for tessellation is read from the vertex
 * function already set on the descriptor. Keys are compared as bytes, so they start from
 * MakePipeKey, and a value left over from another draw would select another state.
 */
#include "Runtime/GfxDevice/metal/RenderPipelineCacheMetal.h"
#include <cstring>
#include <string>
#include "Platform/Foundation/NSAutoreleasePool.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Metal/MTLDevice.h"
#include "Platform/Metal/MTLLibrary.h"
#include "Platform/Metal/MTLStateDescriptors.h"
#include "Platform/Metal/MTLStates.h"
#include "Runtime/GfxDevice/GfxRenderStateDescriptions.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalPipelineCache.h"
#include "Runtime/GfxDevice/metal/MetalPixelFormats.h"
#include "Runtime/GfxDevice/metal/MetalShellServices.h"
#include "Runtime/GfxDevice/metal/MetalVertexFormats.h"
#include "Runtime/GfxDevice/metal/VertexDeclarationMetal.h"
#include "Runtime/Graphics/Mesh/VertexFormat.h"
#include "Runtime/Logging/ConsolePrint.h"

namespace
{
// Indexed by the engine's blend factor, giving Metal's. The two orders part from index 2 on (2
// gives 6, 10 gives 5), so a plain cast would pick wrong factors.
constexpr uint32_t kPipelineBlendFactors[11] = {0, 1, 6, 2, 7, 4, 3, 8, 9, 10, 5};

// True when blending would give the source colour unchanged: source times one plus destination
// times zero, for colour and alpha, with all four channels written. The mask belongs to the test:
// the same factors with mask 0x7 still need the attachment's write mask set.
bool PipelineBlendIsPassThrough(const GfxBlendTargetState& blend)
{
    return blend.srcBlend == 1 && blend.srcBlendAlpha == 1 && blend.dstBlend == 0 && blend.dstBlendAlpha == 0 &&
           blend.blendOp == 0 && blend.blendOpAlpha == 0 && blend.writeMask == 0xF;
}

bool PipelineFormatCarriesStencil(uint32_t format)
{
    return format == 253 || format == 260 || format == 261;
}

// The stage input of a post-tessellation vertex function: its control-point attributes packed in
// the layout at the first vertex-buffer index (stepping per control point), its per-patch ones in
// the next (stepping per patch), each at an offset aligned to its own size. Answers the two
// strides (0 for a kind without attributes).
void PipelineVertexDescriptorFromStageInput(const metal::PipeKey& key, MTLFunction* function,
                                            MTLVertexDescriptorValues& out, uint32_t& controlPointStride,
                                            uint32_t& patchStride)
{
    // Set before the early return, so a missing function answers 0 for both strides and leaves the
    // descriptor as it was.
    controlPointStride = patchStride = 0;
    if (function == nullptr)
        return;
    for (int pass = 0; pass < 2; ++pass)
    {
        const bool patchData = pass == 1;
        const uint64_t bufferIndex = uint64_t(key.firstVertexBufferIndex) + (patchData ? 1 : 0);
        uint64_t offset = 0, largest = 0;
        for (const MTLStageInputAttribute& attribute : function->stageInputAttributes())
        {
            if ((patchData ? attribute.isPatchData : attribute.isPatchControlPointData) == false ||
                attribute.attributeIndex >= uint64_t(kMTLMaxVertexAttributes))
                continue;
            MTLVertexFormat format = MTLVertexFormatInvalid;
            const uint64_t size = GetMetalDataTypeLayout(attribute.attributeType, format);
            // A type without a size cannot be placed, and the rounding below would divide by zero.
            if (size == 0)
                continue;
            // Rounds up by division, not by a bit mask, so sizes that are no power of two work:
            // after a 4-byte attribute a 12-byte one lands at 12, a 16-byte one at 16.
            offset = (offset + size - 1) / size * size;
            MTLVertexAttributeValues& values = out.attributes[attribute.attributeIndex];
            values.format = format;
            values.offset = offset;
            values.bufferIndex = bufferIndex;
            offset += size;
            largest = size > largest ? size : largest;
        }
        // The stride is rounded to the largest attribute so that the next element starts aligned
        // as well: attributes of 16 and 4 bytes end at 20 and give a stride of 32.
        const uint64_t stride = largest != 0 ? (offset + largest - 1) / largest * largest : 0;
        if (stride == 0 || bufferIndex >= uint64_t(kMTLMaxVertexBufferLayouts))
            continue;
        MTLVertexBufferLayoutValues& layout = out.layouts[bufferIndex];
        layout.stride = stride;
        layout.stepFunction = patchData ? MTLVertexStepFunctionPerPatch : MTLVertexStepFunctionPerPatchControlPoint;
        layout.stepRate = 1;
        (patchData ? patchStride : controlPointStride) = static_cast<uint32_t>(stride);
    }
}

// The vertex program says which channel feeds which attribute, the declaration where a channel
// lies in its stream, the key how far each stream steps. The caller must pass a key whose program
// and declaration are not null.
void PipelineVertexDescriptorFromDeclaration(const metal::PipeKey& key, MTLVertexDescriptorValues& out)
{
    const GpuProgramMetal& program = *key.vertexProgram;
    const VertexChannelsInfo& channels = key.declaration->GetChannels();
    uint32_t streamEnds[8] = {};
    const uint32_t mask = static_cast<uint32_t>(program.GetVertexInputSourceMask());
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        const int attribute = program.GetVertexInput(channel);
        if ((mask & (1u << channel)) == 0 || attribute < 0 || attribute >= kMTLMaxVertexAttributes)
            continue;
        const ChannelInfo& info = channels.channels[channel];
        if (info.stream >= 8)
            continue;
        MTLVertexAttributeValues& values = out.attributes[attribute];
        values.format = GetMetalVertexFormat(info.format, info.GetDimension());
        values.offset = info.offset;
        values.bufferIndex = key.firstVertexBufferIndex + info.stream;
        const uint32_t end = info.offset + GetVertexFormatSize(info.format) * info.GetDimension();
        if (end > streamEnds[info.stream])
            streamEnds[info.stream] = end;
    }
    for (int stream = 0; stream < 8; ++stream)
    {
        const uint8_t strideByte = key.strides[stream];
        // A key byte of 0 marks a constant stream; its stride is then taken from the end of the
        // furthest attribute the program reads.
        const uint32_t stride = strideByte != 0 ? strideByte : (streamEnds[stream] & 0xFF);
        const int layout = key.firstVertexBufferIndex + stream;
        if (strideByte == metal::kPipeKeyUnusedStream || stride == 0 || layout >= kMTLMaxVertexBufferLayouts)
            continue;
        MTLVertexBufferLayoutValues& values = out.layouts[layout];
        values.stride = stride;
        // Metal wants a step rate of 0 with the constant step function, which feeds the same
        // element to every vertex.
        values.stepFunction = strideByte != 0 ? MTLVertexStepFunctionPerVertex : MTLVertexStepFunctionConstant;
        values.stepRate = strideByte != 0 ? 1 : 0;
    }
}
} // namespace

namespace metal
{
PipeKey MakePipeKey()
{
    PipeKey key;
    // The fields fill 53 of the 56 bytes; the last 3 are padding that a memberwise initialisation
    // need not clear, and stray values there would make equal keys hash differently.
    memset(static_cast<void*>(&key), 0, sizeof(key));
    key.fragmentRemap = kMetalIdentityRemapKey;
    memset(key.strides, kPipeKeyUnusedStream, sizeof(key.strides));
    return key;
}

void SetPipeKeyStrides(PipeKey& key, const uint32_t* strides, int streamCount)
{
    // Wipes the strides of an earlier draw first. Strides of {32, 0} with a count of 2 give the
    // bytes 32, 0 and then six times 255; with null strides the listed streams all become 0, and
    // their strides then come from the declaration.
    memset(key.strides, kPipeKeyUnusedStream, sizeof(key.strides));
    for (int i = 0; i < streamCount && i < 8; ++i)
        key.strides[i] = static_cast<uint8_t>(strides != nullptr ? strides[i] : 0);
}
} // namespace metal

uint32_t GetMetalBlendOperation(uint32_t operation)
{
    return operation <= 4 ? operation : 0;
}

uint32_t GetMetalBlendFactor(uint32_t factor)
{
    return factor < 11 ? kPipelineBlendFactors[factor] : 0;
}

MTLRenderPipelineState* GetPipelineState(GpuProgramMetal* vertexProgram, const metal::PipeKey& key)
{
    if (vertexProgram == nullptr)
        return nullptr;
    // The maker reads its programs from the key, so key.vertexProgram has to be the program whose
    // cache is asked; otherwise the state would be kept with another program.
    return vertexProgram->GetPipelineCache().Get(key, [](const metal::PipeKey& k) { return CreatePipelineState(k); });
}

MTLRenderPipelineState* CreatePipelineState(const metal::PipeKey& key)
{
    if (key.vertexProgram == nullptr || key.fragmentProgram == nullptr)
        return nullptr;
    GfxDeviceMetal* device = GetCurrentGfxDeviceMetal();
    MTLDevice* mtlDevice = GetMetalShellServices().getMetalDevice();
    if (device == nullptr || mtlDevice == nullptr)
        return nullptr;
    NSAutoreleasePool pool;
    const MetalAttachmentFormats formats = device->GetAttachmentFormats(key.attachmentFormatIndex);
    MTLRenderPipelineDescriptor* descriptor = new MTLRenderPipelineDescriptor();
    descriptor->depthAttachmentPixelFormat = static_cast<MTLPixelFormat>(formats.depth);
    descriptor->stencilAttachmentPixelFormat =
        PipelineFormatCarriesStencil(formats.depth) ? static_cast<MTLPixelFormat>(formats.depth) : MTLPixelFormatInvalid;
    descriptor->sampleCount = formats.sampleCount;
    const GfxBlendState* blend = key.blendState != nullptr ? &key.blendState->sourceState : nullptr;
    descriptor->alphaToCoverageEnabled = formats.sampleCount >= 2 && blend != nullptr && blend->alphaToMask != 0;
    for (int i = 0; i < formats.colorCount && i < kMTLMaxColorAttachments; ++i)
    {
        MTLRenderPipelineColorAttachmentValues& attachment = descriptor->colorAttachments[i];
        // Defaults come first because the loop moves on early for slots without a format, without
        // a blend state or with pass-through blending.
        attachment = MTLRenderPipelineColorAttachmentValues();
        attachment.pixelFormat = static_cast<MTLPixelFormat>(formats.color[i]);
        if (formats.color[i] == 0 || blend == nullptr)
            continue;
        const GfxBlendTargetState& record = blend->Target(i);
        if (PipelineBlendIsPassThrough(record))
            continue;
        // A format that cannot blend does not stop the creation: blending stays off for that
        // attachment and the log gets a message.
        if (IsMetalBlendableFormat(attachment.pixelFormat))
        {
            attachment.blendingEnabled = true;
            attachment.rgbBlendOperation = static_cast<MTLBlendOperation>(GetMetalBlendOperation(record.blendOp));
            attachment.alphaBlendOperation = static_cast<MTLBlendOperation>(GetMetalBlendOperation(record.blendOpAlpha));
            attachment.sourceRGBBlendFactor = static_cast<MTLBlendFactor>(GetMetalBlendFactor(record.srcBlend));
            attachment.sourceAlphaBlendFactor = static_cast<MTLBlendFactor>(GetMetalBlendFactor(record.srcBlendAlpha));
            attachment.destinationRGBBlendFactor = static_cast<MTLBlendFactor>(GetMetalBlendFactor(record.dstBlend));
            attachment.destinationAlphaBlendFactor = static_cast<MTLBlendFactor>(GetMetalBlendFactor(record.dstBlendAlpha));
        }
        else
            ConsolePrintf("Metal: Blending not supported for format %d\n", static_cast<int>(formats.color[i]));
        // The colour mask applies whether or not the format blends: a mask of 0 writes nothing.
        attachment.writeMask = record.writeMask & 0xF;
    }
    descriptor->setVertexFunction(key.vertexProgram->GetFunction(kMetalIdentityRemapKey));
    descriptor->setFragmentFunction(key.fragmentProgram->GetFunction(key.fragmentRemap));
    if (!key.fragmentProgram->GetName().empty())
        descriptor->setLabel(key.fragmentProgram->GetName().c_str());
    MTLVertexDescriptor* vertexDescriptor = new MTLVertexDescriptor();
    if ((key.flags & metal::kPipeKeyTessellation) != 0)
    {
        uint32_t controlPointStride = 0, patchStride = 0;
        PipelineVertexDescriptorFromStageInput(key, descriptor->vertexFunction, *vertexDescriptor,
                                               controlPointStride, patchStride);
        // The strides are known only once the layout is made, so building the state also stores
        // them on the vertex program.
        key.vertexProgram->SetTessellationDataStrides(controlPointStride, patchStride);
    }
    else if (key.declaration != nullptr)
        PipelineVertexDescriptorFromDeclaration(key, *vertexDescriptor);
    descriptor->setVertexDescriptor(vertexDescriptor);
    vertexDescriptor->release();
    if ((key.flags & metal::kPipeKeyTessellation) != 0)
    {
        const MetalProgramHeader& header = key.vertexProgram->GetHeader();
        descriptor->tessellationPartitionMode = static_cast<MTLTessellationPartitionMode>(header.tessellationPartitionMode);
        descriptor->tessellationOutputWindingOrder = static_cast<MTLWinding>(header.tessellationWinding);
        // Caps the factor at 16: a header asking for 64 gets 16, one asking for 8 keeps 8.
        descriptor->maxTessellationFactor = header.maxTessellationFactor < 16 ? header.maxTessellationFactor : 16;
    }
    NSError* error = nullptr;
    MTLRenderPipelineState* state = mtlDevice->newRenderPipelineStateWithDescriptor(descriptor, &error);
    descriptor->release();
    if (error != nullptr)
    {
        char message[1024];
        snprintf(message, sizeof(message), "Metal: Error creating pipeline state (%s): %s\n%s",
                 key.vertexProgram->GetName().c_str(), error->localizedDescription().c_str(), "");
        // Printed through a format string because program names and Metal's messages may contain
        // percent signs.
        ConsolePrintf("%s", message);
    }
    return state;
}
