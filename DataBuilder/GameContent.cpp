#include "DataBuilder/GameContent.h"
#include <fstream>
#include <iterator>
#include "DataBuilder/ParticleRendererDescription.h"
#include "DataBuilder/ParticleSystemDescription.h"
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleSystemRenderer.h"
#include <algorithm>
#include <cfloat>
#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include "DataBuilder/ComponentToWrite.h"
#include "DataBuilder/ContentLook.h"
#include "DataBuilder/GameContentChecks.h"
#include "DataBuilder/AnimationComponentContent.h"
#include "DataBuilder/LineRendererContent.h"
#include "DataBuilder/NavMeshDataFile.h"
#include "DataBuilder/RendererContent.h"
#include "DataBuilder/SerializedFileWriter.h"
#include "Game/Units/Common/GameImage.h"
#include "Modules/AI/Components/NavMeshAgent.h"
#include "Modules/Audio/AudioClip.h"
#include "Modules/Audio/AudioListener.h"
#include "Modules/Animation/Animation.h"
#include "Modules/Audio/AudioSource.h"
#include "Modules/Audio/AudioSourceCache.h"
#include "Modules/Physics/BoxCollider.h"
#include "Modules/Physics/Rigidbody.h"
#include "Modules/Physics/SphereCollider.h"
#include "Modules/Wind/WindZone.h"
#include "Platform/Foundation/RapidJson.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collections.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/Renderers/MeshFilter.h"
#include "Runtime/Graphics/Renderers/LineRenderer.h"
#include "Runtime/Graphics/Renderers/MeshRenderer.h"
#include "Runtime/Graphics/Renderers/TrailRenderer.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Camera/Lights/Light.h"
#include "Runtime/Camera/Flares/FlareLayer.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbe.h"
#include "Runtime/Camera/Skybox/Skybox.h"
#include "Runtime/Managed/ScriptAsset.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Managed/ScriptBehaviour.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingWrapperCreation.h"
#include "Runtime/Transform/Transform.h"

#ifndef TEVRA_CONTENT_FOLDER
#define TEVRA_CONTENT_FOLDER "Content"
#endif

namespace
{
typedef rapidjson::Value Json;

bool ReadText(const std::string& path, std::string& bytes, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        error = "cannot read '" + path + "'";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    bytes = text.str();
    return true;
}

bool ReadJson(const std::string& path, rapidjson::Document& document, std::string& error)
{
    std::string bytes;
    if (!ReadText(path, bytes, error))
        return false;
    // Iteratively: how deep a file nests is the file's, not the stack's, to decide.
    document.Parse<rapidjson::kParseIterativeFlag>(bytes.c_str(), bytes.size());
    if (document.HasParseError())
    {
        error = "'" + path + "' is not JSON: " + rapidjson::GetParseError_En(document.GetParseError()) +
                " at offset " + std::to_string(document.GetErrorOffset());
        return false;
    }
    if (!document.IsObject())
    {
        error = "'" + path + "' does not hold an object";
        return false;
    }
    return true;
}

const Json* Member(const Json& object, const char* name)
{
    const auto it = object.FindMember(name);
    return it != object.MemberEnd() ? &it->value : nullptr;
}

// A class of the engine's core script module, by name (this library reaches the script classes
// through the runtime alone).
osk::Class* EngineClass(const char* name)
{
    return osk::FindClass(osk::FindImage("TevraEngine.CoreModule.dll"), "TevraEngine", name);
}

// A JSON number that a float holds (finite, within the float range; a plain conversion of a
// larger double is undefined).
bool ToFloat(const Json& value, float& out)
{
    if (!value.IsNumber())
        return false;
    const double number = value.GetDouble();
    if (!std::isfinite(number) || std::fabs(number) > static_cast<double>(FLT_MAX))
        return false;
    out = static_cast<float>(number);
    return true;
}

std::string Text(const Json* value)
{
    return value != nullptr && value->IsString() ? std::string(value->GetString(), value->GetStringLength())
                                                 : std::string();
}

// A behaviour made for the map: its engine component and the description that fills its fields.
struct MadeBehaviour
{
    ScriptBehaviour* behaviour;
    const Json* fields;
    // A prefab's behaviour placed as a map object of another name: its fields' "@<prefab>" and
    // "@<prefab>/<child>" name the placed object and its children.
    std::string prefabName;
    std::string placedName;
};

struct MadeObject
{
    GameObject* gameObject;
    std::vector<MadeBehaviour> behaviours;
    // Native components (colliders, bodies), written after every object of the file.
    std::vector<Object*> components;
};

// A behaviour of a resource prefab as written into the resources' file: its class and local ID.
struct ResourceBehaviour
{
    std::string className;
    int64_t localID;
};

// The resource prefabs' behaviours by resource path, and the file that holds them, for fields of
// other files that name a resource ({"resource": "fonts/interface"}).
struct ResourceBehaviours
{
    std::string file;
    std::map<std::string, std::vector<ResourceBehaviour>> byPath;
};
} // namespace

// One map and the scene it is built into: the first map into the first scene, further maps into
// scenes of their own, named as the project names them.
struct GameMap
{
    std::string sceneName;
    std::string path;
    rapidjson::Document map;
    // The map's ground, when it names a navigation description.
    std::unique_ptr<NavMeshDataContents> navigation;
};

struct GameContent::Data
{
    rapidjson::Document project;
    std::vector<std::unique_ptr<GameMap>> maps;
    std::map<std::string, std::unique_ptr<rapidjson::Document>> prefabs;
    // Part prefabs the map does not place, by name; built after the placed ones, which keep
    // their place in the resources.
    std::map<std::string, std::unique_ptr<rapidjson::Document>> parts;
    // Further prefabs of the resources by their path ("settings/botlevels"), as the project lists them.
    std::map<std::string, std::unique_ptr<rapidjson::Document>> resources;
    // The file each of them was read from, by the same path.
    std::map<std::string, std::string> resourceFiles;
    std::vector<std::string> tags;
    std::vector<std::pair<int32_t, std::string>> layers;
    // The further scene the game starts with; empty: the sample's own first scene.
    std::string firstScene;
    // The content's materials, and where the files being built find their shaders and textures.
    ContentMaterials materials;
    ContentLookPlaces places;
    // What AddPrefabs wrote of the resource prefabs, for the maps' resource references.
    ResourceBehaviours resourceBehaviours;
    // The script assets the resources' clips name, which the prefabs' behaviours share.
    std::vector<ScriptAsset*> resourceScripts;
};

void GameContent::ShareResourceScripts(const std::vector<ScriptAsset*>& scripts)
{
    m_Data->resourceScripts = scripts;
}

void GameContent::SetLookPlaces(const ContentLookPlaces& places)
{
    m_Data->places = places;
}

std::string GetDefaultContentFolder()
{
    return TEVRA_CONTENT_FOLDER;
}

GameContent::GameContent() : m_Data(std::make_unique<Data>()) {}
GameContent::~GameContent() = default;

const NavMeshDataContents* GameContent::GetNavigation(size_t mapIndex) const
{
    return mapIndex < m_Data->maps.size() ? m_Data->maps[mapIndex]->navigation.get() : nullptr;
}

std::vector<std::string> GameContent::GetSceneNames() const
{
    std::vector<std::string> names;
    for (size_t i = 1; i < m_Data->maps.size(); ++i)
        names.push_back(m_Data->maps[i]->sceneName);
    return names;
}

const std::string& GameContent::GetFirstScene() const
{
    return m_Data->firstScene;
}

const std::vector<std::string>& GameContent::GetTags() const
{
    return m_Data->tags;
}

const std::vector<std::pair<int32_t, std::string>>& GameContent::GetLayers() const
{
    return m_Data->layers;
}

namespace
{
// Reads Units/<prefab>.json into the table.
bool LoadPrefab(const std::string& folder, const std::string& prefab,
                std::map<std::string, std::unique_ptr<rapidjson::Document>>& into, std::string& error)
{
    auto document = std::make_unique<rapidjson::Document>();
    if (!ReadJson(folder + "/Units/" + prefab + ".json", *document, error))
        return false;
    into.emplace(prefab, std::move(document));
    return true;
}
} // namespace

namespace
{
// Reads a map, its ground and every prefab it places that the table does not hold yet.
bool LoadMap(const std::string& folder, const std::string& mapName, GameMap& target,
             std::map<std::string, std::unique_ptr<rapidjson::Document>>& prefabs, std::string& error)
{
    const std::string mapPath = folder + "/" + mapName;
    target.path = mapPath;
    if (!ReadJson(mapPath, target.map, error))
        return false;
    if (const Json* navigation = Member(target.map, "navigation"))
    {
        if (!navigation->IsString() || navigation->GetStringLength() == 0)
        {
            error = "'" + mapPath + "': \"navigation\" names no file";
            return false;
        }
        const std::string navigationPath = folder + "/" + navigation->GetString();
        std::string description;
        auto contents = std::make_unique<NavMeshDataContents>();
        if (!ReadText(navigationPath, description, error))
            return false;
        if (!ParseNavMeshDescription(description, *contents, error))
        {
            error = "'" + navigationPath + "' " + error;
            return false;
        }
        target.navigation = std::move(contents);
    }
    const Json* objects = Member(target.map, "objects");
    if (objects == nullptr || !objects->IsArray())
    {
        error = "'" + mapPath + "' has no list of objects";
        return false;
    }
    std::vector<std::string> names;
    for (const Json& object : objects->GetArray())
    {
        const std::string name = object.IsObject() ? Text(Member(object, "name")) : std::string();
        if (name.empty())
        {
            error = "'" + mapPath + "': an object has no name";
            return false;
        }
        for (const std::string& earlier : names)
        {
            if (earlier == name)
            {
                error = "'" + mapPath + "': two objects are named \"" + name + "\"";
                return false;
            }
        }
        const std::string parent = Text(Member(object, "parent"));
        bool parentFound = parent.empty();
        for (const std::string& earlier : names)
            parentFound |= earlier == parent;
        if (!parentFound)
        {
            error = "'" + mapPath + "': the parent \"" + parent + "\" of \"" + name + "\" is not listed before it";
            return false;
        }
        const Json* active = Member(object, "active");
        if (active != nullptr && !active->IsBool())
        {
            error = "'" + mapPath + "': \"active\" of \"" + name + "\" is not true or false";
            return false;
        }
        names.push_back(name);
        const std::string prefab = Text(Member(object, "prefab"));
        if (!prefab.empty() && prefabs.count(prefab) == 0 && !LoadPrefab(folder, prefab, prefabs, error))
            return false;
    }
    return true;
}
} // namespace

