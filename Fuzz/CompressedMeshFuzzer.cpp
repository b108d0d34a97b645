// The packed mesh record from arbitrary bytes, decoded into a mesh whose index format the first
// byte picks (0, 1 or another value), then packed again at each level and decoded once more.
// A record that does not hold together must be refused without touching the mesh; nothing may
// read or write past a vector or the rebuilt vertices. A first byte with its top bit set reads a
// compressed rotation curve instead, decodes it, packs the keys again and decodes them once more.
#include <cstddef>
#include <cstdint>
#include "Fuzz/FuzzSetup.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/Mesh/CompressedAnimationCurve.h"
#include "Runtime/Graphics/Mesh/CompressedMesh.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Serialize/ArrayTransfer.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/StringTransfer.h"

extern "C" const char* __asan_default_options()
{
    return "leak_check_at_exit=0";
}

namespace
{
Mesh* NewMesh()
{
    Mesh* mesh = NewObjectUnregistered<Mesh>(kMemMesh);
    Object::AllocateInstanceIDAndRegister(mesh);
    mesh->Reset();
    return mesh;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return FuzzStartEngine() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    if ((data[0] & 0x80) != 0)
    {
        CompressedAnimationCurve curve;
        BinaryRead reader(data + 1, size - 1);
        curve.Transfer(reader);
        QuaternionCurve keys;
        if (curve.DecompressRotationCurve(keys))
        {
            CompressedAnimationCurve again;
            again.CompressRotationCurve(keys);
            QuaternionCurve back;
            again.DecompressRotationCurve(back);
        }
        return 0;
    }
    CompressedMesh packed;
    {
        BinaryRead reader(data + 1, size - 1);
        packed.Transfer(reader);
    }
    Mesh* mesh = NewMesh();
    mesh->GetWritableSharedMeshData().m_IndexFormat = data[0] % 3;
    if (CompressedMesh::Decompress(packed, *mesh))
    {
        for (int level = 1; level <= kMaxMeshCompression; ++level)
        {
            CompressedMesh again;
            CompressedMesh::Compress(again, *mesh, kMeshCompressionBits[level]);
            Mesh* copy = NewMesh();
            copy->GetWritableSharedMeshData().m_IndexFormat = mesh->GetSharedMeshData().m_IndexFormat;
            CompressedMesh::Decompress(again, *copy);
            DestroySingleObject(copy);
        }
    }
    DestroySingleObject(mesh);
    return 0;
}
