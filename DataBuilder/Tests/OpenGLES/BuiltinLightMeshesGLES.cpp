/*
 * Sets up the built-in resource table with three rows, then creates a mesh under the instance ID
 * the table gives for each row and fills it with the generated shape of the same index.
 */
#include "DataBuilder/Tests/OpenGLES/BuiltinLightMeshesGLES.h"
#include <gtest/gtest.h>
#include <string>
#include "DataBuilder/MeshContent.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Misc/BuiltinResourceTable.h"

std::vector<Mesh*> InstallBuiltinLightMeshesGLES()
{
    static const BuiltinResourceRow kRows[] = {
        {10212, "icosahedron.fbx", 43}, {10211, "icosphere.fbx", 43}, {10213, "pyramid.fbx", 43}};
    // Paired with kRows by index, so both must keep the same order and length.
    static const char* const kShapes[] = {"icosahedron", "icosphere", "pyramid"};
    BuiltinResourceTable& table = GetBuiltinResources();
    table.InitializeWithResources(kRows, 3);
    std::vector<Mesh*> meshes;
    for (int i = 0; i < 3; ++i)
    {
        const int32_t id = table.GetResourceInstanceID(TypeOf<Mesh>(), kRows[i].name);
        Mesh* mesh = static_cast<Mesh*>(Object::CreateByType(TypeOf<Mesh>(), TypeOf<Mesh>(), id, kMemMesh, kCreateObjectDefault));
        std::string error;
        if (mesh == nullptr || !BuildGeneratedMesh(kShapes[i], *mesh, error))
            ADD_FAILURE() << kRows[i].name << " " << error;
        // A mesh that could not be filled is reported but still returned, so that the caller
        // destroys it.
        if (mesh != nullptr)
            meshes.push_back(mesh);
    }
    return meshes;
}
