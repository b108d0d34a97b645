#include "DataBuilder/ContentLook.h"
#include <filesystem>
#include <fstream>
#include <sstream>
#include "DataBuilder/MeshContent.h"
#include "DataBuilder/SerializedFileWriter.h"
#include "Modules/Animation/AnimationClip.h"
#include "Modules/Audio/AudioClip.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

// Replaces what an earlier call loaded, so pointers obtained from Find do not survive a second
// call. A failure part way leaves the descriptions read so far in the map.
bool ContentMaterials::Load(const std::string& contentFolder, std::string& error)
{
    namespace fs = std::filesystem;
    m_Folder = contentFolder;
    m_Materials.clear();
    const fs::path folder = fs::path(contentFolder) / "Materials";
    std::error_code code;
    // Content without a Materials folder is valid and simply has no materials.
    if (!fs::is_directory(folder, code))
        return true;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, code))
    {
        if (entry.path().extension() != ".json")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        if (!in)
        {
            error = "cannot read '" + entry.path().string() + "'";
            return false;
        }
        const std::string bytes = text.str();
        auto document = std::make_unique<rapidjson::Document>();
        // The iterative parser does not recurse, so deeply nested input cannot exhaust the call
        // stack.
        document->Parse<rapidjson::kParseIterativeFlag>(bytes.c_str(), bytes.size());
        if (document->HasParseError() || !document->IsObject())
        {
            error = "'" + entry.path().string() + "' is not a JSON object";
            return false;
        }
        // The key is the file name without its extension: "wood.json" is found as "wood", whatever
        // name the description itself gives.
        m_Materials[entry.path().stem().string()] = std::move(document);
    }
    // If the folder cannot be opened, the iterator starts at its end and the loop runs zero times;
    // only this code tells that apart from an empty folder.
    if (code)
    {
        error = "cannot list '" + folder.string() + "': " + code.message();
        return false;
    }
    return true;
}

// The value still belongs to this object; null means that no file of that name was loaded.
const rapidjson::Value* ContentMaterials::Find(const std::string& name) const
{
    const auto it = m_Materials.find(name);
    return it != m_Materials.end() ? it->second.get() : nullptr;
}

ContentLookBuilder::ContentLookBuilder(const ContentMaterials& materials, const ContentLookPlaces& places,
                                       SerializedFileWriter& writer, std::vector<std::pair<int32_t, bool>>& made)
    : m_Materials(materials), m_Places(places), m_Writer(writer), m_Made(made)
{
}

Material* ContentLookBuilder::MaterialNamed(const std::string& name, std::string& error)
{
    for (const auto& [madeName, material] : m_MadeMaterials)
    {
        if (madeName == name)
            return material;
    }
    const rapidjson::Value* description = m_Materials.Find(name);
    if (description == nullptr)
    {
        error = "no material is named \"" + name + "\" (the content's Materials folder has no " + name + ".json)";
        return nullptr;
    }
    // The description's name is the file's; a copy carries it.
    rapidjson::Document named;
    // A deep copy into the new document's own allocator, so the loaded description stays
    // unchanged.
    named.CopyFrom(*description, named.GetAllocator());
    // AddMember does not look for an existing member of that name, so without the removal a
    // description with its own "name" would end up with two.
    named.RemoveMember("name");
    named.AddMember("name", rapidjson::Value(name.c_str(), named.GetAllocator()), named.GetAllocator());
    Material* material = CreateObjectFromCode<Material>();
    if (material == nullptr)
    {
        error = "the material \"" + name + "\" could not be made";
        return nullptr;
    }
    // Recorded before building, so a material that fails half way is still on the list.
    m_Made.emplace_back(material->GetInstanceID(), false);
    std::vector<Object*> standIns;
    const bool built = BuildMaterialFromDescription(named, *material, m_Writer, standIns, this, error);
    for (Object* standIn : standIns)
        m_Made.emplace_back(standIn->GetInstanceID(), false);
    if (!built)
    {
        error = "material \"" + name + "\": " + error;
        return nullptr;
    }
    // Remembered only after success, so a request that failed is tried anew next time.
    m_MadeMaterials.emplace_back(name, material);
    return material;
}

// A name is either a model file, taken relative to the content folder, or the name of a generated
// mesh. The full name with its extension is the key under which the mesh is remembered.
Mesh* ContentLookBuilder::MeshNamed(const std::string& name, std::string& error)
{
    for (const auto& [madeName, mesh] : m_MadeMeshes)
    {
        if (madeName == name)
            return mesh;
    }
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    if (mesh == nullptr)
    {
        error = "the mesh \"" + name + "\" could not be made";
        return nullptr;
    }
    m_Made.emplace_back(mesh->GetInstanceID(), false);
    const bool model = name.size() > 5 && (name.compare(name.size() - 5, 5, ".gltf") == 0 ||
                                           (name.size() > 4 && name.compare(name.size() - 4, 4, ".glb") == 0));
    std::string reason;
    const bool built = model ? BuildMeshFromGltf(m_Materials.GetContentFolder() + "/" + name, *mesh, reason)
                             : BuildGeneratedMesh(name, *mesh, reason);
    if (!built)
    {
        error = "no mesh \"" + name + "\": " + reason;
        return nullptr;
    }
    // Only a generated mesh is given the requested name here; for a model that name is a file
    // path.
    if (!model)
        mesh->SetName(name.c_str());
    m_MadeMeshes.emplace_back(name, mesh);
    return mesh;
}

