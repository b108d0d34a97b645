// A shader's stored form from arbitrary bytes, read into a fresh shader through the plain-stream
// reader and the type-tree-checked reader (the shader's own tree in either byte order, or a stored
// tree taken from the input: older layouts of states, variants and passes), the running
// platform's programs decompressed, every program entry looked up, the shader written again
// (its name tables rebuilt) and built. The first byte picks the mode: bit 0 the other byte
// order; bit 1 a stored tree (blob form) read from the input before the object; with both clear
// also the plain reader. Every refusal must be clean; nothing may crash, hang or allocate by a
// bad count, and no entry may reach past the decompressed programs.
//
// With TEVRA_FUZZ_SEED_DIR set it writes seeds there at start-up, as plain streams (mode 0): a
// shader with a pass, two variants and programs for two platforms, and each shader of the sample
// bundle, compiled from the content's shaders as `DataBuilder bundle` compiles them.
#include <lz4.h>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>
#include "DataBuilder/CompiledShaderAsset.h"
#include "DataBuilder/ShaderCompiler.h"
#include "Fuzz/FuzzSetup.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeBlob.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace
{
TypeTree* s_Tree = nullptr;

Shader* NewShader()
{
    Shader* shader = NewObjectUnregistered<Shader>();
    Object::AllocateInstanceIDAndRegister(shader);
    return shader;
}

void WriteShaderSeed(Shader& shader, const std::string& path)
{
    BinaryWrite writer;
    shader.VirtualTransfer(writer);
    std::string bytes(1, '\0');
    bytes.append(reinterpret_cast<const char*>(writer.GetData()), writer.GetSize());
    std::ofstream(path, std::ios::binary) << bytes;
}

// The bundle's shaders: the built-in ones, and the game's with the fallback linked.
void WriteBundleShaderSeeds(const char* folder)
{
    const char* const files[] = {"Internal-ErrorShader.shader", "Internal-Clear.shader", "Internal-Colored.shader",
                                 "Unlit.shader", "Standard.shader"};
    std::vector<Shader*> shaders;
    std::vector<std::string> names;
    for (const char* file : files)
    {
        ShaderCompileResult compiled;
        std::string error;
        Shader* shader = nullptr;
        if (CompileShaderFile(std::string(TEVRA_CONTENT_SHADERS_FOLDER) + "/" + file, compiled))
            shader = CreateCompiledShaderToWrite(compiled.shader, error);
        if (shader == nullptr)
        {
            fprintf(stderr, "StoredShaderFuzzer: no seed from %s\n", file);
            continue;
        }
        shaders.push_back(shader);
        names.push_back(file);
    }
    std::string error;
    LinkShaderDependencies(shaders, error);
    for (size_t i = 0; i < shaders.size(); ++i)
    {
        WriteShaderSeed(*shaders[i], std::string(folder) + "/shader-" + names[i]);
        DestroySingleObject(shaders[i]);
    }
}

void WriteSeed(const char* folder)
{
    Shader* shader = NewShader();
    shader->SetName("Seed");
    SerializedShader& form = *shader->GetParsedForm();
    form.m_Name = "Fuzz/Seed";
    SerializedPass& pass = form.m_SubShaders.emplace_back().m_Passes.emplace_back();
    pass.m_ProgramMask = 6;
    pass.m_Tags.tags[kTagLightMode] = ShaderTags::GetTagID("ForwardBase");
    for (int slot : {int(kProgramSlotVertex), int(kProgramSlotFragment)})
    {
        SerializedSubProgram& variant = pass.m_Programs[slot].m_SubPrograms.emplace_back();
        variant.m_BlobIndex = uint32_t(slot - 1);
        variant.m_TextureParams.emplace_back().m_NameText = "_MainTex";
        variant.m_Channels.m_Channels.push_back(ShaderBindChannel{0, 0});
    }
    StoredShaderPrograms programs;
    const uint8_t part[] = {2, 0, 0, 0, 20, 0, 0, 0, 4, 0, 0, 0, 24, 0, 0, 0, 4, 0, 0, 0, 'v', 'e', 'r', 't', 'f', 'r', 'a', 'g'};
    for (uint32_t platform : {14u, 21u})
    {
        char packed[128];
        const int size = LZ4_compress_default(reinterpret_cast<const char*>(part), packed, int(sizeof(part)), int(sizeof(packed)));
        programs.platforms.push_back(platform);
        programs.offsets.push_back(uint32_t(programs.compressedBlob.size()));
        programs.compressedLengths.push_back(uint32_t(size));
        programs.decompressedLengths.push_back(uint32_t(sizeof(part)));
        programs.compressedBlob.insert(programs.compressedBlob.end(), packed, packed + size);
    }
    shader->SetStoredProgramsForWriting(programs);
    WriteShaderSeed(*shader, std::string(folder) + "/shader-plain");
    DestroySingleObject(shader);
    WriteBundleShaderSeeds(folder);
}

void Exercise(Shader& shader)
{
    const Shader::Blob& blob = shader.GetDecompressedBlob();
    for (uint32_t index = 0; index < 64; ++index)
    {
        const uint8_t* data = nullptr;
        uint32_t size = 0;
        if (!shader.GetBinaryData(index, data, size))
            continue;
        if (data < blob.data() || data + size > blob.data() + blob.size())
            abort();
    }
    BinaryWrite writer;
    shader.VirtualTransfer(writer);
    shader.AwakeFromLoad(kAwakeFromLoadFromFile);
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
    Shader* shader = NewShader();
    s_Tree = new TypeTree();
    TypeTreeGenerate generate(*s_Tree);
    shader->VirtualTransfer(generate);
    DestroySingleObject(shader);
    if (const char* folder = getenv("TEVRA_FUZZ_SEED_DIR"))
        WriteSeed(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || s_Tree == nullptr)
        return 0;
    const uint8_t mode = data[0];
    const uint32_t options = (mode & 1) ? kTransferSwapEndian : 0;
    if ((mode & 2) == 0)
    {
        if ((mode & 1) == 0)
        {
            Shader* plain = NewShader();
            BinaryRead reader(data + 1, size - 1);
            plain->VirtualTransfer(reader);
            Exercise(*plain);
            DestroySingleObject(plain);
        }
        Shader* checked = NewShader();
        SafeBinaryRead reader(*s_Tree, data + 1, size - 1, options);
        checked->VirtualTransfer(reader);
        Exercise(*checked);
        DestroySingleObject(checked);
        return 0;
    }
    const uint8_t* cursor = data + 1;
    TypeTree stored;
    if (!ReadTypeTree(stored, cursor, data + size, 22, false))
        return 0;
    Shader* shader = NewShader();
    SafeBinaryRead reader(stored, cursor, static_cast<size_t>(data + size - cursor), options);
    shader->VirtualTransfer(reader);
    Exercise(*shader);
    DestroySingleObject(shader);
    return 0;
}
