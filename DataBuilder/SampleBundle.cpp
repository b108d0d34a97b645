#include "DataBuilder/SampleBundle.h"
#include "DataBuilder/MovieWriter.h"
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <utility>
#include <stdlib.h>
#include "DataBuilder/ArchiveWriter.h"
#include "DataBuilder/CompiledShaderAsset.h"
#include "DataBuilder/ContentLook.h"
#include "DataBuilder/ComponentToWrite.h"
#include "DataBuilder/MeshContent.h"
#include "DataBuilder/NavMeshDataFile.h"
#include "DataBuilder/SerializedFileWriter.h"
#include "DataBuilder/ShaderAssetFile.h"
#include "DataBuilder/ShaderCompiler.h"
#include "DataBuilder/ShaderSourceParser.h"
#include "DataBuilder/SoundContent.h"
#include "DataBuilder/AnimationContent.h"
#include "DataBuilder/ClipScriptAssets.h"
#include "DataBuilder/ParticleContent.h"
#include "DataBuilder/TextureContent.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/MetadataFile.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Object.h"
#include "Modules/AI/Components/NavMeshAgent.h"
#include "Modules/AI/NavMeshManager/NavMeshProjectSettings.h"
#include "Modules/TevraAnalytics/TevraConnectSettings.h"
#include "Modules/AI/NavMeshManager/NavMeshSettings.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Graphics/LightmapSettings/LightmapSettings.h"
#include "Modules/AI/Obstacles/NavMeshObstacle.h"
#include "Modules/Physics/BoxCollider.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/Rigidbody.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Managed/ScriptAsset.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Managed/ScriptBehaviour.h"
#include "Runtime/Managed/TextAsset.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Misc/BuiltinResourceTable.h"
#include "DataBuilder/SplashLogo.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Misc/GraphicsSettings.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/PlayerSettingsTransfer.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"
#include "Runtime/PreloadManager/PreloadData.h"
#include "Runtime/Scripting/ManagedCodeManager.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderCompilerPlatform.h"
#include "Runtime/Transform/Transform.h"
#include "DataBuilder/GameContent.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/Tests/PlayerScripts/CoroutineRecorder.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingWrapperCreation.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"
#include "ScriptApi/Tests/PlayerScripts/PlayerFieldScripts.h"
#include "ScriptApi/Tests/PlayerScripts/ReferenceKeeperScripts.h"
#include "ScriptApi/Tests/PlayerScripts/DeepLinkListener.h"
#include "ScriptApi/Tests/PlayerScripts/NavigationWalker.h"
#include "ScriptApi/Tests/PlayerScripts/ObstacleDetour.h"
#include "ScriptApi/Tests/PlayerScripts/PlayerTestScripts.h"
#include "ScriptApi/Tests/PlayerScripts/SceneLoader.h"
#include "Game/Tests/PlayerScripts/AnimationProbe.h"
#include "Game/Tests/PlayerScripts/ParticleProbe.h"
#include "Game/Tests/PlayerScripts/MatchProbe.h"
#include "Game/Tests/PlayerScripts/MenuProbe.h"
#include "Game/Tests/PlayerScripts/TutorialProbe.h"
#include "Game/Tests/PlayerScripts/DuelProbe.h"
#include "Game/Tests/PlayerScripts/GameProbe.h"

namespace
{
const char* const kResourcesFile = "resources.assets";
// The test scripts' text asset in "resources.assets", after the prefab's four objects.
constexpr int64_t kTestTextLocalID = 5;
const char* const kManagerAssetsFile = "globalgamemanagers.assets";

// The shaders of the content's "Shaders" folder the bundle holds: the built-in ones go into the
// built-in resources file under their file names, the game's into the managers' assets, listed
// as always included, from this local ID on (after the preload data).
const char* const kBuiltinShaderFiles[] = {"Internal-ErrorShader.shader", "Internal-Clear.shader",
                                           "Internal-Colored.shader", "Internal-Halo.shader",
                                           "Internal-DepthNormalsTexture.shader",
                                           "Internal-ScreenSpaceShadows.shader",
                                           "Internal-DeferredShading.shader",
                                           "Internal-DeferredReflections.shader",
                                           "Internal-PrePassLighting.shader",
                                           "Internal-MotionVectors.shader"};
// Built-in shaders that the graphics settings reference instead of the engine's table, by local
// ID, each for its job.
struct ReferencedBuiltinShader
{
    const char* file;
    int64_t localIdentifier;
    BuiltinShaderType job;
};
constexpr ReferencedBuiltinShader kReferencedBuiltinShaders[] = {
    {"Internal-Halo.shader", kSampleBundleHaloShaderLocalID, BuiltinShaderType::LightHalo},
    {"Internal-DepthNormalsTexture.shader", kSampleBundleDepthNormalsShaderLocalID, BuiltinShaderType::DepthNormals},
    {"Internal-ScreenSpaceShadows.shader", kSampleBundleScreenSpaceShadowsShaderLocalID,
     BuiltinShaderType::ScreenSpaceShadows},
    {"Internal-DeferredShading.shader", kSampleBundleDeferredShadingShaderLocalID, BuiltinShaderType::Deferred},
    {"Internal-DeferredReflections.shader", kSampleBundleDeferredReflectionsShaderLocalID,
     BuiltinShaderType::DeferredReflections},
    {"Internal-PrePassLighting.shader", kSampleBundlePrePassLightingShaderLocalID, BuiltinShaderType::LegacyDeferred},
    {"Internal-MotionVectors.shader", kSampleBundleMotionVectorsShaderLocalID, BuiltinShaderType::MotionVectors},
};
// Where the managers reach the built-in resources file.
constexpr const char* kBuiltinResourcesPath = "Library/tevra default resources";
// Every shader the engine finds by name is among them: the blit copy resolves a camera stack's
// intermediate into the back buffer (HDR cameras draw through one); GUI texture drawing finds its
// two shaders by name, and so does the GI debug view its three; then the render context's blit
// of colour and depth, the image filters' other blits and texture conversion, the reflection
// probes' cube map filters, the deferred paths' stencil and depth-normals shaders and the
// omni-directional stereo world texture.
const char* const kGameShaderFiles[] = {"Unlit.shader",
                                        "Standard.shader",
                                        "Lit.shader",
                                        "Skybox-Procedural.shader",
                                        "Interface.shader",
                                        "BlitCopy.shader",
                                        "Internal-GUITexture.shader",
                                        "Internal-GUIRoundedRect.shader",
                                        "Unlit-Color.shader",
                                        "GIDebug-TextureUV.shader",
                                        "GIDebug-UV1sAsPositions.shader",
                                        "BlitCopyWithDepth.shader",
                                        "BlitCopyDepth.shader",
                                        "ConvertTexture.shader",
                                        "BlitToDepth.shader",
                                        "BlitToDepth_MSAA.shader",
                                        "BlitTexArraySlice.shader",
                                        "BlitTexArraySliceToDepth.shader",
                                        "BlitTexArraySliceToDepth_MSAA.shader",
                                        "BlitFromTex2DToTexArraySlice.shader",
                                        "CubeBlend.shader",
                                        "CubeBlur.shader",
                                        "CubeCopy.shader",
                                        "Internal-StencilWrite.shader",
                                        "Internal-CombineDepthNormals.shader",
                                        "Internal-ODSWorldTexture.shader"};
// The built-in compute shaders, in the built-in resources file under their file names.
const char* const kBuiltinComputeFiles[] = {"Internal-Skinning.compute", "Internal-BlendShape.compute"};
constexpr int64_t kGameShaderFirstLocalID = 2;

struct BundleShaders
{
    std::vector<ShaderSourceCompiled> builtin; // in the order of kBuiltinShaderFiles
    std::vector<ShaderSourceCompiled> game;    // in the order of kGameShaderFiles
    std::vector<ComputeCompileResult> compute; // in the order of kBuiltinComputeFiles
};

// Compiles every shader of the bundle; a refused file stops it with each of its errors.
bool CompileBundleShaders(const std::string& contentFolder, BundleShaders& shaders, std::string& error)
{
    const std::filesystem::path folder = std::filesystem::path(contentFolder) / "Shaders";
    std::string errors;
    auto compile = [&](const char* file, std::vector<ShaderSourceCompiled>& into) {
        ShaderCompileResult result;
        if (!CompileShaderFile((folder / file).string(), result))
        {
            for (const std::string& line : result.errors)
                errors += "\n" + line;
            return;
        }
        into.push_back(std::move(result.shader));
    };
    for (const char* file : kBuiltinShaderFiles)
        compile(file, shaders.builtin);
    for (const char* file : kGameShaderFiles)
        compile(file, shaders.game);
    for (const char* file : kBuiltinComputeFiles)
    {
        ComputeCompileResult result;
        if (!CompileComputeShaderFile((folder / file).string(), result))
        {
            for (const std::string& line : result.errors)
                errors += "\n" + line;
            continue;
        }
        shaders.compute.push_back(std::move(result));
    }
    if (errors.empty())
        return true;
    error = "the shaders could not be compiled:" + errors;
    return false;
}

// The names of the game's shaders, in the order of kGameShaderFiles, read from their sources
// without compiling them: what the managers and the content's materials refer to. False when a
// file cannot be read or parsed (compiling it reports why).
bool ReadGameShaderNames(const std::string& contentFolder, std::vector<std::string>& names)
{
    const std::filesystem::path folder = std::filesystem::path(contentFolder) / "Shaders";
    names.clear();
    for (const char* file : kGameShaderFiles)
    {
        const std::string path = (folder / file).string();
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return false;
        std::ostringstream text;
        text << in.rdbuf();
        ShaderSourceFile parsed;
        std::vector<std::string> errors;
        if (in.bad() || !ParseShaderSource(path, text.str(), parsed, errors))
            return false;
        names.push_back(parsed.name);
    }
    return true;
}

// Every object the sample makes, destroyed (children before parents) whatever happens to the
// writing.
class MadeObjects
{
public:
    MadeObjects() = default;
    MadeObjects(const MadeObjects&) = delete;
    MadeObjects& operator=(const MadeObjects&) = delete;
    ~MadeObjects()
    {
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
        {
            Object* object = Object::IDToPointer(it->first);
            if (object == nullptr)
                continue;
            if (it->second)
                DestroyObjectHighLevel(static_cast<GameObject*>(object));
            else
                DestroySingleObject(object);
        }
    }

