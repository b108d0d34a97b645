// A mesh's stored form from arbitrary bytes, read into a fresh mesh, woken as a loaded one and
// uploaded to the null device, then written back and read again. The first byte picks the mode:
// bit 0 the other byte order (checked reader only); bit 1 the plain reader instead of the
// checked one; bit 2 the plain-form option, which ignores the packed record; bit 3 (checked
// reader) the type tree of a version-5 mesh, whose skin records and per-channel vertex arrays
// the reader converts; bit 4 a sprite instead of a mesh (bits 1 and 0 as for meshes), prepared
// with its graphics buffers and measured. Whatever was accepted must upload, write and read back
// without a crash. With TEVRA_FUZZ_SEED_DIR set, start-up writes four seeds there: a plain, a
// packed and a version-5 mesh, and a sprite.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include "Fuzz/FuzzSetup.h"
#include "Fuzz/FuzzStoredForm.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/2D/Common/SpriteDataAccess.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/Tests/OldMeshRecords.h"
#include "Runtime/Serialize/ArrayTransfer.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/MathTransfer.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"

// Runs one mesh or sprite per input through load, wake, graphics use, write and a second read; no
// result is compared, so a finding shows as a crash or sanitizer report. LLVMFuzzerInitialize has
// to run first: it starts the engine, installs the null device and fills the three static type
// trees that later inputs share. LLVMFuzzerTestOneInput then takes the mode from the first byte
// and handles meshes itself or hands the remaining bytes to ReadSprite. The seed writers build
// valid objects and store each with the mode that leads it back through the matching branch.
extern "C" const char* __asan_default_options()
{
    return "leak_check_at_exit=0";
}

namespace
{
// The fields of a version-5 mesh that the checked reader converts.
struct LegacyMesh
{
    core::string name{"Legacy"};
    uint8_t compression = 0;
    int32_t indexFormat = 0;
    dynamic_array<uint8_t> indexBuffer{kMemTempAlloc};
    dynamic_array<OldSkinRecord> skin{kMemTempAlloc};
    dynamic_array<Vector3f> vertices{kMemTempAlloc};
    dynamic_array<Vector2f> uv{kMemTempAlloc};
    dynamic_array<Vector2f> uv1{kMemTempAlloc};
    dynamic_array<Vector4f> tangents{kMemTempAlloc};
    dynamic_array<Vector3f> normals{kMemTempAlloc};
    dynamic_array<OldColorRecord> colors{kMemTempAlloc};

    // Serves both the type tree generator and the seed writer, so the legacy tree and the legacy
    // seed agree on field order and names. Reordering or renaming a field here changes both
    // together.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Only transfer classes that offer SetVersion get the call; for the others the line is
        // compiled out, so one template fits them all.
        if constexpr (requires { transfer.SetVersion(int16_t{5}); })
            transfer.SetVersion(5);
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(compression, "m_MeshCompression");
        transfer.Transfer(indexFormat, "m_IndexFormat");
        transfer.Transfer(indexBuffer, "m_IndexBuffer");
        transfer.Transfer(skin, "m_Skin");
        transfer.Transfer(vertices, "m_Vertices");
        transfer.Transfer(uv, "m_UV");
        transfer.Transfer(uv1, "m_UV1");
        transfer.Transfer(tangents, "m_Tangents");
        transfer.Transfer(normals, "m_Normals");
        transfer.Transfer(colors, "m_Colors");
    }
};

// Filled once at start-up and kept for the whole process. If the engine fails to start they stay
// null, which is why the entry point tests s_Tree before doing anything.
TypeTree* s_Tree = nullptr;
TypeTree* s_LegacyTree = nullptr;
TypeTree* s_SpriteTree = nullptr;

struct SeedSpriteVertex
{
    Vector3f pos;
    Vector2f uv;
};

// The caller owns the result and ends it with DestroySingleObject. Unlike NewMesh, no Reset is
// called here.
Sprite* NewSprite()
{
    Sprite* sprite = NewObjectUnregistered<Sprite>(kMemBaseObject);
    Object::AllocateInstanceIDAndRegister(sprite);
    return sprite;
}

