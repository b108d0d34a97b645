// A sprite's stored form with its render data (rectangles, pivot, scale, the packing settings and
// the shared geometry: sub-meshes, index buffer, vertex data with its channels, bind poses, and in
// older layouts a vertex and index list or a separate skin) read into a fresh sprite: first byte
// bit 0 the other byte order, bit 1 a stored tree from the input (older versions), bit 2 the plain
// reader. The sprite is woken as loaded, its bounds taken every way, its UVs worked out from its
// rectangles and its GPU mesh built on the null device from whatever geometry it holds; what it
// writes must read back unchanged. With TEVRA_FUZZ_SEED_DIR set it writes four seeds there at
// start-up (a textureless quad sprite with a bind pose, in each byte order, through its own tree
// and plainly).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include "Fuzz/FuzzSetup.h"
#include "Fuzz/FuzzStoredForm.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/2D/Common/SpriteDataAccess.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"

namespace
{
TypeTree* s_Tree = nullptr;

struct SeedVertex
{
    Vector3f pos;
    Vector2f uv;
};

void WriteSeeds(const char* folder)
{
    Sprite* sprite = FuzzNewResetObject<Sprite>();
    sprite->SetRect(Rectf(1, 2, 30, 40));
    sprite->SetPixelsToUnits(50.0f);
    sprite->SetPivot(Vector2f(0.25f, 0.75f));
    SpriteRenderData& rd = sprite->GetRenderData();
    rd.textureRect = Rectf(8, 9, 10, 11);
    rd.settingsRaw = kSpriteAllowNoTextureBit | (1u << kSpriteRotationShift);
    const SeedVertex vertices[4] = {{Vector3f(0, 0, 0), Vector2f(0, 0)},
                                    {Vector3f(1, 0, 0), Vector2f(1, 0)},
                                    {Vector3f(1, 1, 0), Vector2f(1, 1)},
                                    {Vector3f(0, 1, 0), Vector2f(0, 1)}};
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    ApplyStoredSpriteGeometry(*rd.m_MeshData, vertices, 4, indices, 6);
    rd.m_MeshData->m_BindPose.push_back(Matrix4x4f::identity);
    FuzzWriteStoredFormSeedsInBothOrders(folder, "sprite", *sprite, 0);
    DestroySingleObject(sprite);
}
} // namespace

extern "C" const char* __asan_default_options()
{
    return "leak_check_at_exit=0";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return FuzzStartStoredFormTarget<Sprite>(s_Tree, 0, &WriteSeeds, [] {
        InstallGfxDevice(*TEVRA_NEW(NullGfxDevice, kMemGfxDevice)());
        return true;
    });
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || s_Tree == nullptr)
        return 0;
    Sprite* sprite = FuzzLoadStoredForm<Sprite>(*s_Tree, data, size);
    for (int flips = 0; flips < 8; ++flips)
        (void)sprite->GetBounds((flips & 1) != 0, (flips & 2) != 0, (flips & 4) != 0);
    sprite->PrepareRenderData(true);
    SpriteRenderData& rd = sprite->GetRenderData();
    rd.UpdateUVs(true, sprite->GetPivot(), sprite->GetRect());
    rd.UpdateGpuMesh();
    if (!FuzzWritesBackUnchanged(*sprite, 0))
        std::abort();
    DestroySingleObject(sprite);
    return 0;
}