    template <class T>
    T* Create()
    {
        T* object = CreateObjectFromCode<T>();
        if (object != nullptr)
            m_Made.emplace_back(object->GetInstanceID(), false);
        return object;
    }

    // An object that only stands for one in another file (written as a reference to it, never
    // with its own contents): registered but not woken, so nothing tries to build it, as a shader
    // without a parsed form would, logging that it is not supported.
    template <class T>
    T* CreateReference()
    {
        T* object = NewObjectUnregistered<T>();
        if (object == nullptr)
            return nullptr;
        Object::AllocateInstanceIDAndRegister(object);
        object->Reset();
        m_Made.emplace_back(object->GetInstanceID(), false);
        return object;
    }

    GameObject* CreateGameObjectNamed(const char* name)
    {
        GameObject* gameObject = CreateGameObject(name, "Transform", nullptr);
        if (gameObject != nullptr)
            m_Made.emplace_back(gameObject->GetInstanceID(), true);
        return gameObject;
    }

    // Objects made elsewhere, destroyed with these.
    void Adopt(const std::vector<std::pair<int32_t, bool>>& objects)
    {
        m_Made.insert(m_Made.end(), objects.begin(), objects.end());
    }

private:
    std::vector<std::pair<int32_t, bool>> m_Made; // instance ID, is a game object
};

// Shaders made for writing from compiled ones, with the shaders they name linked among them.
bool CreateBundleShaders(MadeObjects& made, const std::vector<ShaderSourceCompiled>& compiled,
                         std::vector<Shader*>& shaders, std::string& error)
{
    shaders.clear();
    for (const ShaderSourceCompiled& shader : compiled)
    {
        Shader* created = CreateCompiledShaderToWrite(shader, error);
        if (created == nullptr)
            return false;
        made.Adopt({{created->GetInstanceID(), false}});
        shaders.push_back(created);
    }
    return LinkShaderDependencies(shaders, error);
}

// Game objects with transforms built from a table (parents before their children) and added to
// the writer from firstLocalID on, each game object followed by its transform. Each object sits
// one unit further along x than the one before, so that the hierarchy's transforms differ.
bool AddHierarchy(MadeObjects& made, const std::vector<SampleBundleGameObject>& table, SerializedFileWriter& writer,
                  int64_t firstLocalID, std::vector<GameObject*>* created = nullptr)
{
    std::vector<GameObject*> objects;
    for (const SampleBundleGameObject& entry : table)
    {
        GameObject* gameObject = made.CreateGameObjectNamed(entry.name);
        Transform* transform = gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
        if (transform == nullptr)
            return false;
        transform->SetLocalPosition(Vector3f(static_cast<float>(objects.size()), 0.0f, 0.0f));
        if (entry.parent[0] != 0)
        {
            Transform* parent = nullptr;
            for (GameObject* candidate : objects)
            {
                if (strcmp(candidate->GetName(), entry.parent) == 0)
                    parent = candidate->QueryTransform();
            }
            if (parent == nullptr || !transform->SetParent(parent, false))
                return false;
        }
        objects.push_back(gameObject);
    }
    int64_t localID = firstLocalID;
    for (GameObject* gameObject : objects)
    {
        if (!writer.AddObject(*gameObject, localID++) || !writer.AddObject(*gameObject->QueryTransform(), localID++))
            return false;
    }
    if (created != nullptr)
        *created = objects;
    return true;
}

// The resource manager's stored form, filled here because the manager changes only by reading it.
struct StoredResourceManager
{
    dynamic_array<std::pair<core::string, PPtr<Object>>> container{kMemTempAlloc};
    dynamic_array<ResourceManager_Dependency> dependencies{kMemTempAlloc};

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        settings_transfer::TransferMap(transfer, container, "m_Container");
        transfer.Transfer(dependencies, "m_DependentAssets");
        transfer.Align();
    }
};

// The prefab's entry, and with the test scripts the text asset's.
bool FillResourceManager(ResourceManager& manager, int32_t resourceInstanceID, const TextAsset* testText,
                         const std::vector<GameContent::Prefab>& gamePrefabs)
{
    StoredResourceManager stored;
    stored.container.push_back(
        std::make_pair(core::string(kSampleBundleResourcePath), PPtr<Object>::FromInstanceID(resourceInstanceID)));
    for (const GameContent::Prefab& prefab : gamePrefabs)
        stored.container.push_back(
            std::make_pair(core::string(prefab.path.c_str()), PPtr<Object>::FromInstanceID(prefab.instanceID)));
    if (testText != nullptr)
        stored.container.push_back(std::make_pair(core::string(kSampleBundleTestTextPath),
                                                  PPtr<Object>::FromInstanceID(testText->GetInstanceID())));
    BinaryWrite write;
    write.Transfer(stored, "Base");
    BinaryRead read(write.GetData(), write.GetSize());
    manager.VirtualTransfer(read);
    return !read.HasError() && read.AtEnd();
}

// Forward rendering on every tier; the two upper tiers render in HDR with cascaded shadows, the
// top one also with 32-bit shadow maps and light probe proxy volumes; one set of defines for the
// shader platform of the null device.
void FillGraphicsSettings(GraphicsSettings& graphics)
{
    for (int tier = 0; tier < GraphicsSettings::kTierCount; ++tier)
    {
        TierGraphicsSettings settings;
        settings.renderingPath = 1;
        settings.hdrMode = 1;
        settings.realtimeGICPUUsage = tier == 0 ? 25 : 50;
        settings.useCascadedShadowMaps = tier > 0;
        settings.prefer32BitShadowMaps = tier == 2;
        settings.enableLPPV = tier == 2;
        settings.useHDR = tier > 0;
        graphics.SetTierSettings(tier, settings);
    }
    graphics.GetShaderDefinesPerShaderCompiler().push_back(
        PlatformShaderDefines{kShaderCompilerPlatformNone, 0x1u, 0x3u, 0x7u});
}

typedef std::vector<std::pair<std::string, std::vector<uint8_t>>> WrittenFiles;

bool Finish(SerializedFileWriter& writer, const char* name, WrittenFiles& files, std::string& error)
{
    std::vector<uint8_t> bytes;
    if (!writer.Write(bytes))
    {
        error = std::string("cannot build '") + name + "'";
        return false;
    }
    files.emplace_back(name, std::move(bytes));
    return true;
}

// The scripting manager's assembly table: "TevraEngine.dll" first (lookups through it also search
// the engine's module assemblies), the core module, then every other image compiled into this
// program but the class library.
// The images a bundle names: every image compiled into this program but the class library, and
// the test scripts only when asked for.
bool IsBundledImage(const osk::Image& image, const SampleBundleOptions& options)
{
    return image.name != kPlayerTestScriptsImage || options.testScripts;
}

void FillAssemblies(ManagedCodeManager& manager, const SampleBundleOptions& options)
{
    dynamic_array<core::string> names(kMemTempAlloc);
    dynamic_array<int32_t> types(kMemTempAlloc);
    names.push_back(core::string(kSampleBundleEngineAssembly));
    types.push_back(kSampleBundleEngineAssemblyType);
    names.push_back(core::string(kSampleBundleCoreModuleAssembly));
    types.push_back(kSampleBundleEngineAssemblyType);
    osk::DefineImages();
    for (const osk::Image* image : osk::GetDefinedImages())
    {
        const std::string& name = image->name;
        if (name == osk::kCorlibImageName || name == kSampleBundleEngineAssembly ||
            name == kSampleBundleCoreModuleAssembly || !IsBundledImage(*image, options))
            continue;
        names.push_back(core::string(name.c_str()));
        types.push_back(0);
    }
    manager.SetAssemblies(names, types);
}

// A scripting manager on the bundle's assemblies, so that script instances can be made here.
bool StartScriptingManager(MadeObjects& made, const SampleBundleOptions& options)
{
    ManagedCodeManager* scripting = made.Create<ManagedCodeManager>();
    if (scripting == nullptr)
        return false;
    FillAssemblies(*scripting, options);
    scripting->AwakeFromLoad(kAwakeFromLoadFromCode);
    return true;
}

// One scene of the bundle in build order: one of the sample's own (its index among
// GetSampleBundleScenes), or a further scene of the game (its map index, 1 on).
struct SceneSlot
{
    int sampleIndex;
    size_t mapIndex;
};

// The sample's own scenes, then the game's further scenes in the project's order; the one the
// game starts with, when its project names one, goes ahead of them all.
std::vector<SceneSlot> SceneOrder(const GameContent* game)
{
    std::vector<SceneSlot> order;
    const std::vector<std::string> gameScenes = game != nullptr ? game->GetSceneNames() : std::vector<std::string>();
    for (size_t i = 0; i < gameScenes.size(); ++i)
    {
        if (gameScenes[i] == game->GetFirstScene())
            order.push_back({-1, i + 1});
    }
    for (size_t i = 0; i < GetSampleBundleScenes().size(); ++i)
        order.push_back({static_cast<int>(i), 0});
    for (size_t i = 0; i < gameScenes.size(); ++i)
    {
        if (gameScenes[i] != game->GetFirstScene())
            order.push_back({-1, i + 1});
    }
    return order;
}