void WriteSpriteSeed(const char* folder)
{
    Sprite* sprite = NewSprite();
    sprite->SetName("Seed");
    sprite->SetRect(Rectf(0, 0, 64, 32));
    sprite->GetAtlasTags().push_back(core::string("ui"));
    SpriteRenderData& rd = sprite->GetRenderData();
    rd.textureRect = Rectf(0, 0, 64, 32);
    rd.settingsRaw = kSpriteAllowNoTextureBit;
    // The corners match the 64 by 32 rect set above, and the two triangles share the diagonal from
    // vertex 0 to vertex 2.
    const SeedSpriteVertex vertices[4] = {
        {{0, 0, 0}, {0, 0}}, {{64, 0, 0}, {1, 0}}, {{64, 32, 0}, {1, 1}}, {{0, 32, 0}, {0, 1}}};
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    ApplyStoredSpriteGeometry(*rd.m_MeshData, vertices, 4, indices, 6);
    BinaryWrite writer;
    sprite->VirtualTransfer(writer);
    // Mode 16 sets the sprite bit alone, so the seed goes through the checked reader in the
    // writer's own byte order.
    FuzzWriteStoredFormSeed(folder, "sprite-quad", 16, writer);
    DestroySingleObject(sprite);
}

// Expects data already past the mode byte. Bit 3 has no effect here, and bit 0 counts only when
// bit 1 is clear: mode 19 reads plainly without swapping, mode 17 reads swapped through the sprite
// tree.
void ReadSprite(const uint8_t* data, size_t size, uint8_t mode, uint32_t options)
{
    Sprite* sprite = NewSprite();
    if ((mode & 2) != 0)
    {
        BinaryRead plain(data, size, options);
        sprite->VirtualTransfer(plain);
    }
    else
    {
        if (mode & 1)
            options |= kTransferSwapEndian;
        SafeBinaryRead reader(*s_SpriteTree, data, size, options);
        sprite->VirtualTransfer(reader);
    }
    sprite->AwakeFromLoad(kAwakeFromLoadFromFile);
    // The settings were just read from the input, so the bit is set again after loading and before
    // the render data is prepared; it therefore also ends up in the written form.
    sprite->GetRenderData().settingsRaw |= kSpriteAllowNoTextureBit;
    sprite->PrepareRenderData(true);
    sprite->GetBounds(true, false, true);
    BinaryWrite writer;
    sprite->VirtualTransfer(writer);
    Sprite* again = NewSprite();
    BinaryRead reader(writer.GetData(), writer.GetSize());
    again->VirtualTransfer(reader);
    DestroySingleObject(again);
    DestroySingleObject(sprite);
}

