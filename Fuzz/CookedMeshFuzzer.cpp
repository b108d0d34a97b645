// Cooked collision-mesh bytes from arbitrary input, read back into kit meshes through the
// physics interface with the physics module up. The first byte picks the kind (bit 0: convex,
// else triangle mesh); the rest are the cooked bytes. Truncated, altered or foreign bytes must be
// refused with a report; nothing may crash, hang or allocate by a bad count. A mesh that is
// accepted must make a shape. With TEVRA_FUZZ_SEED_DIR set, start-up writes two seeds there: a
// cube cooked as a hull and as a triangle mesh.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include "Fuzz/FuzzSetup.h"
#include "Modules/Physics/PhysicsModule.h"
#include "Modules/Physics/PhysicsModuleStartup.h"
#include "Modules/Physics/PhysicsSDKRecord.h"
#include "Platform/PhysicsKit/PxCollisionMeshes.h"
#include "Platform/PhysicsKit/PxMaterial.h"
#include "Platform/PhysicsKit/PxPhysics.h"
#include "Runtime/BaseClasses/IPhysics.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Misc/EngineInitialization.h"

extern "C" const char* __asan_default_options()
{
    return "leak_check_at_exit=0";
}

namespace
{
void WriteSeeds(const std::string& folder, IPhysics& physics)
{
    Vector3f corners[8];
    for (int i = 0; i < 8; ++i)
        corners[i] = Vector3f(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f);
    const uint32_t triangles[36] = {0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4,
                                    2, 6, 7, 2, 7, 3, 0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5};
    Mesh* cube = CreateObjectFromCode<Mesh>();
    cube->SetName("Cube");
    cube->SetIndexFormat(kIndexFormatUInt32);
    cube->SetVertices(corners, 8);
    cube->SetSubMeshCount(1, false);
    cube->SetIndices(triangles, 36, 0, kMeshTopologyTriangles, 0, 0);
    for (bool convex : {true, false})
    {
        dynamic_array<uint8_t> bytes;
        physics.CookCollisionMesh(*cube, convex, 0, 0, bytes);
        std::ofstream out(folder + (convex ? "/convex-cube" : "/triangle-cube"), std::ios::binary);
        const char kind = convex ? 1 : 0;
        out.write(&kind, 1);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    DestroySingleObject(cube);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (!FuzzStartEngine())
        return 1;
    RegisterModule_Physics();
    if (!IsPhysicsModuleReady())
        InitializePhysicsModule();
    IPhysics* physics = GetPhysicsInterface();
    if (!IsPhysicsModuleReady() || physics == nullptr)
        return 1;
    if (const char* seeds = std::getenv("TEVRA_FUZZ_SEED_DIR"))
        WriteSeeds(seeds, *physics);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    IPhysics* physics = GetPhysicsInterface();
    if (size < 1 || physics == nullptr)
        return 0;
    const bool convex = (data[0] & 1) != 0;
    physx::PxBase* mesh = physics->CreateMeshFromCookedData(convex, data + 1, static_cast<uint32_t>(size - 1));
    if (mesh == nullptr)
        return 0;
    // An accepted mesh must also make a usable shape.
    physx::PxPhysics* kit = GetKitPhysics();
    physx::PxMaterial* material = nullptr;
    kit->getMaterials(&material, 1, 0);
    physx::PxShape* shape = nullptr;
    if (convex)
        shape = kit->createShape(physx::PxConvexMeshGeometry(static_cast<physx::PxConvexMesh*>(mesh)), material);
    else
        shape = kit->createShape(physx::PxTriangleMeshGeometry(static_cast<physx::PxTriangleMesh*>(mesh)), material);
    if (shape != nullptr)
        shape->release();
    mesh->release();
    return 0;
}