// "resources.assets" and the managers that reach its prefab by path. The game's shaders live in
// the managers' assets (BuildManagerAssets), which load with the managers: here they are stand-ins
// that carry only their names, so that all of this is built, and the content checked, before any
// shader is compiled.
bool BuildManagers(WrittenFiles& files, std::string& error, const SampleBundleOptions& options, GameContent* game,
                   const std::vector<std::string>& gameShaderNames)
{
    MadeObjects made;
    std::vector<Shader*> gameShaders;
    for (const std::string& name : gameShaderNames)
    {
        Shader* standIn = CreateShaderToWrite(name.c_str(), nullptr);
        made.Adopt({{standIn->GetInstanceID(), false}});
        gameShaders.push_back(standIn);
    }
    // Where the content's materials find them: by name, from any file.
    ContentLookPlaces places;
    places.shaderFile = kManagerAssetsFile;
    for (size_t i = 0; i < gameShaders.size(); ++i)
        places.shaders[gameShaders[i]->GetShaderName()] = kGameShaderFirstLocalID + static_cast<int64_t>(i);
    SerializedFileWriter resources{SerializedFileWriter::Settings{}};
    std::vector<GameObject*> prefab;
    if (!AddHierarchy(made, {{"Mech", ""}, {"Turret", "Mech"}}, resources, 1, &prefab))
    {
        error = "the prefab of 'resources.assets' could not be built";
        return false;
    }
    TextAsset* testText = nullptr;
    if (options.testScripts)
    {
        testText = made.Create<TextAsset>();
        if (testText == nullptr)
        {
            error = "the text asset of 'resources.assets' could not be built";
            return false;
        }
        testText->SetName("Greeting");
        testText->SetScript(core::string(kSampleBundleTestText));
        if (!resources.AddObject(*testText, kTestTextLocalID))
        {
            error = "the text asset of 'resources.assets' could not be added";
            return false;
        }
    }
    // The game's textures come first, so that the prefabs' materials can show them.
    std::vector<GameContent::Prefab> builtTextures;
    // The game's textures (map pictures, insignia), reached by path like its prefabs.
    if (game != nullptr)
    {
        std::vector<BuiltTexture> textures;
        std::vector<int32_t> textureObjects;
        std::string textureError;
        const std::string folder = options.contentFolder.empty() ? GetDefaultContentFolder() : options.contentFolder;
        // Streamed textures name their resource file by its name in the data folder.
        TextureResourceFile resource;
        resource.path = std::string(kResourcesFile) + ".resS";
        const bool added = AddContentTextures(folder, resources, kSampleBundleGameFirstTextureLocalID, textureObjects,
                                              textures, textureError, &resource);
        if (added && !resource.bytes.empty())
            files.emplace_back(resource.path, std::move(resource.bytes));
        for (int32_t id : textureObjects)
            made.Adopt({{id, false}});
        if (!added)
        {
            error = "the game's textures in 'resources.assets' could not be built: " + textureError;
            return false;
        }
        for (const BuiltTexture& texture : textures)
        {
            builtTextures.push_back(GameContent::Prefab{texture.path, texture.path, texture.instanceID, texture.localID});
            places.ownTextures[texture.path] = texture.instanceID;
            places.textures[texture.path] = texture.localID;
        }
    }
    // The game's sounds, reached by path ("sounds/click"), their banks in a resource file beside.
    if (game != nullptr)
    {
        std::vector<BuiltSound> sounds;
        std::vector<int32_t> soundObjects;
        std::string soundError;
        const std::string folder = options.contentFolder.empty() ? GetDefaultContentFolder() : options.contentFolder;
        SoundResourceFile resource;
        resource.path = std::string(kResourcesFile) + ".resource";
        const bool added = AddContentSounds(folder, resources, kSampleBundleGameFirstSoundLocalID, soundObjects, sounds,
                                            resource, soundError);
        for (int32_t id : soundObjects)
            made.Adopt({{id, false}});
        if (!added)
        {
            error = "the game's sounds in 'resources.assets' could not be built: " + soundError;
            return false;
        }
        if (!resource.bytes.empty())
            files.emplace_back(resource.path, std::move(resource.bytes));
        for (const BuiltSound& sound : sounds)
        {
            builtTextures.push_back(GameContent::Prefab{sound.path, sound.name, sound.instanceID, sound.localID});
            places.ownSounds[sound.path] = sound.instanceID;
            places.sounds[sound.path] = sound.localID;
        }
    }
    // The game's animation clips, reached by path ("animations/turretfire").
    if (game != nullptr)
    {
        std::vector<BuiltAnimation> animations;
        std::vector<int32_t> animationObjects;
        std::string animationError;
        const std::string folder = options.contentFolder.empty() ? GetDefaultContentFolder() : options.contentFolder;
        // Curves on script fields name script assets of this file, which the prefabs share.
        ClipScriptAssets clipScripts;
        const ClipScriptLookup lookup = clipScripts.Lookup();
        const bool added = AddContentAnimations(folder, resources, kSampleBundleGameFirstAnimationLocalID,
                                                animationObjects, animations, animationError, &lookup);
        for (int32_t id : animationObjects)
            made.Adopt({{id, false}});
        for (ScriptAsset* script : clipScripts.GetAssets())
            made.Adopt({{script->GetInstanceID(), false}});
        game->ShareResourceScripts(clipScripts.GetAssets());
        if (!added)
        {
            error = "the game's animation clips in 'resources.assets' could not be built: " + animationError;
            return false;
        }
        for (const BuiltAnimation& animation : animations)
        {
            builtTextures.push_back(
                GameContent::Prefab{animation.path, animation.name, animation.instanceID, animation.localID});
            places.ownAnimations[animation.path] = animation.instanceID;
            places.animations[animation.path] = animation.localID;
        }
    }
    // The game's particle systems, reached by path ("particles/smoke").
    if (game != nullptr)
    {
        std::vector<BuiltParticleSystem> systems;
        std::vector<int32_t> systemObjects;
        std::string particleError;
        const std::string folder = options.contentFolder.empty() ? GetDefaultContentFolder() : options.contentFolder;
        const bool added = AddContentParticles(folder, resources, kSampleBundleGameFirstParticleLocalID, systemObjects,
                                               systems, particleError);
        for (int32_t id : systemObjects)
            made.Adopt({{id, true}});
        if (!added)
        {
            error = "the game's particle systems in 'resources.assets' could not be built: " + particleError;
            return false;
        }
        for (const BuiltParticleSystem& system : systems)
            builtTextures.push_back(GameContent::Prefab{system.path, system.name, system.instanceID, system.localID});
    }
    // The game's unit prefabs, reached by path ("units/walker"); their materials find the textures
    // in their own file, the scenes' in this one.
    std::vector<GameContent::Prefab> gamePrefabs;
    if (game != nullptr)
    {
        places.textureFile = kResourcesFile;
        places.soundFile = kResourcesFile;
        places.animationFile = kResourcesFile;
        places.particleFolder =
            (options.contentFolder.empty() ? GetDefaultContentFolder() : options.contentFolder) + "/Particles";
        game->SetLookPlaces(places);
        GameContent::Made gameMade;
        std::string gameError;
        const bool added = StartScriptingManager(made, options) &&
                           game->AddPrefabs(resources, kResourcesFile, kSampleBundleGameFirstLocalID, gameMade, gamePrefabs,
                                             gameError);
        made.Adopt(gameMade.objects);
        if (!added)
        {
            error = "the game's prefabs in 'resources.assets' could not be built: " + gameError;
            return false;
        }
        places.ownTextures.clear();
        places.ownSounds.clear();
        places.ownAnimations.clear();
        game->SetLookPlaces(places);
    }
    gamePrefabs.insert(gamePrefabs.end(), builtTextures.begin(), builtTextures.end());
    if (!Finish(resources, kResourcesFile, files, error))
        return false;

    const SerializedFileWriter::Settings settings;
    SerializedFileWriter managers(settings);
    managers.MapExternalObject(prefab[0]->GetInstanceID(), kResourcesFile, 1);
    for (const GameContent::Prefab& gamePrefab : gamePrefabs)
        managers.MapExternalObject(gamePrefab.instanceID, kResourcesFile, gamePrefab.localID);
    if (testText != nullptr)
        managers.MapExternalObject(testText->GetInstanceID(), kResourcesFile, kTestTextLocalID);
    for (size_t i = 0; i < gameShaders.size(); ++i)
        managers.MapExternalObject(gameShaders[i]->GetInstanceID(), kManagerAssetsFile,
                                   kGameShaderFirstLocalID + static_cast<int64_t>(i));
    PlayerSettings* player = made.Create<PlayerSettings>();
    TagManager* tags = made.Create<TagManager>();
    DelayedCallManager* delayedCalls = made.Create<DelayedCallManager>();
    BuildSettings* build = made.Create<BuildSettings>();
    ResourceManager* resourceManager = made.Create<ResourceManager>();
    InputManager* input = made.Create<InputManager>();
    TimeManager* time = made.Create<TimeManager>();
    GraphicsSettings* graphics = made.Create<GraphicsSettings>();
    QualitySettings* quality = made.Create<QualitySettings>();
    RuntimeInitializeOnLoadManager* startupMethods = made.Create<RuntimeInitializeOnLoadManager>();
    ManagedCodeManager* scripting = made.Create<ManagedCodeManager>();
    if (scripting != nullptr)
        FillAssemblies(*scripting, options);
    if (scripting == nullptr || player == nullptr || tags == nullptr || delayedCalls == nullptr || build == nullptr ||
        input == nullptr || time == nullptr || graphics == nullptr || quality == nullptr || startupMethods == nullptr ||
        resourceManager == nullptr ||
        !FillResourceManager(*resourceManager, prefab[0]->GetInstanceID(), testText, gamePrefabs))
    {
        error = "the managers of 'globalgamemanagers' could not be built";
        return false;
    }
    tags->RegisterLayer(8, "Mechs");
    if (game != nullptr)
    {
        // The sides' tags, numbered in the project's order from the first user tag on.
        for (size_t i = 0; i < game->GetTags().size(); ++i)
            tags->RegisterTag(kFirstUserTag + static_cast<uint32_t>(i), game->GetTags()[i].c_str());
        for (const auto& [layer, name] : game->GetLayers())
            tags->RegisterLayer(static_cast<uint32_t>(layer), name.c_str());
    }
    FillGraphicsSettings(*graphics);
    // The light halos, cameras' depth-normals textures, the screen-space shadow collector, the
    // deferred paths and the motion vectors draw with the built-in resources' shaders: stand-ins
    // here, written as references into that file.
    for (const ReferencedBuiltinShader& referenced : kReferencedBuiltinShaders)
    {
        Shader* shader = made.CreateReference<Shader>();
        if (shader == nullptr)
        {
            error = std::string("the reference to the built-in shader '") + referenced.file + "' could not be built";
            return false;
        }
        managers.MapExternalObject(shader->GetInstanceID(), kBuiltinResourcesPath, referenced.localIdentifier);
        graphics->GetBuiltinShaderSettings(referenced.job).m_Shader = PPtr<Shader>::FromInstanceID(shader->GetInstanceID());
    }
    for (Shader* shader : gameShaders)
        graphics->GetAlwaysIncludedShaders().push_back(PPtr<Shader>::FromInstanceID(shader->GetInstanceID()));
    // The six standard quality levels, "High" until the player picks another in the game's
    // settings.
    // Mip streaming is on at every level: the game's streamed textures with mips take part.
    std::vector<QualitySettings::QualitySetting> levels = QualitySettings::MakeDefaultLevels();
    for (QualitySettings::QualitySetting& level : levels)
        level.streamingMipmapsActive = true;
    quality->SetQualityLevels(levels, kSampleBundleQualityLevel);
    // The sample starts straight into its first scene: no engine splash before it.
    player->GetSplashScreenSettings().m_ShowTevraSplashScreen = false;
    // The game's further scenes are each named after its scene.
    for (const SceneSlot& slot : SceneOrder(game))
    {
        const std::string path = slot.sampleIndex >= 0
                                     ? GetSampleBundleScenes()[static_cast<size_t>(slot.sampleIndex)]
                                     : "Assets/Scenes/" + game->GetSceneNames()[slot.mapIndex - 1] + ".tevrascene";
        build->scenes.push_back(core::string(path.c_str()));
    }
    build->m_Version = settings.engineVersion.c_str();
    // The renderers the game asks for, best first: OpenGL ES 3, then OpenGL ES 2.
    build->m_GraphicsAPIs.push_back(11);
    build->m_GraphicsAPIs.push_back(8);
    if (!managers.AddObject(*player, 1) || !managers.AddObject(*input, 2) || !managers.AddObject(*tags, 3) ||
        !managers.AddObject(*graphics, 7) || !managers.AddObject(*time, 8) || !managers.AddObject(*delayedCalls, 9) ||
        !managers.AddObject(*build, 11) || !managers.AddObject(*quality, 12) ||
        !managers.AddObject(*resourceManager, 13) || !managers.AddObject(*startupMethods, 17) ||
        !managers.AddObject(*scripting, 6))
    {
        error = "the managers of 'globalgamemanagers' could not be added";
        return false;
    }
    // Every bundle shader can be found by name (slot 4): the game's, in the managers' assets.
    ScriptMapper* mapper = made.Create<ScriptMapper>();
    if (mapper == nullptr)
    {
        error = "the script mapper of 'globalgamemanagers' could not be built";
        return false;
    }
    for (Shader* shader : gameShaders)
        mapper->AddShader(shader);
    if (!managers.AddObject(*mapper, 5))
    {
        error = "the script mapper of 'globalgamemanagers' could not be added";
        return false;
    }
    // The project's audio settings (slot 3): the defaults, so the player starts its sound.
    AudioManager* audio = made.Create<AudioManager>();
    if (audio == nullptr || (audio->Reset(), !managers.AddObject(*audio, 4)))
    {
        error = "the audio settings of 'globalgamemanagers' could not be added";
        return false;
    }
    // The project's physics settings (slot 9): the defaults, with the full layer matrix.
    PhysicsManager* physics = made.Create<PhysicsManager>();
    if (physics == nullptr || !managers.AddObject(*physics, 10))
    {
        error = "the physics settings of 'globalgamemanagers' could not be added";
        return false;
    }
    // The project's navigation settings (slot 13): the default areas and the "Humanoid" agent type.
    NavMeshProjectSettings* navigation = made.Create<NavMeshProjectSettings>();
    if (navigation == nullptr || (navigation->Reset(), !managers.AddObject(*navigation, 14)))
    {
        error = "the navigation settings of 'globalgamemanagers' could not be added";
        return false;
    }
    // The project's cloud-service settings (slot 17): every service off, no endpoints (the
    // system carries none of its own).
    TevraConnectSettings* connect = made.Create<TevraConnectSettings>();
    if (connect != nullptr)
    {
        connect->Reset();
        if (!options.analyticsServer.empty())
        {
            connect->m_Enabled = true;
            connect->m_TestMode = true;
            connect->m_Analytics.m_Enabled = true;
            connect->m_Analytics.m_InitializeOnStartup = true;
            connect->m_ConfigUrl = (options.analyticsServer + "/config").c_str();
            connect->m_EventUrl = (options.analyticsServer + "/events").c_str();
        }
    }
    if (connect == nullptr || !managers.AddObject(*connect, 18))
    {
        error = "the connect settings of 'globalgamemanagers' could not be added";
        return false;
    }
    return Finish(managers, "globalgamemanagers", files, error);
}

