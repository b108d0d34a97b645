#pragma once
// Meshes for the sample game and for tests: read from glTF 2.0 models (text or binary) or
// generated as simple shapes, built into the engine's Mesh and stored as the one object of a
// serialized file.
//
//   Mesh* mesh = CreateObjectFromCode<Mesh>();
//   if (!BuildMeshFromGltf("Content/Models/Crate.gltf", *mesh, error)) ...
//   WriteMeshAsset(*mesh, options, bytes, error);
//
// glTF attributes become channels (POSITION, NORMAL, TANGENT, COLOR_0, TEXCOORD_0..7, JOINTS_0
// with WEIGHTS_0), each primitive a sub-mesh, the first skin's inverse bind matrices the bind
// poses, and morph targets blend shapes (at most 64 to a mesh, reading no more bytes together
// than the model's buffers hold). Every accessor is checked against its buffer before it is read,
// float values must be finite, indices and joints whole numbers in range, colours of a form glTF
// allows; images are not read. A model that does not hold together, or that a mesh setter
// refuses, is refused with the accessor or buffer view and the reason.
#include <cstdint>
#include <string>
#include <vector>

class Mesh;

struct MeshAssetOptions
{
    bool readable = true;
    // 0 stores the mesh as it is; 1 to 3 its packed form of that level.
    int compression = 0;
    bool bigEndian = false;
    // Not empty: the vertex bytes go to a file of their own, which the mesh names with this path
    // (as the player will open it); the mesh stores only their layout.
    std::string externalStreamPath;
};

// The local ID of the mesh in a file written by WriteMeshAsset.
constexpr int64_t kMeshAssetLocalID = 1;

// The first mesh of the model at path (.gltf text or .glb binary) into mesh, named after the
// glTF mesh (or the file); false with the reason, the mesh left as it was.
bool BuildMeshFromGltf(const std::string& path, Mesh& mesh, std::string& error);
// The same from a model in memory (binary when it starts with "glTF"); buffers named by a
// relative path are looked for in baseFolder.
bool BuildMeshFromGltfBytes(const uint8_t* bytes, size_t size, const std::string& baseFolder, Mesh& mesh,
                            std::string& error);
// One of the shapes "quad", "plane", "cube", "sphere", "cylinder", "capsule" (unit-sized,
// centred, with normals and texture coordinates), or the light volumes of the deferred paths:
// "icosahedron" (coarse) and "icosphere" (fine) enclosing the unit sphere, "pyramid" (apex at the
// origin, base of half-size 1 at z = 1); false for another name.
bool BuildGeneratedMesh(const std::string& shape, Mesh& mesh, std::string& error);
const std::vector<std::string>& GetGeneratedMeshShapes();
// The serialized file holding the mesh with the options applied to it; with an external stream
// its vertex bytes go to streamOut (required then) instead.
bool WriteMeshAsset(Mesh& mesh, const MeshAssetOptions& options, std::vector<uint8_t>& out, std::string& error,
                    std::vector<uint8_t>* streamOut = nullptr);