// Leaves uv1 and tangents empty, so the seed also carries zero-length channels beside the
// four-element ones.
void WriteLegacySeed(const char* folder)
{
    LegacyMesh legacy;
    const Vector3f positions[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    legacy.vertices.assign(positions, positions + 4);
    legacy.normals.resize_initialized(4, Vector3f(0, 0, 1));
    legacy.uv.resize_initialized(4, Vector2f(0.5f, 0.5f));
    legacy.colors.resize_initialized(4, OldColorRecord{0xFF8040FFu});
    legacy.skin.resize_initialized(4, OldSkinRecord{{1, 0, 0, 0}, {0, 0, 0, 0}});
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    // The index buffer is stored as raw bytes: six 16-bit indices become 12 bytes.
    legacy.indexBuffer.assign(reinterpret_cast<const uint8_t*>(indices), reinterpret_cast<const uint8_t*>(indices + 6));
    BinaryWrite writer;
    legacy.Transfer(writer);
    // Mode 8 picks the legacy tree in LLVMFuzzerTestOneInput; under mode 0 these bytes would be
    // read against the current mesh's layout.
    FuzzWriteStoredFormSeed(folder, "legacy-skinned-quad", 8, writer);
}

Mesh* NewMesh()
{
    Mesh* mesh = NewObjectUnregistered<Mesh>(kMemMesh);
    Object::AllocateInstanceIDAndRegister(mesh);
    mesh->Reset();
    return mesh;
}

// Both callers store mode 0, the checked reader with the current tree; the plain and packed seeds
// differ only in name and compression setting.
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
    // Zero-initialised, so boneIndex[0] stays 0: each vertex is weighted 0.75 to bone 0 and 0.25
    // to bone 1, adding up to 1.
    BoneWeights4 weights[4] = {};
    for (int v = 0; v < 4; ++v)
        weights[v].weight[0] = 0.75f, weights[v].weight[1] = 0.25f, weights[v].boneIndex[1] = 1;
    mesh->SetBoneWeights(weights, 4);
    mesh->SetMeshCompression(compression);
    BinaryWrite writer;
    mesh->VirtualTransfer(writer);
    FuzzWriteStoredFormSeed(folder, name, 0, writer);
    DestroySingleObject(mesh);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (!FuzzStartEngine())
        return 1;
    SetGfxThreadingMode(0);
    // Installed before any mesh or sprite is made, so that later uploads have a device to go to.
    InstallGfxDevice(*TEVRA_NEW(NullGfxDevice, kMemGfxDevice)());
    Mesh* mesh = NewMesh();
    s_Tree = new TypeTree();
    TypeTreeGenerate generate(*s_Tree);
    // A transfer into the generator records the layout instead of data, so a freshly reset mesh is
    // enough to describe the current form.
    mesh->VirtualTransfer(generate);
    DestroySingleObject(mesh);
    s_LegacyTree = new TypeTree();
    LegacyMesh legacy;
    TypeTreeGenerate legacyGenerate(*s_LegacyTree);
    // The root is given the type of Mesh although the fields come from LegacyMesh, because a real
    // Mesh is what later reads through this tree.
    legacyGenerate.TransferRoot(legacy, TypeOf<Mesh>());
    Sprite* sprite = NewSprite();
    s_SpriteTree = new TypeTree();
    TypeTreeGenerate spriteGenerate(*s_SpriteTree);
    sprite->VirtualTransfer(spriteGenerate);
    DestroySingleObject(sprite);
    if (const char* seeds = std::getenv("TEVRA_FUZZ_SEED_DIR"))
    {
        WriteSeed(seeds, "plain-skinned-quad", 0);
        WriteSeed(seeds, "packed-skinned-quad", 2);
        WriteLegacySeed(seeds);
        WriteSpriteSeed(seeds);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || s_Tree == nullptr)
        return 0;
    const uint8_t mode = data[0];
    uint32_t options = (mode & 4) ? 0x4000u : 0u;
    // Tested before the mesh branches, so a sprite input never reaches the legacy tree: mode 24 is
    // still a sprite.
    if ((mode & 16) != 0)
    {
        ReadSprite(data + 1, size - 1, mode, options);
        return 0;
    }
    Mesh* mesh = NewMesh();
    if ((mode & 2) != 0)
    {
        BinaryRead plain(data + 1, size - 1, options);
        mesh->VirtualTransfer(plain);
    }
    else
    {
        // Swapping is set only on this path, so mode 3 reads plainly in native order while mode 9
        // reads the legacy tree swapped.
        if (mode & 1)
            options |= kTransferSwapEndian;
        SafeBinaryRead reader((mode & 8) != 0 ? *s_LegacyTree : *s_Tree, data + 1, size - 1, options);
        mesh->VirtualTransfer(reader);
    }
    mesh->AwakeFromLoad(kAwakeFromLoadFromFile);
    VertexStreamSet streams;
    mesh->GetVertexStreams(streams, nullptr);
    // Comes after the streams are fetched, so the upload runs with the readability the load left,
    // and only the write sees it forced on.
    mesh->SetIsReadable(true);
    BinaryWrite writer;
    mesh->VirtualTransfer(writer);
    Mesh* again = NewMesh();
    // The writer used default options, so the plain reader can take its bytes back in native order
    // without a tree. The second mesh is read but not woken.
    BinaryRead reader(writer.GetData(), writer.GetSize());
    again->VirtualTransfer(reader);
    DestroySingleObject(again);
    DestroySingleObject(mesh);
    return 0;
}