// "globalgamemanagers.assets": the preload data and the game's compiled shaders, at the local IDs
// the managers and the content's materials refer to them by.
bool BuildManagerAssets(const std::vector<ShaderSourceCompiled>& compiled, WrittenFiles& files, std::string& error)
{
    MadeObjects made;
    std::vector<Shader*> gameShaders;
    if (!CreateBundleShaders(made, compiled, gameShaders, error))
    {
        error = "the game's shaders could not be built: " + error;
        return false;
    }
    SerializedFileWriter managerAssets{SerializedFileWriter::Settings{}};
    PreloadData* preload = made.Create<PreloadData>();
    if (preload == nullptr || !managerAssets.AddObject(*preload, 1))
    {
        error = "the preload data of 'globalgamemanagers.assets' could not be built";
        return false;
    }
    for (size_t i = 0; i < gameShaders.size(); ++i)
    {
        if (!managerAssets.AddObject(*gameShaders[i], kGameShaderFirstLocalID + static_cast<int64_t>(i)))
        {
            error = std::string("the shader '") + gameShaders[i]->GetShaderName() +
                    "' could not be added to 'globalgamemanagers.assets'";
            return false;
        }
        preload->m_Assets.push_back(gameShaders[i]->GetInstanceID());
    }
    return Finish(managerAssets, kManagerAssetsFile, files, error);
}

// The test behaviours of the arena, on the game objects "Walker", "Torso", "Arena" and the two
// navigation agents', their script assets in the scene's shared assets. Toggler runs first.
struct TestBehaviourSpec
{
    const char* gameObject;
    const char* className;
    int32_t executionOrder;
    int64_t assetLocalID;     // in the shared assets
    int64_t behaviourLocalID; // in the scene
    // A FieldReporter, stored with its script fields filled, naming this game object.
    const char* fieldPartner;
};
// clang-format off
constexpr TestBehaviourSpec kTestBehaviours[] = {
    {"Walker", "MessageRecorder", 0, 4, 13, nullptr},
    {"Walker", "Toggler", -10, 5, 14, nullptr},
    {"Walker", "Builder", 0, 6, 15, nullptr},
    {"Walker", "ResourceReader", 0, 7, 16, nullptr},
    {"Torso", "CoroutineRecorder", 0, 8, 17, nullptr},
    {"Walker", kFieldReporterClassName, 0, 9, 18, "Torso"},
    {"Arena", kSceneLoaderClass, 0, 10, 19, nullptr},
    {"Torso", kReferenceKeeperClassName, 0, 11, 20, "Walker"},
    {"Arena", kDeepLinkListenerClass, 0, 12, 21, nullptr},
    {"Navigator", kNavigationWalkerClass, 0, 13, 22, nullptr},
    {"Stray", kNavigationWalkerClass, 0, 14, 23, nullptr},
    {"Arena", kGameProbeClassName, 0, 15, 24, nullptr},
    {"Detourer", kObstacleDetourClass, 0, 16, 25, nullptr},
    {"Arena", kDuelProbeClassName, 0, 17, 26, nullptr},
};
// The tutorial scene's: its probe, on "Tutorial".
constexpr TestBehaviourSpec kTutorialTestBehaviours[] = {
    {"Tutorial", kTutorialProbeClassName, 0, 4, 13, nullptr},
};
// The battle scenes' probes, one for each battle the menu loads; the bot match's watch its
// animated parts and its particle effects, the skirmish's its animated parts (among them the
// player's order pings).
constexpr TestBehaviourSpec kBattleTestBehaviours[] = {
    {"Skirmish", kMatchProbeClassName, 0, 4, 13, nullptr},
    {"Skirmish", kAnimationProbeClassName, 0, 5, 14, nullptr},
    {"Crossing", kMatchProbeClassName, 0, 4, 13, nullptr},
    {"Ridge", kMatchProbeClassName, 0, 4, 13, nullptr},
    {"BotMatch", kAnimationProbeClassName, 0, 4, 13, nullptr},
    {"BotMatch", kParticleProbeClassName, 0, 5, 14, nullptr},
};
// The menu's probe, on "Menu".
constexpr TestBehaviourSpec kMenuTestBehaviours[] = {
    {"Menu", kMenuProbeClassName, 0, 4, 13, nullptr},
};
// clang-format on

