#pragma once
// The records a compute shader asset holds: per compiled renderer and level one variant, with its
// kernels (code, thread-group size, the resources they bind) and the layouts of the constant
// buffers the kernels name. Records made by growing an array start with the values their
// defaults give here (a resource all -1, a parameter and a buffer named -1 with zeros).
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"

struct ComputeShaderResource
{
    FastPropertyName name;
    FastPropertyName generatedName;
    int32_t bindPoint = -1;
    int32_t samplerBindPoint = -1;
    // Never stored: filled by the device when it resolves the kernel (on OpenGL ES a buffer's
    // hidden-counter binding, index then byte offset); -1 otherwise.
    int32_t runtimeWords[2] = {-1, -1};
    // The dimension the kernel expects; -1 for any.
    int32_t texDimension = -1;
};

struct ComputeShaderBuiltinSampler
{
    uint32_t sampler = 0;
    int32_t bindPoint = 0;
};

struct ComputeShaderParam
{
    FastPropertyName name;
    // 0 float, 1 int, 4 int, 5 unsigned (others are copied as bytes).
    int32_t type = 0;
    int32_t offset = 0;
    int32_t arraySize = 0;
    int32_t rowCount = 0;
    int32_t colCount = 0;
};

struct ComputeShaderCB
{
    FastPropertyName name;
    int32_t byteSize = 0;
    dynamic_array<ComputeShaderParam> params;
};

struct ComputeShaderKernel
{
    FastPropertyName name;
    dynamic_array<ComputeShaderResource> cbs;
    dynamic_array<ComputeShaderResource> textures;
    dynamic_array<ComputeShaderBuiltinSampler> builtinSamplers;
    dynamic_array<ComputeShaderResource> inBuffers;
    dynamic_array<ComputeShaderResource> outBuffers;
    // The compiled kernel for the variant's renderer, handed to the device unchanged.
    dynamic_array<uint8_t> code;
    uint32_t threadGroupSize[3] = {0, 0, 0};
};

struct ComputeShaderVariant
{
    int32_t targetRenderer = 0;
    int32_t targetLevel = 0;
    dynamic_array<ComputeShaderKernel> kernels;
    dynamic_array<ComputeShaderCB> constantBuffers;
    // False: a device that inspects the compiled program rebuilds the kernels' resource lists.
    bool resourcesResolved = false;
};
