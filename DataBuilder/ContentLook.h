#pragma once
// The game content's look: its materials and the meshes its objects show, made into engine
// objects for each file that draws them.
//
// Materials are files of the content's "Materials" folder, one a material named after its file
// ("Materials/Ground.json" is "Ground"), in MaterialContent.h's description form, with the shader
// given by name and each texture by its resources path:
//   {"shader": "Lit/Diffuse", "colors": {"_Color": [0.3, 0.5, 0.2, 1]},
//    "textures": {"_MainTex": {"texture": "textures/ground", "scale": [8, 8]}}}
// A mesh is one of DataBuilder's generated shapes by name ("cube", "sphere", ...; MeshContent.h)
// or a glTF model of the content by its path there ("Models/Crate.gltf").
//
//   ContentMaterials materials;
//   if (!materials.Load("Content", error)) ...
//   ContentLookBuilder look(materials, places, writer, madeObjects);
//   Material* body = look.MaterialNamed("BlueBody", error);
//   Mesh* cube = look.MeshNamed("cube", error);
//   look.AddObjects(writer, firstLocalID, error);    // every material and mesh made, once each
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include "DataBuilder/MaterialContent.h"
#include "Platform/Foundation/RapidJson.h"

class AnimationClip;
class AudioClip;
class Mesh;

// The content's material descriptions, read and parsed, by name.
class ContentMaterials
{
public:
    // Every "*.json" of folder/Materials (no such folder: no materials). False with the reason
    // for a file that cannot be read or is no JSON object.
    bool Load(const std::string& contentFolder, std::string& error);
    const rapidjson::Value* Find(const std::string& name) const;
    const std::string& GetContentFolder() const { return m_Folder; }

private:
    std::string m_Folder;
    std::map<std::string, std::unique_ptr<rapidjson::Document>> m_Materials;
};

// Where the shaders and textures a material names are found, from the file being written: the
// shaders by name as objects of shaderFile, the textures by path as objects of textureFile, or
// as objects of the file itself (ownTextures, by instance ID) when it holds them.
struct ContentLookPlaces
{
    std::string shaderFile;
    std::map<std::string, int64_t> shaders;
    std::string textureFile;
    std::map<std::string, int64_t> textures;
    std::map<std::string, int32_t> ownTextures;
    // The sound clips by path ("sounds/click") the same way: objects of soundFile, or of the file
    // itself.
    std::string soundFile;
    std::map<std::string, int64_t> sounds;
    std::map<std::string, int32_t> ownSounds;
    // The animation clips by path ("animations/drop") the same way.
    std::string animationFile;
    std::map<std::string, int64_t> animations;
    std::map<std::string, int32_t> ownAnimations;
    // The folder of the particle system descriptions ("<content>/Particles"); empty: the default
    // content's.
    std::string particleFolder;
};

class ContentLookBuilder : public MaterialNameResolver
{
public:
    // made: every object this builder makes (instance ID, false: not a game object), for the
    // caller to destroy once the file is written.
    ContentLookBuilder(const ContentMaterials& materials, const ContentLookPlaces& places,
                       SerializedFileWriter& writer, std::vector<std::pair<int32_t, bool>>& made);

    // The material or mesh of that name, made on first use; null with the reason.
    Material* MaterialNamed(const std::string& name, std::string& error);
    Mesh* MeshNamed(const std::string& name, std::string& error);
    // The sound clip of that path, as this file reaches it; null with the reason.
    AudioClip* SoundNamed(const std::string& path, std::string& error);
    // The animation clip of that path, as this file reaches it; null with the reason.
    AnimationClip* AnimationNamed(const std::string& path, std::string& error);

    // Adds every material and mesh made to the writer from firstLocalID on.
    bool AddObjects(SerializedFileWriter& writer, int64_t firstLocalID, std::string& error);

    const ContentLookPlaces& GetPlaces() const { return m_Places; }

    Shader* FindShader(const std::string& name) override;
    Texture* FindTexture(const std::string& path) override;

private:
    const ContentMaterials& m_Materials;
    const ContentLookPlaces& m_Places;
    SerializedFileWriter& m_Writer;
    std::vector<std::pair<int32_t, bool>>& m_Made;
    std::vector<std::pair<std::string, Material*>> m_MadeMaterials;
    std::vector<std::pair<std::string, Mesh*>> m_MadeMeshes;
    std::map<std::string, Shader*> m_ShaderStandIns;
    std::map<std::string, Texture*> m_TextureStandIns;
    std::map<std::string, AudioClip*> m_SoundStandIns;
    std::map<std::string, AnimationClip*> m_AnimationStandIns;
};