bool GameContent::Load(const std::string& folder, std::string& error, const std::vector<std::string>& bundleScenes)
{
    Data& data = *m_Data;
    const std::string projectPath = folder + "/Project.json";
    if (!ReadJson(projectPath, data.project, error))
        return false;
    if (!data.materials.Load(folder, error))
        return false;
    if (const Json* tags = Member(data.project, "tags"))
    {
        if (!tags->IsArray())
        {
            error = "'" + projectPath + "': \"tags\" is not a list";
            return false;
        }
        for (const Json& tag : tags->GetArray())
        {
            if (!tag.IsString() || tag.GetStringLength() == 0)
            {
                error = "'" + projectPath + "': a tag is not a name";
                return false;
            }
            data.tags.push_back(tag.GetString());
        }
        if (data.tags.size() > static_cast<size_t>(kLastUserTag - kFirstUserTag + 1))
        {
            error = "'" + projectPath + "': too many tags";
            return false;
        }
    }
    if (const Json* layers = Member(data.project, "layers"))
    {
        if (!layers->IsObject())
        {
            error = "'" + projectPath + "': \"layers\" is not an object";
            return false;
        }
        for (const auto& entry : layers->GetObject())
        {
            char* end = nullptr;
            const long index = std::strtol(entry.name.GetString(), &end, 10);
            if (end == entry.name.GetString() || *end != 0 || index < 8 || index > 31 || !entry.value.IsString())
            {
                error = "'" + projectPath + "': layer \"" + entry.name.GetString() +
                        "\" is not a user layer (8 to 31) with a name";
                return false;
            }
            data.layers.emplace_back(static_cast<int32_t>(index), entry.value.GetString());
        }
    }
    if (const Json* resources = Member(data.project, "resources"))
    {
        if (!resources->IsObject())
        {
            error = "'" + projectPath + "': \"resources\" is not an object";
            return false;
        }
        for (const auto& entry : resources->GetObject())
        {
            const std::string path = entry.name.GetString();
            if (path.empty() || !entry.value.IsString() || entry.value.GetStringLength() == 0)
            {
                error = "'" + projectPath + "': resource \"" + path + "\" names no file";
                return false;
            }
            auto document = std::make_unique<rapidjson::Document>();
            if (!ReadJson(folder + "/" + entry.value.GetString(), *document, error))
                return false;
            data.resources[path] = std::move(document);
            data.resourceFiles[path] = folder + "/" + entry.value.GetString();
        }
    }
    const std::string mapName = Text(Member(data.project, "map"));
    if (mapName.empty())
    {
        error = "'" + projectPath + "' names no map";
        return false;
    }
    data.maps.push_back(std::make_unique<GameMap>());
    if (!LoadMap(folder, mapName, *data.maps.back(), data.prefabs, error))
        return false;
    if (const Json* scenes = Member(data.project, "scenes"))
    {
        if (!scenes->IsObject())
        {
            error = "'" + projectPath + "': \"scenes\" is not an object";
            return false;
        }
        for (const auto& entry : scenes->GetObject())
        {
            const std::string sceneName = entry.name.GetString();
            if (sceneName.empty() || !entry.value.IsString() || entry.value.GetStringLength() == 0)
            {
                error = "'" + projectPath + "': scene \"" + sceneName + "\" names no map";
                return false;
            }
            for (const std::unique_ptr<GameMap>& earlier : data.maps)
            {
                if (earlier->sceneName == sceneName)
                {
                    error = "'" + projectPath + "': scene \"" + sceneName + "\" is listed twice";
                    return false;
                }
            }
            data.maps.push_back(std::make_unique<GameMap>());
            data.maps.back()->sceneName = sceneName;
            if (!LoadMap(folder, entry.value.GetString(), *data.maps.back(), data.prefabs, error))
                return false;
        }
    }
    if (const Json* first = Member(data.project, "firstScene"))
    {
        const std::vector<std::string> names = GetSceneNames();
        data.firstScene = Text(first);
        if (std::find(names.begin(), names.end(), data.firstScene) == names.end())
        {
            error = "'" + projectPath + "': \"firstScene\" names none of the project's \"scenes\"";
            data.firstScene.clear();
            return false;
        }
    }
    // Mech parts no map places: the factories' catalogues take them from the resources.
    if (const Json* parts = Member(data.project, "parts"))
    {
        if (!parts->IsArray())
        {
            error = "'" + projectPath + "': \"parts\" is not a list";
            return false;
        }
        for (const Json& part : parts->GetArray())
        {
            const std::string prefab = Text(&part);
            if (prefab.empty())
            {
                error = "'" + projectPath + "': a part is not a prefab name";
                return false;
            }
            if (data.prefabs.count(prefab) == 0 && data.parts.count(prefab) == 0 &&
                !LoadPrefab(folder, prefab, data.parts, error))
                return false;
        }
    }
    // What the content means, now that every file is read.
    ContentToCheck checks;
    checks.project = {projectPath, &data.project, std::string(), std::string()};
    for (const std::unique_ptr<GameMap>& map : data.maps)
        checks.maps.push_back({map->path, &map->map, std::string(), std::string()});
    for (const auto* table : {&data.prefabs, &data.parts})
    {
        for (const auto& [name, prefab] : *table)
        {
            // Under the path AddPrefabs files it in the resources.
            std::string path = "units/" + name;
            for (char& c : path)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            checks.prefabs.push_back({folder + "/Units/" + name + ".json", prefab.get(), name, path});
        }
    }
    for (const auto& [path, prefab] : data.resources)
        checks.prefabs.push_back({data.resourceFiles[path], prefab.get(), std::string(), path});
    checks.sceneNames = bundleScenes;
    for (size_t i = 1; i < data.maps.size(); ++i)
        checks.sceneNames.push_back(data.maps[i]->sceneName);
    return CheckGameContent(checks, error);
}

namespace
{
// Gives the script object that stands in a file for the first behaviour of a class (or a
// subclass) on the resource prefab of a path; null with the reason.
using ResourceResolver = std::function<osk::Object*(osk::Class* klass, const std::string& path, std::string& error)>;

// Fills script values from the content's JSON, resolving "@Name" among the map's objects and
// {"resource": "<path>"} through the resolver.
class FieldFiller
{
public:
    FieldFiller(const std::map<std::string, MadeObject>& objects, ResourceResolver resources, ContentLookBuilder& look)
        : m_Objects(objects), m_Resources(std::move(resources)), m_Look(look)
    {
    }

    bool FillObject(osk::Object* target, const Json& fields, std::string& error)
    {
        return FillFields(target->klass, reinterpret_cast<char*>(target), 0, fields, error);
    }

    // The fields filled next belong to prefabName placed as placedName (both empty: no prefab).
    void SetPlacement(const std::string& prefabName, const std::string& placedName)
    {
        m_PrefabName = prefabName;
        m_PlacedName = placedName;
    }

private:
    // The fields of klass by name into the data at base; a field's offset less headerShift is
    // its place there (a value type's data has no object header before it).
    bool FillFields(const osk::Class* klass, char* base, int32_t headerShift, const Json& fields, std::string& error)
    {
        if (!fields.IsObject())
        {
            error = "the fields of a " + std::string(klass->name) + " are not an object";
            return false;
        }
        for (const auto& entry : fields.GetObject())
        {
            const osk::Field* field = FindField(klass, entry.name.GetString());
            if (field == nullptr)
            {
                error = std::string(klass->name) + " has no field \"" + entry.name.GetString() + "\"";
                return false;
            }
            if (!WriteValue(field->type->klass, base + (field->offset - headerShift), entry.value, error))
            {
                error = std::string(klass->name) + "." + field->name + ": " + error;
                return false;
            }
        }
        return true;
    }

    static const osk::Field* FindField(const osk::Class* klass, const char* name)
    {
        for (const osk::Class* current = klass; current != nullptr; current = current->parent)
        {
            for (const osk::Field* field : current->fields)
            {
                if (!field->IsStatic() && strcmp(field->name, name) == 0)
                    return field;
            }
        }
        return nullptr;
    }

    static void StoreObject(void* slot, osk::Object* value)
    {
        osk::StoreReference(static_cast<osk::Object**>(slot), value);
    }

    bool WriteValue(osk::Class* klass, void* slot, const Json& value, std::string& error)
    {
        const osk::CorlibClasses& c = osk::Corlib();
        if (klass == c.int32)
        {
            if (!value.IsInt())
                return Refuse("not a whole number", error);
            *static_cast<int32_t*>(slot) = value.GetInt();
            return true;
        }
        if (klass == c.single)
        {
            if (!ToFloat(value, *static_cast<float*>(slot)))
                return Refuse("not a number a float holds", error);
            return true;
        }
        if (klass == c.boolean)
        {
            if (!value.IsBool())
                return Refuse("not true or false", error);
            *static_cast<bool*>(slot) = value.GetBool();
            return true;
        }
        if (klass == c.string)
        {
            if (!value.IsString())
                return Refuse("not a text", error);
            StoreObject(slot, osk::NewString(std::string_view(value.GetString(), value.GetStringLength())));
            return true;
        }
        // A value type of mixed fields is given by name, as a held object is.
        if (klass->valueType && !klass->enumType && value.IsObject())
            return FillFields(klass, static_cast<char*>(slot), static_cast<int32_t>(osk::kObjectHeaderSize), value,
                              error);
        if (klass->valueType && !klass->enumType)
            return WriteFloats(klass, slot, value, error);
        if (klass->IsArray())
            return WriteArray(klass, slot, value, error);
        if (klass->genericClass == osk::GetListDefinition())
            return WriteList(klass, slot, value, error);
        // A sound clip by its resources path: "sounds/click".
        if (klass == AudioClipClass() && value.IsString() && value.GetStringLength() > 0 && value.GetString()[0] != '@')
        {
            AudioClip* clip = m_Look.SoundNamed(value.GetString(), error);
            if (clip == nullptr)
                return false;
            StoreObject(slot, Scripting::GetOrCreateScriptingWrapper(clip).Get());
            return true;
        }
        if (osk::IsSubclassOf(klass, EngineClass("Object"), false))
        {
            osk::Object* object = nullptr;
            if (!Resolve(klass, value, object, error))
                return false;
            StoreObject(slot, object);
            return true;
        }
        if (!value.IsObject())
            return Refuse("not an object of fields", error);
        osk::Object* held = osk::AllocateObject(klass);
        StoreObject(slot, held);
        return FillObject(held, value, error);
    }