bool ContentLookBuilder::AddObjects(SerializedFileWriter& writer, int64_t firstLocalID, std::string& error)
{
    int64_t localID = firstLocalID;
    for (const auto& [name, material] : m_MadeMaterials)
    {
        if (!writer.AddObject(*material, localID++))
        {
            error = "the material \"" + name + "\" could not be added";
            return false;
        }
    }
    for (const auto& [name, mesh] : m_MadeMeshes)
    {
        if (!writer.AddObject(*mesh, localID++))
        {
            error = "the mesh \"" + name + "\" could not be added";
            return false;
        }
    }
    return true;
}

Shader* ContentLookBuilder::FindShader(const std::string& name)
{
    if (const auto it = m_ShaderStandIns.find(name); it != m_ShaderStandIns.end())
        return it->second;
    const auto place = m_Places.shaders.find(name);
    if (place == m_Places.shaders.end())
        return nullptr;
    // Never woken: an empty shader would build its stand-in program and say so.
    Shader* standIn = NewObjectUnregistered<Shader>();
    if (standIn == nullptr)
        return nullptr;
    Object::AllocateInstanceIDAndRegister(standIn);
    m_Made.emplace_back(standIn->GetInstanceID(), false);
    m_Writer.MapExternalObject(standIn->GetInstanceID(), m_Places.shaderFile, place->second);
    m_ShaderStandIns[name] = standIn;
    return standIn;
}

Texture* ContentLookBuilder::FindTexture(const std::string& path)
{
    // The build's own textures come first: a path listed both there and among the external places
    // gives the real object. The cast gives null if the ID belongs to an object of another type.
    if (const auto own = m_Places.ownTextures.find(path); own != m_Places.ownTextures.end())
        return dynamic_cast<Texture*>(Object::IDToPointer(own->second));
    if (const auto it = m_TextureStandIns.find(path); it != m_TextureStandIns.end())
        return it->second;
    const auto place = m_Places.textures.find(path);
    if (place == m_Places.textures.end())
        return nullptr;
    Texture2D* standIn = NewObjectUnregistered<Texture2D>();
    if (standIn == nullptr)
        return nullptr;
    Object::AllocateInstanceIDAndRegister(standIn);
    m_Made.emplace_back(standIn->GetInstanceID(), false);
    m_Writer.MapExternalObject(standIn->GetInstanceID(), m_Places.textureFile, place->second);
    m_TextureStandIns[path] = standIn;
    return standIn;
}

AudioClip* ContentLookBuilder::SoundNamed(const std::string& path, std::string& error)
{
    if (const auto own = m_Places.ownSounds.find(path); own != m_Places.ownSounds.end())
        return dynamic_cast<AudioClip*>(Object::IDToPointer(own->second));
    if (const auto it = m_SoundStandIns.find(path); it != m_SoundStandIns.end())
        return it->second;
    const auto place = m_Places.sounds.find(path);
    if (place == m_Places.sounds.end())
    {
        error = "no sound has the path \"" + path + "\" (the content's Sounds folder holds \"sounds/<name>\")";
        return nullptr;
    }
    AudioClip* standIn = NewObjectUnregistered<AudioClip>();
    if (standIn == nullptr)
    {
        error = "the sound \"" + path + "\" could not be made";
        return nullptr;
    }
    Object::AllocateInstanceIDAndRegister(standIn);
    m_Made.emplace_back(standIn->GetInstanceID(), false);
    m_Writer.MapExternalObject(standIn->GetInstanceID(), m_Places.soundFile, place->second);
    m_SoundStandIns[path] = standIn;
    return standIn;
}

// The path must match a key exactly, and nothing here changes its case, so a clip listed as
// "animations/run" is not found as "animations/Run".
AnimationClip* ContentLookBuilder::AnimationNamed(const std::string& path, std::string& error)
{
    if (const auto own = m_Places.ownAnimations.find(path); own != m_Places.ownAnimations.end())
        return dynamic_cast<AnimationClip*>(Object::IDToPointer(own->second));
    if (const auto it = m_AnimationStandIns.find(path); it != m_AnimationStandIns.end())
        return it->second;
    const auto place = m_Places.animations.find(path);
    if (place == m_Places.animations.end())
    {
        error = "no animation clip has the path \"" + path +
                "\" (the clips of the content's Models and Animations are \"animations/<name in lower case>\")";
        return nullptr;
    }
    AnimationClip* standIn = NewObjectUnregistered<AnimationClip>();
    if (standIn == nullptr)
    {
        error = "the animation clip \"" + path + "\" could not be made";
        return nullptr;
    }
    Object::AllocateInstanceIDAndRegister(standIn);
    m_Made.emplace_back(standIn->GetInstanceID(), false);
    m_Writer.MapExternalObject(standIn->GetInstanceID(), m_Places.animationFile, place->second);
    m_AnimationStandIns[path] = standIn;
    return standIn;
}