struct TestBehaviourTable
{
    const TestBehaviourSpec* specs;
    size_t count;
};

// The arena's test behaviours (sample scene 0), or those of the game's scene of that name (on a
// root object named after the scene).
TestBehaviourTable TestBehavioursOf(int sampleIndex, const std::string& gameScene = std::string())
{
    if (sampleIndex == 0)
        return {kTestBehaviours, sizeof(kTestBehaviours) / sizeof(kTestBehaviours[0])};
    if (gameScene == "Tutorial")
        return {kTutorialTestBehaviours, sizeof(kTutorialTestBehaviours) / sizeof(kTutorialTestBehaviours[0])};
    if (gameScene == "Menu")
        return {kMenuTestBehaviours, sizeof(kMenuTestBehaviours) / sizeof(kMenuTestBehaviours[0])};
    // A battle's entries stand together in the table.
    const size_t count = sizeof(kBattleTestBehaviours) / sizeof(kBattleTestBehaviours[0]);
    for (size_t first = 0; first < count; ++first)
    {
        if (gameScene != kBattleTestBehaviours[first].gameObject)
            continue;
        size_t end = first + 1;
        while (end < count && gameScene == kBattleTestBehaviours[end].gameObject)
            ++end;
        return {&kBattleTestBehaviours[first], end - first};
    }
    return {nullptr, 0};
}

ScriptAsset* MakeTestScriptAsset(MadeObjects& made, const char* className, int32_t executionOrder)
{
    ScriptAsset* script = made.Create<ScriptAsset>();
    if (script == nullptr)
        return nullptr;
    script->Init(core::string(), core::string(className), core::string(kPlayerTestScriptsNamespace),
                 core::string(kPlayerTestScriptsImage));
    script->SetName(className);
    script->SetExecutionOrder(executionOrder);
    return script;
}

bool AddTestBehaviour(GameObject& gameObject, ScriptAsset& script, SerializedFileWriter& scene, int64_t localID)
{
    Component* component = AddComponent(gameObject, "ScriptBehaviour");
    ScriptBehaviour* behaviour = dynamic_cast<ScriptBehaviour*>(component);
    if (behaviour == nullptr)
        return false;
    // Only the reference is stored: this program does not run the script.
    behaviour->GetManagedReference().SetScriptInstanceIDRaw(script.GetInstanceID());
    return scene.AddObject(*behaviour, localID);
}

// A FieldReporter on the game object (disabled), its script instance made here (the scripting manager on
// the bundle's assemblies) and filled with the values the player is to print, "partner" naming
// the given game object: the scene stores the behaviour with its script fields.
bool AddFieldReporter(MadeObjects& made, GameObject& gameObject, GameObject& partner, ScriptAsset& script,
                      SerializedFileWriter& scene, int64_t localID, const SampleBundleOptions& options)
{
    if (!StartScriptingManager(made, options))
        return false;
    script.AwakeFromLoad(kAwakeFromLoadFromCode);
    ScriptBehaviour* behaviour = dynamic_cast<ScriptBehaviour*>(AddComponent(gameObject, "ScriptBehaviour"));
    if (behaviour == nullptr)
        return false;
    // Stored disabled, so that no message runs here (this program has no engine bindings): a
    // disabled behaviour of an active game object still gets Awake when the scene loads.
    behaviour->SetEnabled(false);
    behaviour->GetManagedReference().SetScript(*behaviour, script.GetInstanceID());
    ScriptingObjectPtr instance = behaviour->GetInstance();
    ScriptingClassPtr klass = instance != SCRIPTING_NULL ? Scripting::GetObjectClass(instance) : nullptr;
    ScriptingMethodPtr fill =
        klass != nullptr ? Scripting::FindMethodInHierarchy(klass, kFieldReporterFillMethod, 0) : nullptr;
    if (fill == nullptr)
        return false;
    ScriptingInvocation invocation(instance, fill);
    invocation.AddObject(Scripting::GetOrCreateScriptingWrapper(&partner));
    ScriptingExceptionPtr exception = SCRIPTING_NULL;
    invocation.Invoke(&exception);
    return exception == SCRIPTING_NULL && scene.AddObject(*behaviour, localID);
}

// The physics of the first scene, so that the player simulates something: a floor on "Arena"
// (its top face at y = 0), a trigger zone on "SpawnA" and a box with a rigid body, "Barrel",
// under "Arena" above the zone, which falls through it onto the floor.
bool AddScenePhysics(MadeObjects& made, const std::vector<GameObject*>& sceneObjects, SerializedFileWriter& scene)
{
    auto find = [&sceneObjects](const char* name) -> GameObject*
    {
        for (GameObject* gameObject : sceneObjects)
            if (strcmp(gameObject->GetName(), name) == 0)
                return gameObject;
        return nullptr;
    };
    GameObject* arena = find("Arena");
    GameObject* spawn = find("SpawnA");
    GameObject* barrel = made.CreateGameObjectNamed(kSampleBundleBodyName);
    if (arena == nullptr || spawn == nullptr || barrel == nullptr ||
        !barrel->QueryTransform()->SetParent(arena->QueryTransform(), false))
        return false;
    const Vector3f spawnPosition = spawn->QueryTransform()->GetPosition();
    barrel->QueryTransform()->SetPosition(Vector3f(spawnPosition.x, 4.0f, spawnPosition.z));

    BoxCollider* floor = static_cast<BoxCollider*>(AddComponent(*arena, TypeOf<BoxCollider>()));
    BoxCollider* zone = static_cast<BoxCollider*>(AddComponent(*spawn, TypeOf<BoxCollider>()));
    BoxCollider* box = static_cast<BoxCollider*>(AddComponent(*barrel, TypeOf<BoxCollider>()));
    Rigidbody* body = static_cast<Rigidbody*>(AddComponent(*barrel, TypeOf<Rigidbody>()));
    if (floor == nullptr || zone == nullptr || box == nullptr || body == nullptr)
        return false;
    floor->SetSize(Vector3f(40.0f, 1.0f, 40.0f));
    floor->SetCenter(Vector3f(0.0f, -0.5f, 0.0f));
    zone->SetIsTrigger(true);
    zone->SetSize(Vector3f(2.0f, 2.0f, 2.0f));
    zone->SetCenter(Vector3f(0.0f, 1.0f, 0.0f));
    body->SetMass(2.0f);
    int64_t localID = kSampleBundlePhysicsFirstLocalID;
    for (Object* object : std::initializer_list<Object*>{floor, zone, barrel, barrel->QueryTransform(), box, body})
        if (!scene.AddObject(*object, localID++))
            return false;
    return true;
}

// Three navigation agents for the test behaviours: "Navigator" on the arena's mesh, left of its
// wall, "Stray", far from every polygon, and "Detourer" on the open right side, below the carving
// box "Boulder", which stands inactive under "Obstacles" until the detouring behaviour activates
// it. Each game object is followed by its transform and its agent or obstacle.
bool AddNavigationAgents(MadeObjects& made, std::vector<GameObject*>& sceneObjects, SerializedFileWriter& scene)
{
    struct Placement
    {
        const char* name;
        Vector3f position;
    };
    const Placement placements[] = {{"Navigator", Vector3f(2.5f, 0.0f, 1.5f)},
                                    {"Stray", Vector3f(30.0f, 0.0f, 30.0f)},
                                    {"Detourer", Vector3f(7.0f, 0.0f, 1.5f)}};
    int64_t localID = kSampleBundleAgentsFirstLocalID;
    for (const Placement& placement : placements)
    {
        GameObject* gameObject = made.CreateGameObjectNamed(placement.name);
        if (gameObject == nullptr)
            return false;
        gameObject->QueryTransform()->SetPosition(placement.position);
        Component* agent = AddComponentToWrite(*gameObject, TypeOf<NavMeshAgent>());
        if (agent == nullptr || !scene.AddObject(*gameObject, localID++) ||
            !scene.AddObject(*gameObject->QueryTransform(), localID++) || !scene.AddObject(*agent, localID++))
            return false;
        sceneObjects.push_back(gameObject);
    }

    // The box waits inactive under an active holder, where a script can find it.
    GameObject* holder = made.CreateGameObjectNamed(kObstacleDetourHolderName);
    GameObject* boulder = made.CreateGameObjectNamed(kObstacleDetourObstacleName);
    if (holder == nullptr || boulder == nullptr ||
        !boulder->QueryTransform()->SetParent(holder->QueryTransform(), false))
        return false;
    boulder->QueryTransform()->SetPosition(
        Vector3f(kObstacleDetourObstacleCentre[0], kObstacleDetourObstacleCentre[1], kObstacleDetourObstacleCentre[2]));
    NavMeshObstacle* obstacle = static_cast<NavMeshObstacle*>(AddComponent(*boulder, TypeOf<NavMeshObstacle>()));
    if (obstacle == nullptr)
        return false;
    obstacle->SetShape(NavMeshObstacle::kObstacleShapeBox);
    obstacle->SetSize(Vector3f(kObstacleDetourObstacleHalfSize[0], kObstacleDetourObstacleHalfSize[1],
                               kObstacleDetourObstacleHalfSize[2]));
    obstacle->SetCarving(true);
    obstacle->SetCarveOnlyStationary(false);
    boulder->Deactivate();
    localID = kSampleBundleObstacleFirstLocalID;
    if (!scene.AddObject(*holder, localID++) || !scene.AddObject(*holder->QueryTransform(), localID++) ||
        !scene.AddObject(*boulder, localID++) || !scene.AddObject(*boulder->QueryTransform(), localID++) ||
        !scene.AddObject(*obstacle, localID++))
        return false;
    sceneObjects.push_back(holder);
    sceneObjects.push_back(boulder);
    return true;
}

