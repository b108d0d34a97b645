// A mesh's stored form from arbitrary bytes, read into a fresh mesh, woken as a loaded one and
// uploaded to the null device, then written back and read again. The first byte picks the mode:
// bit 0 the other byte order (checked reader only); bit 1 the plain reader instead of the
// checked one; bit 2 the plain-form option, which ignores the packed record. Whatever was
// accepted must upload, write and read back without a crash.
// With TEVRA_FUZZ_SEED_DIR set, start-up writes two seeds there: a plain and a packed mesh.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include "Fuzz/FuzzSetup.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"

extern "C" const char* __asan_default_options()
{
    return "leak_check_at_exit=0";
}

namespace
{
TypeTree* s_Tree = nullptr;

Mesh* NewMesh()
{
    Mesh* mesh = NewObjectUnregistered<Mesh>(kMemMesh);
    Object::AllocateInstanceIDAndRegister(mesh);
    mesh->Reset();
    return mesh;
}

void WriteSeed(const char* folder, const char* name, int compression)
{
    Mesh* mesh = NewMesh();
    const Vector3f positions[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const Vector3f normals[4] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
    mesh->SetVertices(positions, 4);
    mesh->SetNormals(normals, 4);
    mesh->SetSubMeshCount(1, false);
    mesh->SetIndices(indices, 6, 0, kMeshTopologyTriangles, 0, 0);
    BoneWeights4 weights[4] = {};
    for (int v = 0; v < 4; ++v)
        weights[v].weight[0] = 0.75f, weights[v].weight[1] = 0.25f, weights[v].boneIndex[1] = 1;
    mesh->SetBoneWeights(weights, 4);
    mesh->SetMeshCompression(compression);
    BinaryWrite writer;
    mesh->VirtualTransfer(writer);
    std::ofstream out(std::string(folder) + "/" + name, std::ios::binary);
    const char mode = 0;
    out.write(&mode, 1);
    out.write(reinterpret_cast<const char*>(writer.GetData()), std::streamsize(writer.GetSize()));
    DestroySingleObject(mesh);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (!FuzzStartEngine())
        return 1;
    SetGfxThreadingMode(0);
    InstallGfxDevice(*TEVRA_NEW(NullGfxDevice, kMemGfxDevice)());
    Mesh* mesh = NewMesh();
    s_Tree = new TypeTree();
    TypeTreeGenerate generate(*s_Tree);
    mesh->VirtualTransfer(generate);
    DestroySingleObject(mesh);
    if (const char* seeds = std::getenv("TEVRA_FUZZ_SEED_DIR"))
    {
        WriteSeed(seeds, "plain-skinned-quad", 0);
        WriteSeed(seeds, "packed-skinned-quad", 2);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || s_Tree == nullptr)
        return 0;
    const uint8_t mode = data[0];
    uint32_t options = (mode & 4) ? 0x4000u : 0u;
    Mesh* mesh = NewMesh();
    if ((mode & 2) != 0)
    {
        BinaryRead plain(data + 1, size - 1, options);
        mesh->VirtualTransfer(plain);
    }
    else
    {
        if (mode & 1)
            options |= kTransferSwapEndian;
        SafeBinaryRead reader(*s_Tree, data + 1, size - 1, options);
        mesh->VirtualTransfer(reader);
    }
    mesh->AwakeFromLoad(kAwakeFromLoadFromFile);
    VertexStreamSet streams;
    mesh->GetVertexStreams(streams, nullptr);
    mesh->SetIsReadable(true);
    BinaryWrite writer;
    mesh->VirtualTransfer(writer);
    Mesh* again = NewMesh();
    BinaryRead reader(writer.GetData(), writer.GetSize());
    again->VirtualTransfer(reader);
    DestroySingleObject(again);
    DestroySingleObject(mesh);
    return 0;
}
