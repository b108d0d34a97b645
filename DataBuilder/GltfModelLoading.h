#pragma once
// Opening a glTF 2.0 model (tinygltf) for DataBuilder's importers: text (.gltf) or binary (.glb,
// or bytes starting with "glTF"), with embedded or side buffers. Images are never read.
//
//   tinygltf::Model model;
//   if (!LoadGltfModel("Content/Models/Mech.gltf", model, error)) ...
#include <cstddef>
#include <cstdint>
#include <string>

namespace tinygltf
{
class Model;
}

// False with tinygltf's reason (or "is not a glTF 2.0 model") for a file it cannot load.
bool LoadGltfModel(const std::string& path, tinygltf::Model& model, std::string& error);
// The same from bytes in memory; buffers named by a relative path are looked for in baseFolder.
bool LoadGltfModelFromBytes(const uint8_t* bytes, size_t size, const std::string& baseFolder, tinygltf::Model& model,
                            std::string& error);
// The file name of path without its folder and extension ("Content/Models/Mech.gltf": "Mech").
std::string GltfModelFileStem(const std::string& path);