// The test behaviours of the table on the scene's objects, their script assets mapped into the
// scene's shared assets (and listed in scripts, in the table's order, for the caller to add there).
bool AddTestBehaviours(MadeObjects& made, const SampleBundleOptions& options, const TestBehaviourTable& tests,
                       const std::vector<GameObject*>& sceneObjects, SerializedFileWriter& scene,
                       const std::string& shared, std::vector<ScriptAsset*>& scripts)
{
    for (size_t i = 0; i < tests.count; ++i)
    {
        ScriptAsset* script = MakeTestScriptAsset(made, tests.specs[i].className, tests.specs[i].executionOrder);
        if (script == nullptr)
            return false;
        scripts.push_back(script);
        scene.MapExternalObject(script->GetInstanceID(), shared.c_str(), tests.specs[i].assetLocalID);
    }
    auto findGameObject = [&sceneObjects](const char* name) -> GameObject*
    {
        for (GameObject* gameObject : sceneObjects)
        {
            if (strcmp(gameObject->GetName(), name) == 0)
                return gameObject;
        }
        return nullptr;
    };
    for (size_t i = 0; i < tests.count; ++i)
    {
        const TestBehaviourSpec& spec = tests.specs[i];
        GameObject* owner = findGameObject(spec.gameObject);
        GameObject* partner = spec.fieldPartner != nullptr ? findGameObject(spec.fieldPartner) : nullptr;
        const bool added = owner != nullptr &&
                           (spec.fieldPartner == nullptr
                                ? AddTestBehaviour(*owner, *scripts[i], scene, spec.behaviourLocalID)
                                : partner != nullptr && AddFieldReporter(made, *owner, *partner, *scripts[i], scene,
                                                                         spec.behaviourLocalID, options));
        if (!added)
            return false;
    }
    return true;
}

// The scene's navigation: its data from the contents, named, kept among the shared assets, with
// its settings in the scene; null, with the reason, when it cannot be made or added.
NavMeshData* AddSceneNavigation(MadeObjects& made, const NavMeshDataContents& contents, const char* name,
                                SerializedFileWriter& scene, const std::string& shared, const std::string& level,
                                std::string& error)
{
    NavMeshData* navigation = made.Create<NavMeshData>();
    NavMeshSettings* settings = made.Create<NavMeshSettings>();
    if (navigation == nullptr || settings == nullptr)
    {
        error = "the navigation of '" + level + "' could not be built";
        return nullptr;
    }
    FillNavMeshData(contents, *navigation);
    navigation->SetName(name);
    settings->SetNavMeshData(navigation);
    scene.MapExternalObject(navigation->GetInstanceID(), shared.c_str(), kSampleBundleNavMeshLocalID);
    if (!scene.AddObject(*settings, kSampleBundleNavMeshLocalID))
    {
        error = "the navigation settings of '" + level + "' could not be added";
        return nullptr;
    }
    return navigation;
}

// The scene's render settings: their defaults, with no references (the player fills in the
// built-in spot cookie when it applies them).
RenderSettings* AddSceneRenderSettings(MadeObjects& made, SerializedFileWriter& scene, const std::string& level,
                                       std::string& error)
{
    RenderSettings* settings = made.Create<RenderSettings>();
    if (settings == nullptr)
    {
        error = "the render settings of '" + level + "' could not be built";
        return nullptr;
    }
    settings->SetSpotCookie(PPtr<Texture2D>());
    if (!scene.AddObject(*settings, kSampleBundleRenderSettingsLocalID))
    {
        error = "the render settings of '" + level + "' could not be added";
        return nullptr;
    }
    return settings;
}

// The scene's lightmap settings: their defaults, without lightmaps (nothing is baked).
bool AddSceneLightmapSettings(MadeObjects& made, SerializedFileWriter& scene, const std::string& level,
                              std::string& error)
{
    LightmapSettings* settings = made.Create<LightmapSettings>();
    if (settings == nullptr)
    {
        error = "the lightmap settings of '" + level + "' could not be built";
        return false;
    }
    if (!scene.AddObject(*settings, kSampleBundleLightmapSettingsLocalID))
    {
        error = "the lightmap settings of '" + level + "' could not be added";
        return false;
    }
    return true;
}

// One of the game's maps in the scene, its behaviours stored with their fields (built on the
// bundle's own scripting manager); what building it made is adopted.
bool AddGameMap(MadeObjects& made, const SampleBundleOptions& options, const GameContent& game, size_t mapIndex,
                SerializedFileWriter& scene, const std::string& shared, const std::string& level,
                GameContent::Made& gameMade, std::string& error, RenderSettings* renderSettings)
{
    std::string gameError;
    const bool added = StartScriptingManager(made, options) &&
                       game.AddMap(mapIndex, scene, kSampleBundleGameFirstLocalID, shared,
                                   kSampleBundleGameFirstAssetLocalID, gameMade, gameError, renderSettings);
    made.Adopt(gameMade.objects);
    if (!added)
        error = "the game's map in '" + level + "' could not be built: " + gameError;
    return added;
}

// A scene's shared assets: the preload data naming them (1), the first scene's crate (2, 3), the
// scripts of its test behaviours, its navigation data and the script assets of the game's map.
bool WriteSharedAssets(MadeObjects& made, const std::string& shared, const TestBehaviourTable& tests,
                       const std::vector<ScriptAsset*>& scripts, NavMeshData* navigation,
                       const GameContent::Made& gameMade, bool withCrate, WrittenFiles& files, std::string& error)
{
    SerializedFileWriter assets{SerializedFileWriter::Settings{}};
    PreloadData* preload = made.Create<PreloadData>();
    std::vector<GameObject*> crate;
    bool built = preload != nullptr && assets.AddObject(*preload, 1) &&
                 (!withCrate || AddHierarchy(made, {{"Crate", ""}}, assets, 2, &crate));
    for (size_t i = 0; built && i < scripts.size(); ++i)
        built = assets.AddObject(*scripts[i], tests.specs[i].assetLocalID);
    if (built && navigation != nullptr)
        built = assets.AddObject(*navigation, kSampleBundleNavMeshLocalID);
    for (size_t i = 0; built && i < gameMade.scriptAssets.size(); ++i)
        built = assets.AddObject(*gameMade.scriptAssets[i], kSampleBundleGameFirstAssetLocalID + static_cast<int64_t>(i));
    if (!built)
    {
        error = "the shared assets of '" + shared + "' could not be built";
        return false;
    }
    for (GameObject* gameObject : crate)
    {
        preload->m_Assets.push_back(gameObject->GetInstanceID());
        preload->m_Assets.push_back(gameObject->QueryTransform()->GetInstanceID());
    }
    if (navigation != nullptr)
        preload->m_Assets.push_back(navigation->GetInstanceID());
    return Finish(assets, shared.c_str(), files, error);
}

// One of the sample's own scenes (0: the arena, 1: the hangar) at its place in the build order.
bool BuildScene(int sampleIndex, int buildIndex, WrittenFiles& files, std::string& error,
                const SampleBundleOptions& options, const GameContent* game)
{
    const TestBehaviourTable tests = options.testScripts ? TestBehavioursOf(sampleIndex) : TestBehaviourTable{};
    const std::string level = "level" + std::to_string(buildIndex);
    const std::string shared = "sharedassets" + std::to_string(buildIndex) + ".assets";
    MadeObjects made;
    SerializedFileWriter scene{SerializedFileWriter::Settings{}};
    std::vector<GameObject*> sceneObjects;
    if (!AddHierarchy(made, GetSampleBundleSceneObjects(sampleIndex), scene, 1, &sceneObjects))
    {
        error = "the scene of '" + level + "' could not be built";
        return false;
    }
    std::vector<ScriptAsset*> scripts;
    if (sampleIndex == 0 && options.testScripts && !AddNavigationAgents(made, sceneObjects, scene))
    {
        error = "the navigation agents of '" + level + "' could not be built";
        return false;
    }
    if (!AddTestBehaviours(made, options, tests, sceneObjects, scene, shared, scripts))
    {
        error = "the test behaviours of '" + level + "' could not be built";
        return false;
    }
    if (sampleIndex == 0 && !AddScenePhysics(made, sceneObjects, scene))
    {
        error = "the physics objects of '" + level + "' could not be built";
        return false;
    }
    // The arena's navigation: its data among the shared assets, its settings in the scene.
    NavMeshData* navigation = nullptr;
    if (sampleIndex == 0)
    {
        NavMeshDataContents contents;
        std::string parseError;
        if (!ParseNavMeshDescription(kSampleBundleArenaNavigation, contents, parseError))
        {
            error = "the navigation of '" + level + "' could not be built " + parseError;
            return false;
        }
        // The game's map brings its own ground, beside the arena's in the same mesh.
        if (game != nullptr && game->GetNavigation(0) != nullptr &&
            !AppendNavMeshContents(contents, *game->GetNavigation(0), parseError))
        {
            error = "the map's navigation does not fit beside that of '" + level + "': " + parseError;
            return false;
        }
        navigation = AddSceneNavigation(made, contents, "Arena Navigation", scene, shared, level, error);
        if (navigation == nullptr)
            return false;
    }
    RenderSettings* renderSettings = AddSceneRenderSettings(made, scene, level, error);
    if (renderSettings == nullptr || !AddSceneLightmapSettings(made, scene, level, error))
        return false;
    // The game's map, with its behaviours stored with their fields.
    GameContent::Made gameMade;
    if (sampleIndex == 0 && game != nullptr &&
        !AddGameMap(made, options, *game, 0, scene, shared, level, gameMade, error, renderSettings))
        return false;
    if (!Finish(scene, level.c_str(), files, error))
        return false;

    return WriteSharedAssets(made, shared, tests, scripts, navigation, gameMade, sampleIndex == 0, files, error);
}

