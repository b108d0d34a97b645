// DataBuilder's glTF import over arbitrary bytes (text or binary models): whatever the model
// says about accessors, buffer views, indices, skins and morph targets must be checked before
// it is read; an accepted model becomes a mesh that is written as an asset.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include "DataBuilder/MeshContent.h"
#include "Fuzz/FuzzSetup.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/Mesh/Mesh.h"

extern "C" const char* __asan_default_options()
{
    return "leak_check_at_exit=0";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return FuzzStartEngine() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Mesh* mesh = NewObjectUnregistered<Mesh>(kMemMesh);
    Object::AllocateInstanceIDAndRegister(mesh);
    mesh->Reset();
    std::string error;
    // Side buffers are looked for in a folder that does not exist: only embedded data is read.
    if (BuildMeshFromGltfBytes(data, size, "/nonexistent-tevra-fuzz-folder", *mesh, error))
    {
        std::vector<uint8_t> bytes;
        WriteMeshAsset(*mesh, MeshAssetOptions(), bytes, error);
    }
    DestroySingleObject(mesh);
    return 0;
}