    // A value type of floats (a vector, a colour) from a list of numbers.
    static bool WriteFloats(osk::Class* klass, void* slot, const Json& value, std::string& error)
    {
        std::vector<const osk::Field*> fields;
        for (const osk::Field* field : klass->fields)
        {
            if (field->IsStatic())
                continue;
            if (field->type->klass != osk::Corlib().single)
                return Refuse(std::string("a ") + klass->name + " is not made of numbers alone", error);
            fields.push_back(field);
        }
        if (!value.IsArray() || value.Size() != fields.size())
            return Refuse("not a list of " + std::to_string(fields.size()) + " numbers", error);
        for (size_t i = 0; i < fields.size(); ++i)
        {
            // The value data follows the object header in the class's field offsets.
            const int32_t offset = fields[i]->offset - static_cast<int32_t>(osk::kObjectHeaderSize);
            if (!ToFloat(value[static_cast<rapidjson::SizeType>(i)],
                         *reinterpret_cast<float*>(static_cast<char*>(slot) + offset)))
                return Refuse("not a list of numbers floats hold", error);
        }
        return true;
    }

    bool WriteArray(osk::Class* klass, void* slot, const Json& value, std::string& error)
    {
        if (!value.IsArray())
            return Refuse("not a list", error);
        osk::Array* array = osk::NewArray(klass->elementClass, value.Size());
        StoreObject(slot, array);
        const size_t size = klass->elementClass->valueType ? klass->elementClass->valueSize : sizeof(void*);
        for (rapidjson::SizeType i = 0; i < value.Size(); ++i)
        {
            if (!WriteValue(klass->elementClass, osk::ArrayElements<char>(array) + i * size, value[i], error))
                return false;
        }
        osk::WriteBarrier(osk::ArrayElements<char>(array), array);
        return true;
    }

    bool WriteList(osk::Class* klass, void* slot, const Json& value, std::string& error)
    {
        if (!value.IsArray())
            return Refuse("not a list", error);
        osk::Class* element = klass->genericArguments[0];
        osk::ListObject* list = osk::NewList(klass);
        StoreObject(slot, list);
        for (const Json& item : value.GetArray())
        {
            // One element at a time through a one-element array, which keeps it in the
            // collector's sight until the list holds it.
            osk::Array* one = osk::NewArray(element, 1);
            if (!WriteValue(element, osk::ArrayElements<char>(one), item, error))
                return false;
            osk::ListAdd(list, osk::ArrayElements<char>(one));
        }
        return true;
    }

    // "@Name": the game object, its transform, or its first behaviour of the class.
    // "@Name:Class": its first behaviour of that game class, for a field that takes any object
    // (a component rather than its game object).
    // {"resource": "<path>"}: the first behaviour of the class on the resource prefab of that path,
    // one object of the resources' file however many fields name it.
    bool Resolve(osk::Class* klass, const Json& value, osk::Object*& object, std::string& error) const
    {
        if (value.IsNull())
        {
            object = nullptr;
            return true;
        }
        if (value.IsObject())
        {
            const Json* path = Member(value, "resource");
            if (path == nullptr || !path->IsString() || value.MemberCount() != 1)
                return Refuse("not a reference (\"@Name\" or {\"resource\": \"<path>\"})", error);
            if (!m_Resources)
                return Refuse("resources cannot be named from here", error);
            object = m_Resources(klass, path->GetString(), error);
            return object != nullptr;
        }
        const std::string text = value.IsString() ? value.GetString() : std::string();
        if (text.size() < 2 || text[0] != '@')
            return Refuse("not a reference (\"@Name\")", error);
        const size_t classMark = text.find(':');
        std::string objectName = text.substr(1, classMark == std::string::npos ? std::string::npos : classMark - 1);
        if (!m_PrefabName.empty() && m_PrefabName != m_PlacedName &&
            (objectName == m_PrefabName || objectName.rfind(m_PrefabName + "/", 0) == 0))
            objectName = m_PlacedName + objectName.substr(m_PrefabName.size());
        const auto it = m_Objects.find(objectName);
        if (it == m_Objects.end())
            return Refuse("no object is named \"" + objectName + "\"", error);
        GameObject& gameObject = *it->second.gameObject;
        if (classMark != std::string::npos)
        {
            const std::string className = text.substr(classMark + 1);
            osk::Class* named = osk::FindClass(osk::FindImage(Game::kGameImageName), Game::kGameNamespace, className.c_str());
            if (named == nullptr || !osk::IsSubclassOf(named, klass, true))
                return Refuse("\"" + className + "\" is no game class the field takes", error);
            klass = named;
        }
        else if (osk::IsSubclassOf(EngineClass("GameObject"), klass, false))
        {
            object = Scripting::GetOrCreateScriptingWrapper(&gameObject).Get();
            return true;
        }
        if (klass == EngineClass("Transform"))
        {
            object = Scripting::GetOrCreateScriptingWrapper(gameObject.QueryTransform()).Get();
            return true;
        }
        for (const MadeBehaviour& made : it->second.behaviours)
        {
            osk::Object* instance = made.behaviour->GetInstance().Get();
            if (instance != nullptr && osk::IsSubclassOf(instance->klass, klass, true))
            {
                object = instance;
                return true;
            }
        }
        // A camera among the object's native components.
        if (klass == EngineClass("Camera"))
        {
            if (Camera* camera = gameObject.QueryComponent<Camera>())
            {
                object = Scripting::GetOrCreateScriptingWrapper(camera).Get();
                return true;
            }
        }
        // A renderer among the object's native components, for a field of the renderer classes:
        // the mesh renderer for a field of the base class, the line or trail renderer for one of
        // their own.
        if (klass == EngineClass("Renderer") || klass == EngineClass("MeshRenderer"))
        {
            if (MeshRenderer* renderer = gameObject.QueryComponent<MeshRenderer>())
            {
                object = Scripting::GetOrCreateScriptingWrapper(renderer).Get();
                return true;
            }
        }
        if (klass == EngineClass("Renderer") || klass == EngineClass("LineRenderer"))
        {
            if (LineRenderer* renderer = gameObject.QueryComponent<LineRenderer>())
            {
                object = Scripting::GetOrCreateScriptingWrapper(renderer).Get();
                return true;
            }
        }
        if (klass == EngineClass("Renderer") || klass == EngineClass("TrailRenderer"))
        {
            if (TrailRenderer* renderer = gameObject.QueryComponent<TrailRenderer>())
            {
                object = Scripting::GetOrCreateScriptingWrapper(renderer).Get();
                return true;
            }
        }
        // An audio source among the object's native components.
        if (klass == osk::FindClass(osk::FindImage("TevraEngine.AudioModule.dll"), "TevraEngine", "AudioSource"))
        {
            if (AudioSource* source = gameObject.QueryComponent<AudioSource>())
            {
                object = Scripting::GetOrCreateScriptingWrapper(source).Get();
                return true;
            }
        }
        // A legacy animation among the object's native components.
        if (klass == osk::FindClass(osk::FindImage("TevraEngine.AnimationModule.dll"), "TevraEngine", "Animation"))
        {
            if (Animation* animation = gameObject.QueryComponent<Animation>())
            {
                object = Scripting::GetOrCreateScriptingWrapper(animation).Get();
                return true;
            }
        }
        // A particle system among the object's native components.
        if (klass == osk::FindClass(osk::FindImage("TevraEngine.ParticleSystemModule.dll"), "TevraEngine", "ParticleSystem"))
        {
            if (ParticleSystem* system = gameObject.QueryComponent<ParticleSystem>())
            {
                object = Scripting::GetOrCreateScriptingWrapper(system).Get();
                return true;
            }
        }
        // A navigation agent among the object's native components.
        if (klass == osk::FindClass(osk::FindImage("TevraEngine.AIModule.dll"), "TevraEngine.AI", "NavMeshAgent"))
        {
            if (NavMeshAgent* agent = gameObject.QueryComponent<NavMeshAgent>())
            {
                object = Scripting::GetOrCreateScriptingWrapper(agent).Get();
                return true;
            }
        }
        return Refuse("\"" + text.substr(1) + "\" has no " + klass->name, error);
    }

    static bool Refuse(const std::string& reason, std::string& error)
    {
        error = reason;
        return false;
    }

    static osk::Class* AudioClipClass()
    {
        return osk::FindClass(osk::FindImage("TevraEngine.AudioModule.dll"), "TevraEngine", "AudioClip");
    }

    const std::map<std::string, MadeObject>& m_Objects;
    ResourceResolver m_Resources;
    ContentLookBuilder& m_Look;
    std::string m_PrefabName;
    std::string m_PlacedName;
};

// The number of a tag: the project's tags from the first user tag on, "Untagged", or one of the
// engine's own tags (a battle camera is tagged "MainCamera" so that the game finds it).
bool TagNumber(const std::vector<std::string>& tags, const std::string& name, uint32_t& number)
{
    if (name.empty())
    {
        number = kUntagged;
        return true;
    }
    for (const BuiltinTagName& builtin : kBuiltinTagNames)
    {
        if (name == builtin.name)
        {
            number = builtin.tag;
            return true;
        }
    }
    for (size_t i = 0; i < tags.size(); ++i)
    {
        if (tags[i] == name)
        {
            number = kFirstUserTag + static_cast<uint32_t>(i);
            return true;
        }
    }
    return false;
}

bool ReadPosition(const Json* value, Vector3f& position)
{
    position = Vector3f(0.0f, 0.0f, 0.0f);
    if (value == nullptr)
        return true;
    return value->IsArray() && value->Size() == 3 && ToFloat((*value)[0], position.x) &&
           ToFloat((*value)[1], position.y) && ToFloat((*value)[2], position.z);
}
} // namespace

