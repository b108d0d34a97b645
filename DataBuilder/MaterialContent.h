#pragma once
// Material assets for the sample game and for tests: a JSON description of every stored field
// of a material, built into the engine's Material and stored as the one object of a serialized
// file. Shaders and textures live in other files and are named by (file, local ID).
//
//   {
//     "name": "Crate",
//     "shader": {"file": "globalgamemanagers.assets", "localID": 3},
//     "keywords": "_NORMALMAP _EMISSION",
//     "lightmapFlags": 4, "enableInstancingVariants": false, "doubleSidedGI": false,
//     "renderQueue": -1,
//     "tags": {"RenderType": "Opaque"},
//     "disabledPasses": ["ShadowCaster"],
//     "textures": {"_MainTex": {"texture": {"file": "sharedassets0.assets", "localID": 2},
//                               "scale": [1, 1], "offset": [0, 0]}},
//     "floats": {"_Glossiness": 0.5},
//     "colors": {"_Color": [1, 1, 1, 1]}
//   }
//
// Every field but "name" may be left out (no shader, no keywords, lightmap flags 4, both flags
// off, the shader's queue, no tags, no disabled passes, no saved values); a field the material
// does not have, a value of the wrong kind or out of range refuses the description with the
// reason.
#include <cstdint>
#include <string>
#include <vector>
#include "Platform/Foundation/RapidJson.h"

class Material;
class Object;
class SerializedFileWriter;
class Shader;
class Texture;

struct MaterialAssetOptions
{
    bool bigEndian = false;
};

// The local ID of the material in a file written by WriteMaterialAsset.
constexpr int64_t kMaterialAssetLocalID = 1;

// The serialized file holding the material the description (JSON text) describes; false with
// the reason.
bool WriteMaterialAsset(const std::string& description, const MaterialAssetOptions& options, std::vector<uint8_t>& out,
                        std::string& error);

// Names a description may use in place of (file, local ID) references: "shader": "Lit/Diffuse"
// and a texture's "texture": "textures/ground" (the content's own materials). The objects
// returned are known to the writer (its own objects, or stand-ins mapped onto its externals).
class MaterialNameResolver
{
public:
    virtual ~MaterialNameResolver() = default;
    // Null for a name it does not know.
    virtual Shader* FindShader(const std::string& name) = 0;
    virtual Texture* FindTexture(const std::string& path) = 0;
};

// The material a parsed description describes, built into material for the writer; references
// become stand-ins (kept in standIns, destroyed by the caller) mapped onto the writer's
// externals. With names, a "comment" is allowed and names are resolved through it. False with
// the reason.
bool BuildMaterialFromDescription(const rapidjson::Value& description, Material& material, SerializedFileWriter& writer,
                                  std::vector<Object*>& standIns, MaterialNameResolver* names, std::string& error);