// A scene of the game's own: the map's objects and behaviours, its ground as the scene's
// navigation, and the script assets and navigation data in its shared assets.
bool BuildGameScene(int buildIndex, size_t mapIndex, WrittenFiles& files, std::string& error,
                    const SampleBundleOptions& options, const GameContent& game)
{
    const std::string level = "level" + std::to_string(buildIndex);
    const std::string shared = "sharedassets" + std::to_string(buildIndex) + ".assets";
    MadeObjects made;
    SerializedFileWriter scene{SerializedFileWriter::Settings{}};
    // With the test scripts, a scene that has test behaviours holds them on a root object named
    // after the scene.
    const std::string sceneName = game.GetSceneNames()[mapIndex - 1];
    const TestBehaviourTable tests =
        options.testScripts ? TestBehavioursOf(-1, sceneName) : TestBehaviourTable{};
    std::vector<ScriptAsset*> scripts;
    if (tests.count > 0)
    {
        std::vector<GameObject*> holder;
        if (!AddHierarchy(made, {{sceneName.c_str(), ""}}, scene, 1, &holder) ||
            !AddTestBehaviours(made, options, tests, holder, scene, shared, scripts))
        {
            error = "the test behaviours of '" + level + "' could not be built";
            return false;
        }
    }
    NavMeshData* navigation = nullptr;
    if (const NavMeshDataContents* ground = game.GetNavigation(mapIndex))
    {
        navigation = AddSceneNavigation(made, *ground, "Map Navigation", scene, shared, level, error);
        if (navigation == nullptr)
            return false;
    }
    RenderSettings* renderSettings = AddSceneRenderSettings(made, scene, level, error);
    if (renderSettings == nullptr || !AddSceneLightmapSettings(made, scene, level, error))
        return false;
    GameContent::Made gameMade;
    if (!AddGameMap(made, options, game, mapIndex, scene, shared, level, gameMade, error, renderSettings))
        return false;
    if (!Finish(scene, level.c_str(), files, error))
        return false;
    return WriteSharedAssets(made, shared, tests, scripts, navigation, gameMade, false, files, error);
}

constexpr int32_t kShaderClassID = 48;
constexpr int32_t kComputeShaderClassID = 72;
constexpr int32_t kTexture2DClassID = 28;
constexpr int32_t kSpriteClassID = 213;
constexpr int32_t kMeshClassID = 43;
// The built-in meshes the render loops draw: the deferred paths' light volumes and the box of
// reflection probes, by their names in the built-in table and the generated shapes they hold.
struct BuiltinMeshShape
{
    const char* name;
    const char* shape;
};
constexpr BuiltinMeshShape kBuiltinMeshShapes[] = {
    {"icosahedron.fbx", "icosahedron"},
    {"icosphere.fbx", "icosphere"},
    {"pyramid.fbx", "pyramid"},
    {"Cube.fbx", "cube"},
};

// "Soft.psd", the default cookie of spot lights that name none: white, its alpha falling off
// smoothly from the middle to nothing at the rim.
bool MakeSoftCookie(Texture2D& texture)
{
    constexpr int kSize = 32;
    if (!texture.InitTexture(kSize, kSize, kTexFormatRGBA32, 0, 1, 1))
        return false;
    texture.SetName("Soft.psd");
    std::vector<ColorRGBA32> pixels(size_t(kSize) * kSize);
    for (int y = 0; y < kSize; ++y)
    {
        for (int x = 0; x < kSize; ++x)
        {
            const float u = (float(x) + 0.5f) / float(kSize) * 2.0f - 1.0f;
            const float v = (float(y) + 0.5f) / float(kSize) * 2.0f - 1.0f;
            const float r = std::sqrt(u * u + v * v);
            const float falloff = r >= 1.0f ? 0.0f : (1.0f - r) * (1.0f - r) * (1.0f + 2.0f * r);
            pixels[size_t(y) * kSize + x] = ColorRGBA32(255, 255, 255, uint8_t(falloff * 255.0f + 0.5f));
        }
    }
    if (!texture.SetPixels32(0, pixels.data(), int64_t(pixels.size())))
        return false;
    texture.Apply(false, false);
    return true;
}

// The built-in resources file: the built-in shaders at the local identifiers the engine's table
// gives them, stored without type trees like every built-in resources file.
bool BuildBuiltinResources(const BundleShaders& bundleShaders, WrittenFiles& files, std::string& error)
{
    size_t rowCount = 0;
    const BuiltinResourceRow* rows = BuiltinResourceTable::GetBuiltinResourceRows(rowCount);
    MadeObjects made;
    std::vector<Shader*> shaders;
    if (!CreateBundleShaders(made, bundleShaders.builtin, shaders, error))
    {
        error = "the built-in shaders could not be built: " + error;
        return false;
    }
    SerializedFileWriter::Settings settings;
    settings.typeTrees = false;
    SerializedFileWriter writer(settings);
    for (size_t s = 0; s < shaders.size(); ++s)
    {
        const char* resourceName = kBuiltinShaderFiles[s];
        int64_t localIdentifier = 0;
        for (size_t i = 0; i < rowCount && localIdentifier == 0; ++i)
        {
            if (rows[i].classID == kShaderClassID && strcmp(rows[i].name, resourceName) == 0)
                localIdentifier = rows[i].localIdentifier;
        }
        for (const ReferencedBuiltinShader& referenced : kReferencedBuiltinShaders)
            if (localIdentifier == 0 && strcmp(referenced.file, resourceName) == 0)
                localIdentifier = referenced.localIdentifier;
        if (localIdentifier == 0 || !writer.AddObject(*shaders[s], localIdentifier))
        {
            error = std::string("the built-in shader '") + resourceName + "' could not be added";
            return false;
        }
    }
    for (size_t c = 0; c < bundleShaders.compute.size(); ++c)
    {
        const char* resourceName = kBuiltinComputeFiles[c];
        const BuiltinResourceRow* row = nullptr;
        for (size_t i = 0; i < rowCount && row == nullptr; ++i)
        {
            if (rows[i].classID == kComputeShaderClassID && strcmp(rows[i].name, resourceName) == 0)
                row = &rows[i];
        }
        ComputeShader* shader = made.Create<ComputeShader>();
        shader->SetName(resourceName);
        shader->GetVariants().push_back(bundleShaders.compute[c].gles);
        shader->GetVariants().push_back(bundleShaders.compute[c].metal);
        if (row == nullptr || !writer.AddObject(*shader, row->localIdentifier))
        {
            error = std::string("the built-in compute shader '") + resourceName + "' could not be added";
            return false;
        }
    }
    // The engine logo of the splash screen: its texture and the sprite that shows it.
    Texture2D* logoTexture = made.Create<Texture2D>();
    Sprite* logo = made.Create<Sprite>();
    int64_t logoTextureID = 0, logoID = 0;
    for (size_t i = 0; i < rowCount; ++i)
    {
        if (strcmp(rows[i].name, kSplashLogoName) != 0)
            continue;
        if (rows[i].classID == kTexture2DClassID)
            logoTextureID = rows[i].localIdentifier;
        else if (rows[i].classID == kSpriteClassID)
            logoID = rows[i].localIdentifier;
    }
    if (logoTextureID == 0 || logoID == 0 || !MakeSplashLogo(*logoTexture, *logo) ||
        !writer.AddObject(*logoTexture, logoTextureID) || !writer.AddObject(*logo, logoID))
    {
        error = std::string("the splash logo '") + kSplashLogoName + "' could not be added";
        return false;
    }
    int64_t cookieID = 0;
    for (size_t i = 0; i < rowCount; ++i)
    {
        if (rows[i].classID == kTexture2DClassID && strcmp(rows[i].name, "Soft.psd") == 0)
            cookieID = rows[i].localIdentifier;
    }
    Texture2D* cookie = made.Create<Texture2D>();
    if (cookieID == 0 || cookie == nullptr || !MakeSoftCookie(*cookie) || !writer.AddObject(*cookie, cookieID))
    {
        error = "the default spot cookie 'Soft.psd' could not be added";
        return false;
    }
    for (const BuiltinMeshShape& entry : kBuiltinMeshShapes)
    {
        int64_t meshID = 0;
        for (size_t i = 0; i < rowCount && meshID == 0; ++i)
        {
            if (rows[i].classID == kMeshClassID && strcmp(rows[i].name, entry.name) == 0)
                meshID = rows[i].localIdentifier;
        }
        Mesh* mesh = made.Create<Mesh>();
        std::string shapeError;
        if (meshID == 0 || mesh == nullptr || !BuildGeneratedMesh(entry.shape, *mesh, shapeError))
        {
            error = std::string("the built-in mesh '") + entry.name + "' could not be made " + shapeError;
            return false;
        }
        mesh->SetName(entry.name);
        if (!writer.AddObject(*mesh, meshID))
        {
            error = std::string("the built-in mesh '") + entry.name + "' could not be added";
            return false;
        }
    }
    return Finish(writer, kSampleBundleBuiltinResourcesFile, files, error);
}