namespace
{
// One native component of a prefab's or map object's "components" list, made on the game object:
//   {"class": "BoxCollider", "size": [x, y, z], "center": [x, y, z], "isTrigger": false}
//   {"class": "SphereCollider", "radius": 0.5, "center": [x, y, z], "isTrigger": true}
//   {"class": "Rigidbody", "isKinematic": true, "useGravity": false}
//   {"class": "NavMeshAgent", "speed": 4, "acceleration": 8, "angularSpeed": 120, "radius": 0.5,
//    "height": 2, "stoppingDistance": 0.5}
//   {"class": "Camera", "orthographic": true, "orthographicSize": 320, "nearClipPlane": 0,
//    "farClipPlane": 10, "cullingMask": [30]}   (the layers it draws)
//   {"class": "MeshRenderer", "castShadows": 1, "materials": [null], "probeAnchor": "@Name", ...}
//    (every stored field, RendererContent.h; its references are set once every object exists)
//   {"class": "LineRenderer", "materials": ["Beam"], "positions": [[0, 0, 0], [0, 0, 1]], ...}
//   {"class": "TrailRenderer", "materials": ["Trail"], "time": 0.2, "widthMultiplier": 0.1, ...}
//    (every renderer setting as a mesh renderer's, and every stored field of their own,
//    LineRendererContent.h)
//   {"class": "Light", "type": 1, "color": [r, g, b, a], "intensity": 1.2, "range": 20,
//    "spotAngle": 40, "renderMode": 1, "drawHalo": false, "shadows": 2,   (0 none, 1 hard, 2 soft)
//    "enabled": false}   (a switched-off light lights nothing: a particle system's template)
//   {"class": "MeshFilter", "mesh": "cube"}   (a generated shape or a model: "Models/Crate.gltf";
//    ContentLook.h)
//   {"class": "AudioListener"}   (no settings)
//   {"class": "AudioSource", "clip": "sounds/click", "playOnAwake": false, "loop": false, "volume": 1,
//    "priority": 128, "spatialBlend": 1, "rolloffMode": 0, "minDistance": 30, "maxDistance": 120,
//    "dopplerLevel": 0.5, "spread": 60, "reverbZoneMix": 1}   (SetAudioSourceValue)
//   {"class": "ReflectionProbe", "mode": 1, "refreshMode": 1, "timeSlicingMode": 1, "resolution": 64,
//    "boxSize": [x, y, z], "boxOffset": [x, y, z], "boxProjection": true, "importance": 2,
//    "intensity": 1}
//   {"class": "Skybox", "material": "Sky"}   (a camera's own skybox material)
//   {"class": "FlareLayer"}   (no settings: the camera draws lens flares)
//   {"class": "WindZone", "mode": "spherical", "radius": 15, "windMain": 1, "windTurbulence": 0.5,
//    "windPulseMagnitude": 0.5, "windPulseFrequency": 0.01}   (SetWindZoneValue)
//   {"class": "Animation", "clips": ["animations/drop", "animations/land"], "clip": "animations/land",
//    "wrapMode": "once", "playAutomatically": false, "cullingType": "alwaysAnimate"}
//    (AnimationComponentContent.h)
// Settings left out keep the component's defaults; any other class or setting is refused.
// One numeric setting of a navigation agent; false for a name it does not have.
bool SetAgentValue(NavMeshAgent& agent, const std::string& name, float value)
{
    if (name == "speed")
        agent.SetSpeed(value);
    else if (name == "acceleration")
        agent.SetAcceleration(value);
    else if (name == "angularSpeed")
        agent.SetAngularSpeed(value);
    else if (name == "radius")
        agent.SetRadius(value);
    else if (name == "height")
        agent.SetHeight(value);
    else if (name == "stoppingDistance")
        agent.SetStoppingDistance(value);
    else
        return false;
    return true;
}

// Floats of a JSON array of exactly count numbers.
bool ToFloats(const Json& value, float* out, size_t count)
{
    if (!value.IsArray() || value.GetArray().Size() != count)
        return false;
    for (size_t i = 0; i < count; ++i)
        if (!ToFloat(value.GetArray()[rapidjson::SizeType(i)], out[i]))
            return false;
    return true;
}

// One setting of a camera; false for a name it does not have or a value it does not take. Every
// stored camera field has its setting:
//   "clearFlags" 1..4, "backgroundColor" [r, g, b, a], "projectionMatrixMode" 1 or 2 (physical),
//   "gateFitMode" 0..4, "sensorSize" [w, h], "lensShift" [x, y], "focalLength", "rect"
//   [x, y, width, height], "nearClipPlane", "farClipPlane", "fieldOfView", "orthographic",
//   "orthographicSize", "depth", "cullingMask" [layers], "renderingPath" -1..3, "targetDisplay"
//   0..7, "targetEye" 0..3, "hdr", "allowMSAA", "allowDynamicResolution", "forceIntoRT",
//   "occlusionCulling", "stereoConvergence", "stereoSeparation".
bool SetCameraValue(Camera& camera, const std::string& name, const Json& value)
{
    float number = 0.0f;
    float numbers[4] = {};
    const bool isInt = value.IsInt();
    const int integer = isInt ? value.GetInt() : 0;
    if (name == "orthographic" && value.IsBool())
        camera.SetOrthographic(value.GetBool());
    else if (name == "orthographicSize" && ToFloat(value, number) && number > 0.0f)
        camera.SetOrthographicSize(number);
    else if (name == "nearClipPlane" && ToFloat(value, number))
        camera.SetNear(number);
    else if (name == "farClipPlane" && ToFloat(value, number))
        camera.SetFar(number);
    else if (name == "fieldOfView" && ToFloat(value, number) && number > 0.0f && number < 180.0f)
        camera.SetFov(number);
    else if (name == "depth" && ToFloat(value, number))
        camera.SetDepth(number);
    else if (name == "clearFlags" && isInt && integer >= 1 && integer <= 4)
        camera.SetClearFlags(uint32_t(integer));
    else if (name == "backgroundColor" && ToFloats(value, numbers, 4))
        camera.SetBackgroundColor(ColorRGBAf(numbers[0], numbers[1], numbers[2], numbers[3]));
    else if (name == "projectionMatrixMode" && isInt && (integer == 1 || integer == 2))
        camera.SetProjectionMatrixMode(integer);
    else if (name == "gateFitMode" && isInt && integer >= 0 && integer <= 4)
        camera.SetGateFitMode(integer);
    else if (name == "sensorSize" && ToFloats(value, numbers, 2) && numbers[0] >= 0.1f && numbers[1] >= 0.1f)
        camera.SetSensorSize(Vector2f(numbers[0], numbers[1]));
    else if (name == "lensShift" && ToFloats(value, numbers, 2))
        camera.SetLensShift(Vector2f(numbers[0], numbers[1]));
    else if (name == "focalLength" && ToFloat(value, number) && number > 0.0f)
        camera.SetFocalLength(number);
    else if (name == "rect" && ToFloats(value, numbers, 4))
        camera.SetNormalizedViewportRect(Rectf(numbers[0], numbers[1], numbers[2], numbers[3]));
    else if (name == "renderingPath" && isInt && integer >= -1 && integer <= 3)
        camera.SetRenderingPath(integer);
    else if (name == "targetDisplay" && isInt && integer >= 0 && integer <= 7)
        camera.SetTargetDisplay(integer);
    else if (name == "targetEye" && isInt && integer >= 0 && integer <= 3)
        camera.SetTargetEye(integer);
    else if (name == "hdr" && value.IsBool())
        camera.SetHDR(value.GetBool());
    else if (name == "allowMSAA" && value.IsBool())
        camera.SetAllowMSAA(value.GetBool());
    else if (name == "allowDynamicResolution" && value.IsBool())
        camera.SetAllowDynamicResolution(value.GetBool());
    else if (name == "forceIntoRT" && value.IsBool())
        camera.SetForceIntoRT(value.GetBool());
    else if (name == "occlusionCulling" && value.IsBool())
        camera.SetOcclusionCulling(value.GetBool());
    else if (name == "stereoConvergence" && ToFloat(value, number))
        camera.SetStereoConvergence(number);
    else if (name == "stereoSeparation" && ToFloat(value, number))
        camera.SetStereoSeparation(number);
    else if (name == "cullingMask" && value.IsArray())
    {
        uint32_t mask = 0;
        for (const Json& layer : value.GetArray())
        {
            if (!layer.IsInt() || layer.GetInt() < 0 || layer.GetInt() > 31)
                return false;
            mask |= 1u << layer.GetInt();
        }
        camera.SetCullingMask(mask);
    }
    else
        return false;
    return true;
}

// One setting of a light; false for a name it does not have or a value it does not take.
bool SetLightValue(Light& light, const std::string& name, const Json& value)
{
    float number = 0.0f;
    if (name == "type" && value.IsInt() && value.GetInt() >= 0 && value.GetInt() <= 4)
        light.SetType(value.GetInt());
    else if (name == "shadows" && value.IsInt() && value.GetInt() >= 0 && value.GetInt() <= 2)
        light.SetShadowType(value.GetInt());
    else if (name == "renderMode" && value.IsInt() && value.GetInt() >= 0 && value.GetInt() <= 2)
        light.SetRenderMode(value.GetInt());
    else if (name == "intensity" && ToFloat(value, number) && number >= 0.0f)
        light.SetIntensity(number);
    else if (name == "range" && ToFloat(value, number) && number >= 0.0f)
        light.SetRange(number);
    else if (name == "spotAngle" && ToFloat(value, number) && number >= 1.0f && number <= 179.0f)
        light.SetSpotAngle(number);
    else if (name == "drawHalo" && value.IsBool())
        light.SetDrawHalo(value.GetBool());
    else if (name == "enabled" && value.IsBool())
        light.SetEnabled(value.GetBool());
    else if (name == "color" && value.IsArray() && (value.GetArray().Size() == 3 || value.GetArray().Size() == 4))
    {
        float channels[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        for (rapidjson::SizeType i = 0; i < value.GetArray().Size(); ++i)
        {
            if (!ToFloat(value.GetArray()[i], channels[i]) || channels[i] < 0.0f)
                return false;
        }
        light.SetColor(ColorRGBAf(channels[0], channels[1], channels[2], channels[3]));
    }
    else
        return false;
    return true;
}

// One setting of a wind zone; false for a name it does not have or a value it does not take:
//   "mode" "directional" or "spherical", "radius" (0 or more), "windMain", "windTurbulence",
//   "windPulseMagnitude", "windPulseFrequency".
bool SetWindZoneValue(WindZone& zone, const std::string& name, const Json& value)
{
    float number = 0.0f;
    const std::string text = value.IsString() ? value.GetString() : std::string();
    if (name == "mode" && (text == "directional" || text == "spherical"))
        zone.SetMode(text == "directional" ? WindZone::kDirectional : WindZone::kSpherical);
    else if (name == "radius" && ToFloat(value, number) && number >= 0.0f)
        zone.SetRadius(number);
    else if (name == "windMain" && ToFloat(value, number))
        zone.SetWindMain(number);
    else if (name == "windTurbulence" && ToFloat(value, number))
        zone.SetWindTurbulence(number);
    else if (name == "windPulseMagnitude" && ToFloat(value, number))
        zone.SetWindPulseMagnitude(number);
    else if (name == "windPulseFrequency" && ToFloat(value, number))
        zone.SetWindPulseFrequency(number);
    else
        return false;
    return true;
}

// One setting of a reflection probe; false for a name it does not have or a value it does not take.
bool SetReflectionProbeValue(ReflectionProbe& probe, const std::string& name, const Json& value)
{
    float number = 0.0f;
    Vector3f vector;
    const bool small = value.IsInt() && value.GetInt() >= 0 && value.GetInt() <= 2;
    if (name == "type" && value.IsInt() && (value.GetInt() == 0 || value.GetInt() == 1))
        probe.SetProbeType(value.GetInt());
    else if (name == "mode" && small)
        probe.SetMode(value.GetInt());
    else if (name == "refreshMode" && small)
        probe.SetRefreshMode(value.GetInt());
    else if (name == "timeSlicingMode" && small)
        probe.SetTimeSlicingMode(value.GetInt());
    else if (name == "resolution" && value.IsInt() && value.GetInt() >= 16 && value.GetInt() <= 2048)
        probe.SetResolution(value.GetInt());
    else if (name == "importance" && value.IsInt() && value.GetInt() >= 0 && value.GetInt() <= 32767)
        probe.SetImportance(int16_t(value.GetInt()));
    else if (name == "intensity" && ToFloat(value, number) && number >= 0.0f)
        probe.SetIntensityMultiplier(number);
    else if (name == "boxProjection" && value.IsBool())
        probe.SetBoxProjection(value.GetBool());
    else if (name == "boxSize" && ReadPosition(&value, vector) && vector.x >= 0.0f && vector.y >= 0.0f &&
             vector.z >= 0.0f)
        probe.SetBoxSize(vector);
    else if (name == "boxOffset" && ReadPosition(&value, vector))
        probe.SetBoxOffset(vector);
    else
        return false;
    return true;
}

// An audio source curve that holds one value at every distance.
void SetFlatCurve(AnimationCurve& curve, float value)
{
    curve = AnimationCurve();
    curve.AddKey(Keyframe(0.0f, value));
}

// A custom roll-off: [[distance, gain], ...] or [[distance, gain, in slope, out slope], ...], the
// distances fractions of the maximum distance (0..1, each once), the gains 0..1.
bool ToRolloffCurve(const Json& value, AnimationCurve& curve)
{
    constexpr rapidjson::SizeType kMaxRolloffKeys = 32;
    if (!value.IsArray() || value.Size() == 0 || value.Size() > kMaxRolloffKeys)
        return false;
    AnimationCurve read;
    for (const Json& key : value.GetArray())
    {
        if (!key.IsArray() || (key.Size() != 2 && key.Size() != 4))
            return false;
        float time = 0.0f, gain = 0.0f;
        if (!ToFloat(key[0], time) || time < 0.0f || time > 1.0f || !ToFloat(key[1], gain) || gain < 0.0f ||
            gain > 1.0f)
            return false;
        Keyframe frame(time, gain);
        if (key.Size() == 4 && (!ToFloat(key[2], frame.inSlope) || !ToFloat(key[3], frame.outSlope)))
            return false;
        if (read.AddKey(frame) < 0)
            return false;
    }
    curve = read;
    return true;
}

// One setting of an audio source besides its clip; false for a name it does not have or a value
// it does not take: "playOnAwake", "loop", "volume" 0..1, "priority" 0..256, and its placement in
// the world: "spatialBlend" 0 (2D) .. 1 (3D), "rolloffMode" 0 logarithmic, 1 linear, 2 custom
// (with "rolloffCustomCurve", ToRolloffCurve), "minDistance" and "maxDistance" (not below 0; the
// maximum above the minimum, checked once the source is made), "dopplerLevel" 0..5, "spread" in
// degrees 0..360 and "reverbZoneMix" 0..1.1.
bool SetAudioSourceValue(AudioSource& source, const std::string& name, const Json& value)
{
    float number = 0.0f;
    const bool isNumber = ToFloat(value, number);
    if (name == "playOnAwake" && value.IsBool())
        source.SetPlayOnAwake(value.GetBool());
    else if (name == "loop" && value.IsBool())
        source.SetLoop(value.GetBool());
    else if (name == "volume" && isNumber && number >= 0.0f && number <= 1.0f)
        source.SetVolume(number);
    else if (name == "priority" && value.IsInt() && value.GetInt() >= 0 && value.GetInt() <= 256)
        source.SetPriority(value.GetInt());
    else if (name == "spatialBlend" && isNumber && number >= 0.0f && number <= 1.0f)
        SetFlatCurve(source.GetPanLevelCustomCurve(), number);
    else if (name == "rolloffMode" && value.IsInt() && value.GetInt() >= kAudioRolloffLogarithmic &&
             value.GetInt() <= kAudioRolloffCustom)
        source.SetRolloffMode(value.GetInt());
    else if (name == "rolloffCustomCurve" && ToRolloffCurve(value, source.GetRolloffCustomCurve()))
    {
    }
    else if (name == "minDistance" && isNumber && number >= 0.0f)
        source.SetMinDistance(number);
    else if (name == "maxDistance" && isNumber && number >= 0.0f)
        source.SetMaxDistance(number);
    else if (name == "dopplerLevel" && isNumber && number >= 0.0f && number <= 5.0f)
        source.SetDopplerLevel(number);
    else if (name == "spread" && isNumber && number >= 0.0f && number <= 360.0f)
        SetFlatCurve(source.GetSpreadCustomCurve(), number / 360.0f);
    else if (name == "reverbZoneMix" && isNumber && number >= 0.0f && number <= 1.1f)
        SetFlatCurve(source.GetReverbZoneMixCustomCurve(), number);
    else
        return false;
    return true;
}

// The distances of an audio source hold together: the maximum above the minimum (the component
// would move it there on loading).
bool CheckAudioSourceSettings(const AudioSource& source, std::string& error)
{
    const float low = source.GetMinDistance(), high = source.GetMaxDistance();
    if (!(high > low && high >= low + 0.000001f))
    {
        std::ostringstream text;
        text << "AudioSource maxDistance: the maximum distance " << high << " is not above the minimum distance "
             << low;
        error = text.str();
        return false;
    }
    return true;
}

// Particle systems of the prefab being built whose sub-emitters name children of the prefab,
// resolved once its children are made.
struct PendingSubEmitters
{
    int32_t system;
    std::vector<std::string> emitters;
};
std::vector<PendingSubEmitters> s_PendingSubEmitters;

// Points each pending entry at the particle system of the prefab's child of that name.
bool ResolvePendingSubEmitters(GameObject& prefab, const std::string& where, std::string& error)
{
    std::vector<PendingSubEmitters> pending;
    pending.swap(s_PendingSubEmitters);
    for (const PendingSubEmitters& entry : pending)
    {
        ParticleSystem* system = dynamic_cast<ParticleSystem*>(Object::IDToPointer(entry.system));
        if (system == nullptr)
            continue;
        std::vector<SubEmitterData>& list = system->GetModules().sub.subEmitters;
        for (size_t i = 0; i < entry.emitters.size() && i < list.size(); ++i)
        {
            ParticleSystem* found = nullptr;
            Transform& root = *prefab.QueryTransform();
            for (int c = 0; c < root.GetChildCount(); ++c)
            {
                GameObject& child = root.GetChild(c)->GetGameObject();
                if (entry.emitters[i] == child.GetName())
                    found = child.QueryComponent<ParticleSystem>();
            }
            if (found == nullptr || found == system)
            {
                error = where + ": the sub-emitter \"" + entry.emitters[i] +
                        "\" is not a child of the prefab with a particle system of its own";
                return false;
            }
            list[i].emitter = PPtr<ParticleSystem>(found);
        }
    }
    return true;
}

// {"class": "ParticleSystem", "system": "Smoke"}: the system of Particles/Smoke.json, its settings
// read as DataBuilder particles reads them, with the renderer the description gives. "light":
// "@<the object's own name>" makes the Light listed before it on the same object its lights
// module's template.
Object* AddContentParticleSystem(GameObject& gameObject, const Json& description, ContentLookBuilder& look,
                                 std::vector<RendererReference>& rendererReferences, std::string& error)
{
    for (const auto& member : description.GetObject())
    {
        const std::string name = member.name.GetString();
        if (name != "class" && name != "system" && name != "light")
        {
            error = "ParticleSystem " + name + ": not a setting of a placed particle system (it takes \"system\" and "
                    "\"light\")";
            return nullptr;
        }
    }
    Light* template_ = nullptr;
    if (description.HasMember("light"))
    {
        const Json& light = description["light"];
        const std::string own = std::string("@") + gameObject.GetName();
        template_ = gameObject.QueryComponent<Light>();
        if (!light.IsString() || light.GetString() != own || template_ == nullptr)
        {
            error = "ParticleSystem light: not \"" + own + "\" with a Light listed before it on the object";
            return nullptr;
        }
    }
    const Json* system = description.HasMember("system") ? &description["system"] : nullptr;
    const std::string stem = system != nullptr && system->IsString() ? system->GetString() : std::string();
    if (stem.empty() || stem.find_first_of("/\\.") != std::string::npos)
    {
        error = "ParticleSystem system: not the name of a description in Particles (\"Smoke\")";
        return nullptr;
    }
    const std::string folder =
        look.GetPlaces().particleFolder.empty() ? GetDefaultContentFolder() + "/Particles" : look.GetPlaces().particleFolder;
    const std::string path = folder + "/" + stem + ".json";
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        error = "ParticleSystem system: cannot read '" + path + "'";
        return nullptr;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto* component = static_cast<ParticleSystem*>(AddComponentToWrite(gameObject, TypeOf<ParticleSystem>()));
    if (component == nullptr)
    {
        error = "a ParticleSystem could not be added";
        return nullptr;
    }
    std::string name;
    std::vector<std::string> subEmitters;
    if (!ReadParticleSystemDescription(text, path, stem, *component, name, subEmitters, error))
        return nullptr;
    if (template_ != nullptr)
        component->GetModules().lights.light = PPtr<Light>(template_);
    if (!subEmitters.empty())
        s_PendingSubEmitters.push_back(PendingSubEmitters{component->GetInstanceID(), subEmitters});
    rapidjson::Document document;
    document.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    if (HasParticleRendererDescription(document))
    {
        auto* renderer =
            static_cast<ParticleSystemRenderer*>(AddComponentToWrite(gameObject, TypeOf<ParticleSystemRenderer>()));
        if (renderer == nullptr)
        {
            error = "a ParticleSystemRenderer could not be added";
            return nullptr;
        }
        std::vector<std::string> materials, meshes;
        if (!ReadParticleRendererDescription(document, path, *renderer, materials, error, &meshes))
            return nullptr;
        renderer->SetMaterialCount(2);
        for (size_t slot = 0; slot < materials.size(); ++slot)
            rendererReferences.push_back(
                RendererReference{renderer, RendererReference::kMaterial, materials[slot], int(slot)});
        for (size_t slot = 0; slot < meshes.size(); ++slot)
            rendererReferences.push_back(
                RendererReference{renderer, RendererReference::kParticleMesh, meshes[slot], int(slot)});
    }
    return component;
}

// A placed particle system's renderer is written after it, like the system.
template <class Components>
void AddParticleRendererOf(Object* made, Components& components)
{
    auto* system = dynamic_cast<ParticleSystem*>(made);
    if (system == nullptr)
        return;
    if (ParticleSystemRenderer* renderer = system->QueryComponent<ParticleSystemRenderer>())
        components.push_back(renderer);
}

Object* AddNativeComponent(GameObject& gameObject, const Json& description,
                           std::vector<RendererReference>& rendererReferences, ContentLookBuilder& look,
                           std::string& error)
{
    const std::string className = description.IsObject() ? Text(Member(description, "class")) : std::string();
    const TypeRecord* type = className == "BoxCollider"      ? TypeOf<BoxCollider>()
                             : className == "SphereCollider" ? TypeOf<SphereCollider>()
                             : className == "Rigidbody"      ? TypeOf<Rigidbody>()
                             : className == "NavMeshAgent"   ? TypeOf<NavMeshAgent>()
                             : className == "Camera"         ? TypeOf<Camera>()
                             : className == "MeshRenderer"   ? TypeOf<MeshRenderer>()
                             : className == "LineRenderer"   ? TypeOf<LineRenderer>()
                             : className == "TrailRenderer"  ? TypeOf<TrailRenderer>()
                             : className == "Light"          ? TypeOf<Light>()
                             : className == "MeshFilter"     ? TypeOf<MeshFilter>()
                             : className == "ReflectionProbe" ? TypeOf<ReflectionProbe>()
                             : className == "AudioSource"     ? TypeOf<AudioSource>()
                             : className == "AudioListener"   ? TypeOf<AudioListener>()
                             : className == "Skybox"          ? TypeOf<Skybox>()
                             : className == "FlareLayer"      ? TypeOf<FlareLayer>()
                             : className == "Animation"       ? TypeOf<Animation>()
                             : className == "ParticleSystem"  ? TypeOf<ParticleSystem>()
                             : className == "WindZone"        ? TypeOf<WindZone>()
                                                              : nullptr;
    if (type == nullptr)
    {
        error = "a component is not a BoxCollider, SphereCollider, Rigidbody, NavMeshAgent, Camera, MeshRenderer, "
                "LineRenderer, TrailRenderer, MeshFilter, Light, ReflectionProbe, AudioSource, AudioListener, Skybox, "
                "FlareLayer, Animation, ParticleSystem or WindZone";
        return nullptr;
    }
    if (type == TypeOf<ParticleSystem>())
        return AddContentParticleSystem(gameObject, description, look, rendererReferences, error);
    Object* component = AddComponentToWrite(gameObject, type);
    if (component == nullptr)
    {
        error = "a " + className + " could not be added";
        return nullptr;
    }
    auto* collider = dynamic_cast<Collider*>(component);
    // The settings every renderer has, for the three renderer kinds.
    auto* renderer = type == TypeOf<MeshRenderer>() || type == TypeOf<LineRenderer>() || type == TypeOf<TrailRenderer>()
                         ? static_cast<Renderer*>(component)
                         : nullptr;
    for (const auto& member : description.GetObject())
    {
        const std::string name = member.name.GetString();
        const Json& value = member.value;
        const std::string where = className + " " + name + ": ";
        Vector3f vector;
        float number = 0.0f;
        if (name == "class")
            continue;
        if (name == "isTrigger" && collider != nullptr && value.IsBool())
            collider->SetIsTrigger(value.GetBool());
        else if (name == "center" && collider != nullptr && ReadPosition(&value, vector))
            collider->SetCenter(vector);
        else if (name == "size" && type == TypeOf<BoxCollider>() && ReadPosition(&value, vector) && vector.x >= 0.0f &&
                 vector.y >= 0.0f && vector.z >= 0.0f)
            static_cast<BoxCollider*>(component)->SetSize(vector);
        else if (name == "radius" && type == TypeOf<SphereCollider>() && ToFloat(value, number) && number >= 0.0f)
            static_cast<SphereCollider*>(component)->SetRadius(number);
        else if (name == "isKinematic" && type == TypeOf<Rigidbody>() && value.IsBool())
            static_cast<Rigidbody*>(component)->SetIsKinematic(value.GetBool());
        else if (name == "useGravity" && type == TypeOf<Rigidbody>() && value.IsBool())
            static_cast<Rigidbody*>(component)->SetUseGravity(value.GetBool());
        else if (type == TypeOf<NavMeshAgent>() && ToFloat(value, number) && number >= 0.0f &&
                 SetAgentValue(*static_cast<NavMeshAgent*>(component), name, number))
        {
        }
        else if (type == TypeOf<Camera>() && SetCameraValue(*static_cast<Camera*>(component), name, value))
        {
        }
        else if (renderer != nullptr && SetRendererValue(*renderer, name, value, rendererReferences))
        {
        }
        else if (type == TypeOf<LineRenderer>() &&
                 SetLineRendererValue(*static_cast<LineRenderer*>(component), name, value))
        {
        }
        else if (type == TypeOf<TrailRenderer>() &&
                 SetTrailRendererValue(*static_cast<TrailRenderer*>(component), name, value))
        {
        }
        else if (type == TypeOf<Light>() && SetLightValue(*static_cast<Light*>(component), name, value))
        {
        }
        else if (type == TypeOf<MeshFilter>() && name == "mesh" && value.IsString())
        {
            Mesh* mesh = look.MeshNamed(value.GetString(), error);
            if (mesh == nullptr)
            {
                error = where + error;
                return nullptr;
            }
            static_cast<MeshFilter*>(component)->SetSharedMesh(PPtr<Mesh>(mesh));
        }
        else if (type == TypeOf<ReflectionProbe>() &&
                 SetReflectionProbeValue(*static_cast<ReflectionProbe*>(component), name, value))
        {
        }
        else if (type == TypeOf<WindZone>() && SetWindZoneValue(*static_cast<WindZone*>(component), name, value))
        {
        }
        else if (type == TypeOf<Skybox>() && name == "material" && value.IsString())
        {
            Material* material = look.MaterialNamed(value.GetString(), error);
            if (material == nullptr)
            {
                error = where + error;
                return nullptr;
            }
            static_cast<Skybox*>(component)->SetMaterial(material);
        }
        else if (type == TypeOf<AudioSource>() && name == "clip" && value.IsString())
        {
            AudioClip* clip = look.SoundNamed(value.GetString(), error);
            if (clip == nullptr)
            {
                error = where + error;
                return nullptr;
            }
            static_cast<AudioSource*>(component)->SetClip(PPtr<AudioClip>(clip));
        }
        else if (type == TypeOf<AudioSource>() && SetAudioSourceValue(*static_cast<AudioSource*>(component), name, value))
        {
        }
        else if (type == TypeOf<Animation>())
        {
            if (!SetAnimationValue(*static_cast<Animation*>(component), name, value, look, error))
            {
                error = where + error;
                return nullptr;
            }
        }
        else
        {
            error = where + "not a setting of that component, or not a value it takes";
            return nullptr;
        }
    }
    if (renderer != nullptr && !CheckRendererSettings(*renderer, error))
    {
        error = className + ": " + error;
        return nullptr;
    }
    if (type == TypeOf<AudioSource>() && !CheckAudioSourceSettings(*static_cast<AudioSource*>(component), error))
        return nullptr;
    if (type == TypeOf<Animation>() && !CheckAnimationSettings(description, error))
        return nullptr;
    return component;
}

// Makes game objects with their game behaviours for one file: one script asset per class, the
// behaviours made disabled (no message runs here), filled once every object exists, then enabled
// and added to the writer.
class ObjectBuilder
{
public:
    ObjectBuilder(GameContent::Made& made, ContentLookBuilder& look, const ResourceBehaviours* resources = nullptr)
        : m_Made(made), m_Look(look), m_Resources(resources)
    {
    }

    // Script assets made elsewhere for this file (its clips'), which behaviours of their class
    // share and the file holds once; the caller owns them.
    void ShareScripts(const std::vector<ScriptAsset*>& scripts)
    {
        for (ScriptAsset* script : scripts)
            if (std::find(m_Scripts.begin(), m_Scripts.end(), script) == m_Scripts.end())
                m_Scripts.push_back(script);
    }

    MadeObject* Make(const std::string& name, std::string& error)
    {
        // References find objects by name: a second object of a name would take the first's place.
        if (m_Objects.count(name) != 0)
        {
            error = "two objects are named \"" + name + "\"";
            return nullptr;
        }
        GameObject* gameObject = CreateGameObject(name.c_str(), "Transform", nullptr);
        if (gameObject == nullptr)
        {
            error = "\"" + name + "\" could not be made";
            return nullptr;
        }
        m_Made.objects.emplace_back(gameObject->GetInstanceID(), true);
        m_Order.push_back(name);
        MadeObject& target = m_Objects[name];
        target.gameObject = gameObject;
        return &target;
    }
    MadeObject& Get(const std::string& name) { return m_Objects[name]; }
    GameObject* Find(const std::string& name) const
    {
        const auto it = m_Objects.find(name);
        return it != m_Objects.end() ? it->second.gameObject : nullptr;
    }

    // The layer and native components of a prefab or a map object ("where" names it in errors).
    bool ApplyLayerAndComponents(MadeObject& target, const std::string& where, const Json& description,
                                 std::string& error)
    {
        if (const Json* layer = Member(description, "layer"))
        {
            if (!layer->IsInt() || layer->GetInt() < 0 || layer->GetInt() > 31)
            {
                error = where + ": the layer is not 0 to 31";
                return false;
            }
            target.gameObject->SetLayer(static_cast<uint32_t>(layer->GetInt()));
        }
        if (const Json* components = Member(description, "components"))
        {
            if (!components->IsArray())
            {
                error = where + ": \"components\" is not a list";
                return false;
            }
            for (const Json& component : components->GetArray())
            {
                Object* made = AddNativeComponent(*target.gameObject, component, m_RendererReferences, m_Look, error);
                if (made == nullptr)
                {
                    error = where + ": " + error;
                    return false;
                }
                target.components.push_back(made);
                AddParticleRendererOf(made, target.components);
            }
        }
        return true;
    }

    // The prefab's layer and behaviours.
    bool ApplyPrefab(MadeObject& target, const std::string& prefabName, const Json& prefab, std::string& error)
    {
        s_PendingSubEmitters.clear();
        if (!ApplyLayerAndComponents(target, "unit \"" + prefabName + "\"", prefab, error))
            return false;
        if (!AddChildren(target, prefabName, Member(prefab, "children"), error))
            return false;
        if (!ResolvePendingSubEmitters(*target.gameObject, "unit \"" + prefabName + "\"", error))
            return false;
        return AddBehaviours(target, Member(prefab, "behaviours"), "unit \"" + prefabName + "\"", error, prefabName);
    }

    // Child objects of a prefab at local positions (a weapon's muzzle points, a projectile's
    // trail), with native components and behaviours of their own, each filed as
    // "<object name>/<child name>" so that fields refer to it as "@Howitzer/Muzzle".
    bool AddChildren(MadeObject& target, const std::string& prefabName, const Json* list, std::string& error)
    {
        if (list == nullptr)
            return true;
        const std::string where = "unit \"" + prefabName + "\"";
        if (!list->IsArray())
        {
            error = where + ": \"children\" is not a list";
            return false;
        }
        const std::string parentName = target.gameObject->GetName();
        for (const Json& description : list->GetArray())
        {
            const std::string name = description.IsObject() ? Text(Member(description, "name")) : std::string();
            const std::string key = parentName + "/" + name;
            Vector3f position;
            if (name.empty() || m_Objects.count(key) != 0 || !ReadPosition(Member(description, "position"), position))
            {
                error = where + ": a child needs a name of its own and a position of three numbers";
                return false;
            }
            GameObject* child = CreateGameObject(name.c_str(), "Transform", nullptr);
            if (child == nullptr)
            {
                error = where + ": the child \"" + name + "\" could not be made";
                return false;
            }
            m_Made.objects.emplace_back(child->GetInstanceID(), true);
            child->SetLayer(target.gameObject->GetLayer());
            if (!child->QueryTransform()->SetParent(target.gameObject->QueryTransform(), false))
            {
                error = where + ": the child \"" + name + "\" could not be put under it";
                return false;
            }
            child->QueryTransform()->SetLocalPosition(position);
            Vector3f angles, scale(1.0f, 1.0f, 1.0f);
            const Json* scaleValue = Member(description, "scale");
            if (!ReadPosition(Member(description, "rotation"), angles) ||
                (scaleValue != nullptr && !ReadPosition(scaleValue, scale)))
            {
                error = where + ": the child \"" + name + "\" has a rotation or scale that is not three numbers";
                return false;
            }
            constexpr float kChildRadiansPerDegree = 3.14159265358979f / 180.0f;
            child->QueryTransform()->SetLocalRotation(EulerToQuaternion(angles * kChildRadiansPerDegree));
            child->QueryTransform()->SetLocalScale(scale);
            m_Order.push_back(key);
            MadeObject& made = m_Objects[key];
            made.gameObject = child;
            if (const Json* components = Member(description, "components"))
            {
                if (!components->IsArray())
                {
                    error = where + ": \"components\" of the child \"" + name + "\" is not a list";
                    return false;
                }
                for (const Json& component : components->GetArray())
                {
                    Object* madeComponent =
                        AddNativeComponent(*child, component, m_RendererReferences, m_Look, error);
                    if (madeComponent == nullptr)
                    {
                        error = where + ": the child \"" + name + "\": " + error;
                        return false;
                    }
                    made.components.push_back(madeComponent);
                    AddParticleRendererOf(madeComponent, made.components);
                }
            }
            // A child's own behaviours (a projectile's trail that follows it).
            if (!AddBehaviours(m_Objects[key], Member(description, "behaviours"), where + ": the child \"" + name + "\"",
                               error, prefabName, parentName))
                return false;
        }
        return true;
    }

    // prefabName: the behaviours are a prefab's, placed on target (or on placedName's object, for a
    // child's), whose fields name the prefab's objects by the prefab's name.
    bool AddBehaviours(MadeObject& target, const Json* list, const std::string& where, std::string& error,
                       const std::string& prefabName = std::string(), const std::string& placedName = std::string())
    {
        if (list == nullptr)
            return true;
        if (!list->IsArray())
        {
            error = where + ": \"behaviours\" is not a list";
            return false;
        }
        for (const Json& description : list->GetArray())
        {
            const std::string className = description.IsObject() ? Text(Member(description, "class")) : std::string();
            ScriptAsset* script = className.empty() ? nullptr : ScriptFor(className);
            auto* behaviour = dynamic_cast<ScriptBehaviour*>(AddComponent(*target.gameObject, "ScriptBehaviour"));
            if (script == nullptr || behaviour == nullptr)
            {
                error = where + ": a behaviour names no class";
                return false;
            }
            behaviour->SetEnabled(false);
            behaviour->GetManagedReference().SetScript(*behaviour, script->GetInstanceID());
            if (behaviour->GetInstance() == SCRIPTING_NULL)
            {
                error = where + ": the game has no behaviour class \"" + className + "\"";
                return false;
            }
            target.behaviours.push_back({behaviour, Member(description, "fields"), prefabName,
                                         placedName.empty() ? std::string(target.gameObject->GetName()) : placedName});
        }
        return true;
    }

    // Fills every behaviour's fields, references resolved among this builder's objects; then adds
    // the script assets (as externals of assetsFile, or as objects of the writer when assetsFile
    // is empty) and every object, each game object followed by its transform and behaviours.
    bool Finish(SerializedFileWriter& writer, int64_t firstLocalID, const std::string& assetsFile,
                int64_t firstAssetLocalID, std::string& error)
    {
        // The renderers' references to other objects, now that every object exists.
        for (const RendererReference& reference : m_RendererReferences)
        {
            if (reference.field == RendererReference::kMaterial)
            {
                Material* material = m_Look.MaterialNamed(reference.objectName, error);
                if (material == nullptr)
                {
                    error = "\"" + std::string(reference.renderer->GetGameObject().GetName()) + "\": " +
                            reference.renderer->GetClassName() + ": " + error;
                    return false;
                }
                static_cast<Renderer*>(reference.renderer)->SetMaterialID(material->GetInstanceID(), reference.slot);
                continue;
            }
            if (reference.field == RendererReference::kParticleMesh)
            {
                Mesh* mesh = m_Look.MeshNamed(reference.objectName, error);
                auto* particles = dynamic_cast<ParticleSystemRenderer*>(static_cast<Renderer*>(reference.renderer));
                if (mesh == nullptr || particles == nullptr)
                {
                    error = "\"" + std::string(reference.renderer->GetGameObject().GetName()) + "\": " +
                            reference.renderer->GetClassName() + ": " + (mesh == nullptr ? error : "no mesh slots");
                    return false;
                }
                particles->SetMeshReference(reference.slot, PPtr<Mesh>(mesh));
                continue;
            }
            const auto it = m_Objects.find(reference.objectName);
            if (it == m_Objects.end())
            {
                error = "\"" + std::string(reference.renderer->GetGameObject().GetName()) +
                        "\": " + reference.renderer->GetClassName() + ": no object is named \"" +
                        reference.objectName + "\"";
                return false;
            }
            ApplyRendererReference(reference, *it->second.gameObject);
        }
        m_RendererReferences.clear();
        FieldFiller filler(
            m_Objects, [this, &writer](osk::Class* klass, const std::string& path, std::string& reason)
            { return ResourceStandIn(writer, klass, path, reason); },
            m_Look);
        for (const std::string& name : m_Order)
        {
            for (const MadeBehaviour& behaviour : m_Objects[name].behaviours)
            {
                filler.SetPlacement(behaviour.prefabName, behaviour.placedName);
                if (behaviour.fields != nullptr &&
                    !filler.FillObject(behaviour.behaviour->GetInstance().Get(), *behaviour.fields, error))
                {
                    error = "\"" + name + "\": " + error;
                    return false;
                }
            }
        }
        int64_t assetLocalID = firstAssetLocalID;
        for (ScriptAsset* script : m_Scripts)
        {
            if (!assetsFile.empty())
                writer.MapExternalObject(script->GetInstanceID(), assetsFile, assetLocalID++);
            else if (!writer.AddObject(*script, assetLocalID++))
            {
                error = "the script asset of " + std::string(script->GetName()) + " could not be added";
                return false;
            }
            m_Made.scriptAssets.push_back(script);
        }
        int64_t localID = firstLocalID;
        for (const std::string& name : m_Order)
        {
            MadeObject& target = m_Objects[name];
            m_LocalIDs[name] = localID;
            if (!writer.AddObject(*target.gameObject, localID++) ||
                !writer.AddObject(*target.gameObject->QueryTransform(), localID++))
            {
                error = "\"" + name + "\" could not be added";
                return false;
            }
            for (const MadeBehaviour& behaviour : target.behaviours)
            {
                behaviour.behaviour->SetEnabled(true);
                m_BehaviourIDs[name].push_back({ClassNameOf(*behaviour.behaviour), localID});
                if (!writer.AddObject(*behaviour.behaviour, localID++))
                {
                    error = "a behaviour of \"" + name + "\" could not be added";
                    return false;
                }
            }
        }
        // Native components after every object, so that adding them moves no other object.
        for (const std::string& name : m_Order)
        {
            for (Object* component : m_Objects[name].components)
            {
                if (!writer.AddObject(*component, localID++))
                {
                    error = "a component of \"" + name + "\" could not be added";
                    return false;
                }
            }
        }
        // The materials and meshes the renderers show, far past the objects.
        return m_Look.AddObjects(writer, kGameContentLookFirstLocalID, error);
    }

    // The local ID Finish gave the named game object.
    int64_t LocalIDOf(const std::string& name) const
    {
        const auto it = m_LocalIDs.find(name);
        return it != m_LocalIDs.end() ? it->second : 0;
    }
    // The classes and local IDs Finish gave the named game object's behaviours, in their order.
    std::vector<ResourceBehaviour> BehavioursOf(const std::string& name) const
    {
        const auto it = m_BehaviourIDs.find(name);
        return it != m_BehaviourIDs.end() ? it->second : std::vector<ResourceBehaviour>();
    }

private:
    static std::string ClassNameOf(ScriptBehaviour& behaviour)
    {
        osk::Object* instance = behaviour.GetInstance().Get();
        return instance != nullptr ? std::string(instance->klass->name) : std::string();
    }

    // A behaviour of this file that is never written and that references write as the resource
    // prefab's behaviour in the resources' file: one per resource and class.
    osk::Object* ResourceStandIn(SerializedFileWriter& writer, osk::Class* klass, const std::string& path,
                                 std::string& error)
    {
        const std::string key = path + "|" + klass->name;
        if (const auto it = m_ResourceStandIns.find(key); it != m_ResourceStandIns.end())
            return it->second->GetInstance().Get();
        if (m_Resources == nullptr)
        {
            error = "resources cannot be named from here";
            return nullptr;
        }
        const auto entry = m_Resources->byPath.find(path);
        if (entry == m_Resources->byPath.end())
        {
            error = "no resource has the path \"" + path + "\"";
            return nullptr;
        }
        osk::Image* image = osk::FindImage(Game::kGameImageName);
        for (const ResourceBehaviour& behaviour : entry->second)
        {
            osk::Class* named = osk::FindClass(image, Game::kGameNamespace, behaviour.className.c_str());
            if (named == nullptr || !osk::IsSubclassOf(named, klass, true))
                continue;
            GameObject* holder = CreateGameObject(("Resource " + path).c_str(), "Transform", nullptr);
            if (holder == nullptr)
                break;
            m_Made.objects.emplace_back(holder->GetInstanceID(), true);
            ScriptAsset* script = CreateObjectFromCode<ScriptAsset>();
            auto* standIn = dynamic_cast<ScriptBehaviour*>(AddComponent(*holder, "ScriptBehaviour"));
            if (script == nullptr || standIn == nullptr)
                break;
            m_Made.objects.emplace_back(script->GetInstanceID(), false);
            script->Init(core::string(), core::string(behaviour.className.c_str()), core::string(Game::kGameNamespace),
                         core::string(Game::kGameImageName));
            script->SetName(behaviour.className.c_str());
            script->AwakeFromLoad(kAwakeFromLoadFromCode);
            standIn->SetEnabled(false);
            standIn->GetManagedReference().SetScript(*standIn, script->GetInstanceID());
            if (standIn->GetInstance() == SCRIPTING_NULL)
                break;
            writer.MapExternalObject(standIn->GetInstanceID(), m_Resources->file, behaviour.localID);
            m_ResourceStandIns[key] = standIn;
            return standIn->GetInstance().Get();
        }
        error = "the resource \"" + path + "\" has no " + std::string(klass->name);
        return nullptr;
    }

    ScriptAsset* ScriptFor(const std::string& className)
    {
        for (ScriptAsset* script : m_Scripts)
        {
            if (className == script->GetName())
                return script;
        }
        ScriptAsset* script = CreateObjectFromCode<ScriptAsset>();
        if (script == nullptr)
            return nullptr;
        m_Made.objects.emplace_back(script->GetInstanceID(), false);
        script->Init(core::string(), core::string(className.c_str()), core::string(Game::kGameNamespace),
                     core::string(Game::kGameImageName));
        script->SetName(className.c_str());
        script->AwakeFromLoad(kAwakeFromLoadFromCode);
        m_Scripts.push_back(script);
        return script;
    }

    GameContent::Made& m_Made;
    std::map<std::string, MadeObject> m_Objects;
    std::vector<std::string> m_Order;
    std::vector<ScriptAsset*> m_Scripts;
    std::map<std::string, int64_t> m_LocalIDs;
    std::map<std::string, std::vector<ResourceBehaviour>> m_BehaviourIDs;
    std::vector<RendererReference> m_RendererReferences;
    ContentLookBuilder& m_Look;
    const ResourceBehaviours* m_Resources;
    std::map<std::string, ScriptBehaviour*> m_ResourceStandIns;
};
} // namespace

namespace
{
// A map's render settings:
//   {"ambientMode": "flat" | "trilight" | "skybox", "ambientLight": [r, g, b],
//    "ambientEquator": [r, g, b], "ambientGround": [r, g, b], "ambientIntensity": 1,
//    "skybox": "<material name>", "sun": "@<object with a Light>"}
// (ambientLight is the flat colour, or the sky's in the other modes). Anything else is refused.
bool ApplyRenderSettings(const Json& description, ObjectBuilder& builder, ContentLookBuilder& look,
                         RenderSettings& settings, std::string& error)
{
    if (!description.IsObject())
    {
        error = "not an object";
        return false;
    }
    ColorRGBAf sky = settings.GetAmbientSkyColor(), equator = settings.GetAmbientEquatorColor(),
               ground = settings.GetAmbientGroundColor();
    for (const auto& member : description.GetObject())
    {
        const std::string name = member.name.GetString();
        const Json& value = member.value;
        float rgb[3] = {};
        float number = 0.0f;
        const std::string mode = value.IsString() ? value.GetString() : std::string();
        if (name == "ambientMode" && (mode == "flat" || mode == "trilight" || mode == "skybox"))
            settings.SetAmbientMode(mode == "flat"       ? RenderSettings::kAmbientFlat
                                    : mode == "trilight" ? RenderSettings::kAmbientTrilight
                                                         : RenderSettings::kAmbientSkybox);
        else if ((name == "ambientLight" || name == "ambientEquator" || name == "ambientGround") &&
                 ToFloats(value, rgb, 3) && rgb[0] >= 0.0f && rgb[1] >= 0.0f && rgb[2] >= 0.0f)
            (name == "ambientLight" ? sky : name == "ambientEquator" ? equator : ground) =
                ColorRGBAf(rgb[0], rgb[1], rgb[2], 1.0f);
        else if (name == "ambientIntensity" && ToFloat(value, number) && number >= 0.0f && number <= 8.0f)
            settings.SetAmbientIntensity(number);
        else if (name == "skybox" && value.IsString())
        {
            Material* material = look.MaterialNamed(value.GetString(), error);
            if (material == nullptr)
                return false;
            settings.SetSkyboxMaterial(material);
        }
        else if (name == "sun" && value.IsString() && value.GetStringLength() > 1 && value.GetString()[0] == '@')
        {
            const std::string objectName = value.GetString() + 1;
            GameObject* sun = builder.Find(objectName);
            Light* light = sun != nullptr ? sun->QueryComponent<Light>() : nullptr;
            if (light == nullptr)
            {
                error = "\"sun\": no object \"" + objectName + "\" with a Light";
                return false;
            }
            settings.SetSun(PPtr<Light>(light));
        }
        else
        {
            error = "\"" + name + "\" is not a setting, or not a value it takes";
            return false;
        }
    }
    settings.SetAmbientColors(sky, equator, ground);
    return true;
}
} // namespace

bool GameContent::AddMap(size_t mapIndex, SerializedFileWriter& scene, int64_t firstLocalID,
                         const std::string& sharedAssets, int64_t firstAssetLocalID, Made& made,
                         std::string& error, RenderSettings* renderSettings) const
{
    const Data& data = *m_Data;
    if (mapIndex >= data.maps.size())
    {
        error = "there is no map " + std::to_string(mapIndex);
        return false;
    }
    ContentLookBuilder look(data.materials, data.places, scene, made.objects);
    ObjectBuilder builder(made, look, &data.resourceBehaviours);
    for (const Json& description : Member(data.maps[mapIndex]->map, "objects")->GetArray())
    {
        const std::string name = Text(Member(description, "name"));
        const std::string where = "map object \"" + name + "\"";
        MadeObject* target = builder.Make(name, error);
        if (target == nullptr)
            return false;
        GameObject* gameObject = target->gameObject;
        uint32_t tag = 0;
        if (!TagNumber(data.tags, Text(Member(description, "tag")), tag))
        {
            error = where + ": the tag \"" + Text(Member(description, "tag")) + "\" is not one of the project's";
            return false;
        }
        gameObject->SetTag(tag);
        const std::string parent = Text(Member(description, "parent"));
        if (!parent.empty() &&
            !gameObject->QueryTransform()->SetParent(builder.Get(parent).gameObject->QueryTransform(), false))
        {
            error = where + " could not be put under \"" + parent + "\"";
            return false;
        }
        Vector3f position;
        if (!ReadPosition(Member(description, "position"), position))
        {
            error = where + ": the position is not a list of three numbers";
            return false;
        }
        gameObject->QueryTransform()->SetLocalPosition(position);
        // Euler angles in degrees about x, y and z, as an inspector shows them (a battle camera
        // turned 90 about x looks straight down).
        Vector3f angles;
        if (!ReadPosition(Member(description, "rotation"), angles))
        {
            error = where + ": the rotation is not a list of three angles";
            return false;
        }
        constexpr float kRadiansPerDegree = 3.14159265358979f / 180.0f;
        gameObject->QueryTransform()->SetLocalRotation(EulerToQuaternion(angles * kRadiansPerDegree));
        if (!builder.ApplyLayerAndComponents(*target, where, description, error))
            return false;
        const std::string prefabName = Text(Member(description, "prefab"));
        if (!prefabName.empty() && !builder.ApplyPrefab(*target, prefabName, *data.prefabs.at(prefabName), error))
            return false;
        if (!builder.AddBehaviours(*target, Member(description, "behaviours"), where, error))
            return false;
        const Json* active = Member(description, "active");
        if (active != nullptr && !active->GetBool())
            gameObject->Deactivate();
    }
    if (const Json* settings = Member(data.maps[mapIndex]->map, "renderSettings"))
    {
        if (renderSettings == nullptr || !ApplyRenderSettings(*settings, builder, look, *renderSettings, error))
        {
            error = "'" + data.maps[mapIndex]->path + "': \"renderSettings\": " +
                    (renderSettings == nullptr ? std::string("this scene keeps no render settings") : error);
            return false;
        }
    }
    if (!builder.Finish(scene, firstLocalID, sharedAssets, firstAssetLocalID, error))
    {
        error = "map object " + error;
        return false;
    }
    return true;
}

bool GameContent::AddPrefabs(SerializedFileWriter& assets, const std::string& assetsFile, int64_t firstLocalID,
                             Made& made, std::vector<Prefab>& prefabs, std::string& error)
{
    // Every prefab the map places, then every part the project lists, each in name order, under
    // "units/<name in lower case>"; then the project's further resources under their own paths.
    ContentLookBuilder look(m_Data->materials, m_Data->places, assets, made.objects);
    ObjectBuilder builder(made, look);
    builder.ShareScripts(m_Data->resourceScripts);
    const auto addPrefab = [&](const std::string& path, const std::string& prefabName, const Json& prefab)
    {
        const std::string name = Text(Member(prefab, "name"));
        if (name.empty())
        {
            error = "unit \"" + prefabName + "\" has no name";
            return false;
        }
        MadeObject* target = builder.Make(name, error);
        if (target == nullptr || !builder.ApplyPrefab(*target, prefabName, prefab, error))
            return false;
        prefabs.push_back({path, name, target->gameObject->GetInstanceID(), 0});
        return true;
    };
    for (const auto* table : {&m_Data->prefabs, &m_Data->parts})
    {
        for (const auto& [prefabName, prefab] : *table)
        {
            std::string path = "units/" + prefabName;
            for (char& c : path)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (!addPrefab(path, prefabName, *prefab))
                return false;
        }
    }
    for (const auto& [path, prefab] : m_Data->resources)
    {
        if (!addPrefab(path, path, *prefab))
            return false;
    }
    // The prefabs' script assets are objects of the same file, after the prefabs' objects.
    if (!builder.Finish(assets, firstLocalID, std::string(), firstLocalID + 1000, error))
        return false;
    for (Prefab& prefab : prefabs)
        prefab.localID = builder.LocalIDOf(prefab.name);
    // The resources' behaviours, which the maps' fields may name by the resource's path.
    m_Data->resourceBehaviours.file = assetsFile;
    m_Data->resourceBehaviours.byPath.clear();
    for (const Prefab& prefab : prefabs)
    {
        if (m_Data->resources.count(prefab.path) != 0)
            m_Data->resourceBehaviours.byPath[prefab.path] = builder.BehavioursOf(prefab.name);
    }
    return true;
}
