// A compute shader's stored form from arbitrary bytes, read into a fresh asset through the
// plain-stream reader or the type-tree-checked reader (its own tree in either byte order; the
// first byte picks: bit 0 the other byte order, bit 1 the checked reader), then awakened on the
// null device as a loaded asset would be on a device with compute: kernels created with their
// limits, every stored parameter set with more bytes than it holds, every resource bound, every
// kernel dispatched, and the asset written again. Nothing may crash, hang, allocate by a bad
// count or write outside the staging buffer.
//
// With TEVRA_FUZZ_SEED_DIR set it writes seeds there at start-up (mode 0): the built-in skinning
// and blend-shape shaders compiled from the content, their OpenGL ES variant copied for the null
// device.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>
#include "DataBuilder/ShaderCompiler.h"
#include "Fuzz/FuzzSetup.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
TypeTree* s_Tree = nullptr;
NullGfxDevice* s_Device = nullptr;

ComputeShader* NewComputeShader()
{
    ComputeShader* shader = NewObjectUnregistered<ComputeShader>();
    Object::AllocateInstanceIDAndRegister(shader);
    return shader;
}

void WriteSeeds(const char* folder)
{
    for (const char* file : {"Internal-Skinning.compute", "Internal-BlendShape.compute"})
    {
        ComputeCompileResult compiled;
        if (!CompileComputeShaderFile(std::string(TEVRA_CONTENT_SHADERS_FOLDER) + "/" + file, compiled))
            continue;
        ComputeShader* shader = NewComputeShader();
        shader->SetName(file);
        ComputeShaderVariant null = compiled.metal;
        null.targetRenderer = kGfxRendererNull;
        shader->GetVariants().push_back(compiled.gles);
        shader->GetVariants().push_back(compiled.metal);
        shader->GetVariants().push_back(null);
        BinaryWrite writer;
        shader->VirtualTransfer(writer);
        std::string bytes(1, '\0');
        bytes.append(reinterpret_cast<const char*>(writer.GetData()), writer.GetSize());
        std::ofstream(std::string(folder) + "/compute-" + file, std::ios::binary) << bytes;
        DestroySingleObject(shader);
    }
}

void Exercise(ComputeShader& shader)
{
    shader.AwakeFromLoad(kAwakeFromLoadFromFile);
    std::vector<uint8_t> bytes(4096, 0x41);
    for (const ComputeShaderVariant& variant : shader.GetVariants())
        for (const ComputeShaderCB& cb : variant.constantBuffers)
            for (const ComputeShaderParam& p : cb.params)
            {
                shader.SetValueParam(p.name.index, uint32_t(bytes.size()), bytes.data(), 0);
                shader.SetValueParam(p.name.index, 4, bytes.data(), ComputeShader::kSetKeepUnset);
            }
    const ComputeShaderVariant& running = shader.GetVariant(ComputeShader::kRunningDeviceRenderer, 0);
    for (int k = 0; k < shader.GetKernelCount() && size_t(k) < running.kernels.size(); ++k)
    {
        const ComputeShaderKernel& kernel = running.kernels[size_t(k)];
        for (const ComputeShaderResource& r : kernel.inBuffers)
            shader.SetBufferParam(k, r.name.index, 1);
        for (const ComputeShaderResource& r : kernel.outBuffers)
            shader.SetBufferParam(k, r.name.index, 2);
        for (const ComputeShaderResource& r : kernel.textures)
            shader.SetTextureParam(k, r.name.index, 3, r.texDimension, 0);
        shader.Dispatch(k, 1, 1, 1);
        shader.DispatchIndirect(k, 4, 0);
    }
    BinaryWrite writer;
    shader.VirtualTransfer(writer);
}
} // namespace

extern "C" const char* __asan_default_options()
{
    return "leak_check_at_exit=0";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (!FuzzStartEngine())
        return 1;
    s_Device = new NullGfxDevice();
    SetGfxDevice(s_Device);
    GetGraphicsCaps().shaderCapsFlags |= kShaderCapsCompute;
    ComputeShader* shader = NewComputeShader();
    s_Tree = new TypeTree();
    TypeTreeGenerate generate(*s_Tree);
    shader->VirtualTransfer(generate);
    DestroySingleObject(shader);
    if (const char* folder = getenv("TEVRA_FUZZ_SEED_DIR"))
        WriteSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || s_Tree == nullptr)
        return 0;
    const uint8_t mode = data[0];
    ComputeShader* shader = NewComputeShader();
    if ((mode & 2) == 0)
    {
        BinaryRead reader(data + 1, size - 1);
        shader->VirtualTransfer(reader);
    }
    else
    {
        SafeBinaryRead reader(*s_Tree, data + 1, size - 1, (mode & 1) ? kTransferSwapEndian : 0);
        shader->VirtualTransfer(reader);
    }
    Exercise(*shader);
    DestroySingleObject(shader);
    return 0;
}