// The scripting metadata of the images the bundle names, and the class library.
bool WriteScriptMetadata(const std::filesystem::path& managed, const SampleBundleOptions& options)
{
    osk::DefineImages();
    std::vector<osk::Image*> images;
    for (osk::Image* image : osk::GetDefinedImages())
    {
        if (IsBundledImage(*image, options))
            images.push_back(image);
    }
    const std::vector<uint8_t> bytes = osk::BuildMetadata(images);
    std::ofstream out(managed / osk::kMetadataFileName, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

// The scripting runtime, started for the length of one bundle when this program has not.
class ScriptRuntimeForBundle
{
public:
    ScriptRuntimeForBundle() = default;
    ScriptRuntimeForBundle(const ScriptRuntimeForBundle&) = delete;
    ScriptRuntimeForBundle& operator=(const ScriptRuntimeForBundle&) = delete;
    ~ScriptRuntimeForBundle()
    {
        if (!m_Started)
            return;
        // Script objects that own engine memory (curves) release it in their finalisers.
        osk::Collect();
        osk::WaitForPendingFinalizers();
        osk::Shutdown();
    }

    bool Start(const std::filesystem::path& managed)
    {
        if (osk::IsInitialized())
            return true;
        // The script classes' engine-side methods (a curve's constructor makes its engine curve).
        RegisterAllInternalCalls();
        const std::string folder = managed.string();
        osk::SetDirectories(folder.c_str(), folder.c_str());
        m_Started = osk::Initialize("OSKREL Root Domain") != nullptr;
        return m_Started;
    }

private:
    bool m_Started = false;
};

// A folder of its own under the temporary folder, removed with everything in it when done.
class ScratchFolder
{
public:
    ScratchFolder() = default;
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder()
    {
        if (m_Path.empty())
            return;
        std::error_code ignored;
        std::filesystem::remove_all(m_Path, ignored);
    }

    bool Make()
    {
        std::error_code fileError;
        const std::filesystem::path base = std::filesystem::temp_directory_path(fileError);
        if (fileError)
        {
            m_Error = fileError.message();
            return false;
        }
        std::string pattern = (base / "tevra-bundle-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
        {
            m_Error = "'" + pattern + "': " + std::strerror(errno);
            return false;
        }
        m_Path = pattern;
        return true;
    }
    const std::filesystem::path& Path() const { return m_Path; }
    const std::string& Error() const { return m_Error; }

private:
    std::filesystem::path m_Path;
    std::string m_Error;
};

bool WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}
} // namespace

const std::vector<std::string>& GetSampleBundleDataFiles()
{
    static const std::vector<std::string> files = {
        "resources.assets", "globalgamemanagers",  "globalgamemanagers.assets", "level0", "sharedassets0.assets",
        "level1",           "sharedassets1.assets"};
    return files;
}

const std::vector<std::string>& GetSampleBundleScenes()
{
    static const std::vector<std::string> scenes = {"Assets/Scenes/Arena.tevrascene",
                                                    "Assets/Scenes/Hangar.tevrascene"};
    return scenes;
}

const std::vector<SampleBundleGameObject>& GetSampleBundleSceneObjects(int sampleIndex)
{
    static const std::vector<SampleBundleGameObject> arena = {{"Arena", ""},       {"Walker", ""},
                                                              {"SpawnA", "Arena"}, {"SpawnB", "Arena"},
                                                              {"Torso", "Walker"}, {"Cockpit", "Torso"}};
    static const std::vector<SampleBundleGameObject> hangar = {
        {"Hangar", ""}, {"Crane", ""}, {"Bay1", "Hangar"}, {"Bay2", "Hangar"}};
    static const std::vector<SampleBundleGameObject> none;
    return sampleIndex == 0 ? arena : sampleIndex == 1 ? hangar : none;
}

bool WriteSampleBundle(const std::string& folder, std::string& error, const SampleBundleOptions& options)
{
    if (options.testScripts)
    {
        osk::DefineImages();
        if (osk::FindImage(kPlayerTestScriptsImage) == nullptr)
        {
            error = std::string("this DataBuilder does not hold the test scripts \"") + kPlayerTestScriptsImage +
                    "\" (they come with the test build)";
            return false;
        }
    }
    // Everything that can refuse the content comes before the shaders, the slow part, and nothing
    // is written until all of it is built: the game's content is read and checked, the files that
    // hold it are built on the shaders' names alone, then the shaders are compiled.
    const std::string contentFolder = options.contentFolder.empty() ? GetDefaultContentFolder() : options.contentFolder;
    osk::DefineImages();
    std::unique_ptr<GameContent> game;
    if (osk::FindImage(Game::kGameImageName) != nullptr)
    {
        game = std::make_unique<GameContent>();
        // The sample's own scenes by the names the game loads them with ("Arena").
        std::vector<std::string> sampleScenes;
        for (const std::string& scene : GetSampleBundleScenes())
            sampleScenes.push_back(std::filesystem::path(scene).stem().string());
        std::string contentError;
        if (!game->Load(contentFolder, contentError, sampleScenes))
        {
            error = "the game's content could not be read: " + contentError;
            return false;
        }
    }
    std::vector<std::string> gameShaderNames;
    if (!ReadGameShaderNames(contentFolder, gameShaderNames))
    {
        // A shader source that does not parse is refused as the compiler refuses it.
        BundleShaders unused;
        if (CompileBundleShaders(contentFolder, unused, error))
            error = "the game's shaders could not be read";
        return false;
    }
    namespace fs = std::filesystem;
    // Test behaviours are stored with field values that their script instances hold: the
    // runtime runs on a scripting metadata of the bundle's images while the scenes are built,
    // written to a folder of its own until the bundle is.
    ScratchFolder scratch;
    ScriptRuntimeForBundle runtime;
    if (options.testScripts || game != nullptr)
    {
        if (!scratch.Make())
        {
            error = "cannot create a scratch folder for the scripting metadata: " + scratch.Error();
            return false;
        }
        if (!WriteScriptMetadata(scratch.Path(), options))
        {
            error = "cannot write the scripting metadata into '" + scratch.Path().string() + "'";
            return false;
        }
        if (!runtime.Start(scratch.Path()))
        {
            error = "the scripting runtime could not start on '" + scratch.Path().string() + "'";
            return false;
        }
    }
    WrittenFiles files;
    if (!BuildManagers(files, error, options, game.get(), gameShaderNames))
        return false;
    // The managers' assets follow the managers in the archive.
    const size_t managerAssetsPlace = files.size();
    const std::vector<SceneSlot> order = SceneOrder(game.get());
    for (size_t buildIndex = 0; buildIndex < order.size(); ++buildIndex)
    {
        const SceneSlot& slot = order[buildIndex];
        const int index = static_cast<int>(buildIndex);
        if (slot.sampleIndex >= 0 ? !BuildScene(slot.sampleIndex, index, files, error, options, game.get())
                                  : !BuildGameScene(index, slot.mapIndex, files, error, options, *game))
            return false;
    }
    // Then the shaders, compiled before anything is written: a refused shader stops the bundle at once.
    BundleShaders shaders;
    if (!CompileBundleShaders(contentFolder, shaders, error))
        return false;
    WrittenFiles managerAssets;
    if (!BuildManagerAssets(shaders.game, managerAssets, error))
        return false;
    files.insert(files.begin() + static_cast<std::ptrdiff_t>(managerAssetsPlace),
                 std::make_move_iterator(managerAssets.begin()), std::make_move_iterator(managerAssets.end()));
    // The built-in resources stay a file of their own beside the archive.
    WrittenFiles builtins;
    if (!BuildBuiltinResources(shaders, builtins, error))
        return false;
    const fs::path data = fs::path(folder) / "Data";
    std::error_code fileError;
    fs::create_directories(data / "Managed", fileError);
    if (fileError)
    {
        error = "cannot create '" + (data / "Managed").string() + "': " + fileError.message();
        return false;
    }
    if (!WriteScriptMetadata(data / "Managed", options))
    {
        error = "cannot write the scripting metadata into '" + (data / "Managed").string() + "'";
        return false;
    }
    // The intro movie the player shows full-screen at launch, loose in the streamed files.
    fs::create_directories(data / "Raw", fileError);
    if (fileError)
    {
        error = "cannot create '" + (data / "Raw").string() + "': " + fileError.message();
        return false;
    }
    std::string movieError;
    if (!WriteMovie((data / "Raw" / "Intro.mov").string(), IntroMovieDescription(), movieError))
    {
        error = "cannot write the intro movie: " + movieError;
        return false;
    }
    if (!WriteBytes(data / builtins[0].first, builtins[0].second))
    {
        error = "cannot write '" + (data / builtins[0].first).string() + "'";
        return false;
    }
    std::vector<ArchiveInputFile> packed;
    for (const auto& [name, bytes] : files)
    {
        if (!WriteBytes(data / name, bytes))
        {
            error = "cannot write '" + (data / name).string() + "'";
            return false;
        }
        packed.push_back(ArchiveInputFile{name, bytes, false});
    }
    if (!WriteArchiveFile((data / kSampleBundleArchiveName).string(), packed, ArchiveWriteOptions{}, error))
    {
        error = "cannot write '" + (data / kSampleBundleArchiveName).string() + "': " + error;
        return false;
    }
    return true;
}
