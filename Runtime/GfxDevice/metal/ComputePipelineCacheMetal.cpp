/*
 * Turns a kernel, optionally paired with a vertex program and its vertex layout, into a compute
 * pipeline state and remembers the result. A caller starts from MakeComputePipelineKeyMetal, fills
 * in the stage-input fields if it needs them and passes the key to Get. On a miss, Get has
 * BuildComputeStageInputMetal translate the key into Metal's stage-input layout when the system
 * supports pipeline descriptors. Keys are ordered by their raw bytes, so each byte has to be well
 * defined.
 */
#include "Runtime/GfxDevice/metal/ComputePipelineCacheMetal.h"
#include <cstdio>
#include <cstring>
#include "Platform/Foundation/NSError.h"
#include "Platform/Metal/MTLDevice.h"
#include "Platform/Metal/MTLLibrary.h"
#include "Platform/Metal/MTLStateDescriptors.h"
#include "Platform/Metal/MTLStates.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalVertexFormats.h"
#include "Runtime/GfxDevice/metal/VertexDeclarationMetal.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Shaders/GraphicsCaps.h"

ComputePipelineKeyMetal MakeComputePipelineKeyMetal(MTLFunction* function)
{
    ComputePipelineKeyMetal key;
    // Clears the padding too: KeyLessMetal compares whole keys with memcmp, and stray padding
    // bytes would make equal keys miss each other.
    memset(static_cast<void*>(&key), 0, sizeof(key));
    key.function = function;
    // Unbound has to be set explicitly, because a stride of 0 already means a stream read as a
    // constant.
    memset(key.strides, kComputePipelineUnusedStream, sizeof(key.strides));
    return key;
}

void BuildComputeStageInputMetal(const ComputePipelineKeyMetal& key, MTLStageInputOutputValues& out)
{
    out = MTLStageInputOutputValues();
    if (key.vertexProgram == nullptr || key.declaration == nullptr)
        return;
    const VertexChannelsInfo& channels = key.declaration->GetChannels();
    const uint32_t mask = static_cast<uint32_t>(key.vertexProgram->GetVertexInputSourceMask());
    bool streamUsed[8] = {};
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        const int attribute = key.vertexProgram->GetVertexInput(channel);
        // Skips channels the program does not read and attributes that would index past the
        // descriptor's array.
        if ((mask & (1u << channel)) == 0 || attribute < 0 || attribute >= kMTLMaxVertexAttributes)
            continue;
        const ChannelInfo& info = channels.channels[channel];
        if (info.stream >= 8)
            continue;
        MTLAttributeValues& values = out.attributes[attribute];
        values.format = GetMetalVertexFormat(info.format, info.GetDimension());
        values.offset = info.offset;
        // Streams occupy consecutive buffer slots: with firstBufferIndex 10, stream 2 is read from
        // slot 12.
        values.bufferIndex = uint64_t(key.firstBufferIndex) + info.stream;
        streamUsed[info.stream] = true;
    }
    for (int stream = 0; stream < 8; ++stream)
    {
        const uint8_t stride = key.strides[stream];
        const int layout = key.firstBufferIndex + stream;
        // A layout is written only for a stream that is bound and that some attribute reads.
        if (stride == kComputePipelineUnusedStream || !streamUsed[stream] || layout >= kMTLMaxVertexBufferLayouts)
            continue;
        MTLBufferLayoutValues& values = out.layouts[layout];
        // A stride of 0 becomes a constant step with rate 0, so every thread reads the same
        // element, and the layout gets a stride of 16 instead of 0. A stride of 24 stays 24 with
        // rate 1 and advances with the thread's x position, going through the index buffer when
        // the key has an index type.
        values.stride = stride != 0 ? stride : 16;
        values.stepFunction = stride == 0          ? MTLStepFunctionConstant
                              : key.indexType != 0 ? MTLStepFunctionThreadPositionInGridXIndexed
                                                   : MTLStepFunctionThreadPositionInGridX;
        values.stepRate = stride != 0 ? 1 : 0;
    }
    if (key.indexType != 0)
    {
        out.indexType = key.indexType == 4 ? MTLIndexTypeUInt32 : MTLIndexTypeUInt16;
        out.indexBufferIndex = key.firstBufferIndex > 0 ? key.firstBufferIndex - 1u : 0u;
    }
}

bool ComputePipelineCacheMetal::KeyLessMetal::operator()(const ComputePipelineKeyMetal& a,
                                                         const ComputePipelineKeyMetal& b) const
{
    return memcmp(&a, &b, sizeof(ComputePipelineKeyMetal)) < 0;
}

MTLComputePipelineState* ComputePipelineCacheMetal::Get(MTLDevice* device, const ComputePipelineKeyMetal& key)
{
    auto found = m_States.find(key);
    if (found != m_States.end())
        return found->second;
    // Nothing is cached for a missing device or function, so a later call with a device can still
    // succeed.
    if (device == nullptr || key.function == nullptr)
        return nullptr;
    const GraphicsCaps& caps = GetGraphicsCaps();
    NSError* error = nullptr;
    MTLComputePipelineState* state = nullptr;
    if (caps.metalCaps.hasComputePipelineDescriptors)
    {
        MTLComputePipelineDescriptor* descriptor = new MTLComputePipelineDescriptor();
        descriptor->setComputeFunction(key.function);
        if (caps.metalCaps.hasFunctionLabels && !key.function->label().empty())
            descriptor->setLabel(key.function->label().c_str());
        if (key.vertexProgram != nullptr)
        {
            MTLStageInputOutputDescriptor* stageInput = new MTLStageInputOutputDescriptor();
            BuildComputeStageInputMetal(key, *stageInput);
            descriptor->setStageInputDescriptor(stageInput);
            // The pipeline descriptor keeps its own reference, so the one from new is given up
            // here.
            stageInput->release();
        }
        state = device->newComputePipelineStateWithDescriptor(descriptor, &error);
        descriptor->release();
    }
    else
        state = device->newComputePipelineStateWithFunction(key.function, &error);
    if (error != nullptr)
    {
        char message[1024];
        snprintf(message, sizeof(message), "Metal: Error creating compute pipeline state: %s\n%s\n",
                 error->localizedDescription().c_str(), "");
        ConsolePrintf("%s", message);
    }
    // The key holds the function by address. Retaining it keeps that address from being reused by
    // another function while the entry exists; EraseState and Clear release it again.
    key.function->retain();
    m_States.emplace(key, state);
    return state;
}

void ComputePipelineCacheMetal::EraseState(MTLComputePipelineState* state)
{
    // Null is the cached result of failed builds, so matching on it would drop those entries and
    // release a null state.
    if (state == nullptr)
        return;
    for (auto it = m_States.begin(); it != m_States.end();)
    {
        if (it->second != state)
        {
            ++it;
            continue;
        }
        // The function is reached through the key, so both releases come before the erase. The
        // loop then goes on, since it removes every entry that holds the state.
        it->first.function->release();
        it->second->release();
        it = m_States.erase(it);
    }
}

void ComputePipelineCacheMetal::Clear()
{
    for (auto& entry : m_States)
    {
        entry.first.function->release();
        // Failed builds are stored as null and own only their function reference.
        if (entry.second != nullptr)
            entry.second->release();
    }
    m_States.clear();
}
