#pragma once
// The sample game's content (the `Content` folder, JSON) built into the bundle: the project's
// side tags and layer names, and a map whose game objects, unit prefab instances and game
// behaviours, with their serialized fields, are added to a scene.
//
//   Content/Project.json    {"tags": [...], "layers": {"18": "Units", ...}, "map": "Maps/Arena.json",
//                            "scenes": {"BotMatch": "Maps/BotMatch.json", ...},  (further scenes,
//                            each built from its map after the sample's own, in this order)
//                            "firstScene": "Menu",  (optional: the further scene the bundle
//                            starts with, built ahead of the sample's own)
//                            "parts": ["Strider", ...],   (prefabs built though the map places none)
//                            "resources": {"settings/botlevels": "Settings/BotLevels.json",
//                                          "fonts/interface": "Fonts/Interface.json", ...}}
//   Content/Maps/<map>.json {"navigation": "Maps/<map>.navmesh",   (optional: the map's ground,
//                            a `DataBuilder navmesh` description added to the scene's navigation)
//                            "objects": [{"name", "parent", "tag" (a project tag or one of the
//                            engine's, "MainCamera" ...), "position", "rotation" (Euler angles in
//                            degrees about x, y, z), "prefab", "layer",
//                            "components": [...] (as a unit's),
//                            "active" (optional, true by default: false stores the object
//                            inactive, as a prefab that pooled copies are made from),
//                            "behaviours": [{"class": "TeamInfo", "fields": {...}}]}, ...]}
//   Content/Units/<prefab>.json {"name", "layer", "components": [...],
//                            "children": [{"name", "position", "rotation", "scale",
//                            "components", "behaviours"}], "behaviours": [...]}
//
// A field value is a number, a bool, a text, an array of numbers (a vector or colour), an object
// (a serializable class held inline, or a value type of mixed fields, filled by name), "@Name" (the component of the field's class
// on the game object of that name, or that game object or its transform), {"resource": "<path>"}
// in a map (the first behaviour of the field's class on the project's further resource prefab of
// that path, in the resources' file), or an array of references (a list or array field). A prefab's components are native components with their
// settings: {"class": "BoxCollider", "size": [x, y, z], "center": [x, y, z], "isTrigger"},
// {"class": "SphereCollider", "radius", "center", "isTrigger"}, {"class": "Rigidbody",
// "isKinematic", "useGravity"}, or {"class": "MeshRenderer", ...} with every stored renderer
// field (RendererContent.h; its "@Name" references name objects of the same file), or a
// "LineRenderer" or "TrailRenderer" with those and their own (LineRendererContent.h). Its children
// are objects under it at local positions, with components and behaviours of their own, referred
// to as "@<prefab name>/<child name>".
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class Object;
class RenderSettings;
class SerializedFileWriter;
class ScriptAsset;
struct ContentLookPlaces;
struct NavMeshDataContents;

// The folder DataBuilder reads the content from unless told another.
std::string GetDefaultContentFolder();

constexpr int64_t kGameContentLookFirstLocalID = 800000;

class GameContent
{
public:
    GameContent();
    ~GameContent();
    GameContent(const GameContent&) = delete;
    GameContent& operator=(const GameContent&) = delete;

    // Reads the project, its map and the maps of its further scenes, every prefab a map places or
    // the project lists as a part, and the project's further resource prefabs, and checks what
    // they mean (GameContentChecks.h). False with the reason for a missing or malformed file, a
    // map that names a missing prefab or parent, or content that fails a check. bundleScenes: the
    // scenes the bundle holds besides the project's further ones (the project's map is built
    // into the first of them), by the names the game loads them with.
    bool Load(const std::string& folder, std::string& error, const std::vector<std::string>& bundleScenes = {});

    // The user tags in the order the project lists them (numbered from the first user tag on) and
    // the named layers.
    const std::vector<std::string>& GetTags() const;
    const std::vector<std::pair<int32_t, std::string>>& GetLayers() const;
    // A map's navigation as read from its description; null when the map names none. Map 0 is the
    // project's "map", built into the first scene; maps 1 on are the project's "scenes", each
    // built into a scene of its own named as GetSceneNames lists them (in the project's order).
    const NavMeshDataContents* GetNavigation(size_t mapIndex = 0) const;
    std::vector<std::string> GetSceneNames() const;
    // The name among GetSceneNames of the scene the game starts with; empty when the project
    // names none (the sample's own first scene comes first).
    const std::string& GetFirstScene() const;

    // What building the map made: objects the caller destroys when done (instance ID, whether a
    // game object), and the script assets the scene refers to, for the scene's shared assets.
    struct Made
    {
        std::vector<std::pair<int32_t, bool>> objects;
        std::vector<Object*> scriptAssets;
    };
    // Builds the map's game objects and behaviours (the scripting runtime and a scripting manager
    // on the game's image must be up) and adds them to the scene from firstLocalID on; the script
    // assets are mapped to sharedAssets from firstAssetLocalID on. False with the reason for a
    // class, field or reference the game does not have.
    // The map's "renderSettings" (ambient light, skybox material, sun) go into renderSettings,
    // the scene's own; a map that has them is refused without it.
    bool AddMap(size_t mapIndex, SerializedFileWriter& scene, int64_t firstLocalID, const std::string& sharedAssets,
                int64_t firstAssetLocalID, Made& made, std::string& error,
                RenderSettings* renderSettings = nullptr) const;

    // Where the files being built find the shaders and textures the content's materials name
    // (ContentLook.h); set before AddMap and AddPrefabs. The materials and meshes a file's
    // renderers show are objects of that file from kGameContentLookFirstLocalID on.
    void SetLookPlaces(const ContentLookPlaces& places);
    // Script assets that the resources' animation clips name (made by the caller, which destroys
    // them): AddPrefabs writes them with the prefabs' own, and behaviours of their class use them.
    void ShareResourceScripts(const std::vector<ScriptAsset*>& scripts);

    // Builds every unit prefab the map places, and every part the project lists, into an asset file from firstLocalID on (each game
    // object, its transform, its behaviours; their script assets 1000 further on) and names each
    // by its resources path, "units/<prefab file name in lower case>"; then the project's further
    // resource prefabs (same form as a unit's) under the paths the project gives them.
    struct Prefab
    {
        std::string path;   // "units/walker"
        std::string name;   // the game object's
        int32_t instanceID; // of the game object
        int64_t localID;    // of the game object in the asset file
    };
    // assetsFile: the name the bundle gives the asset file. The maps built afterwards may name a
    // further resource prefab's behaviour from a field, {"resource": "fonts/interface"}: one object
    // of that file, however many scenes refer to it.
    bool AddPrefabs(SerializedFileWriter& assets, const std::string& assetsFile, int64_t firstLocalID, Made& made,
                    std::vector<Prefab>& prefabs, std::string& error);

private:
    // The battle map's objects, or the menu's.
    bool AddMapObjects(bool menu, SerializedFileWriter& scene, int64_t firstLocalID,
                       const std::string& sharedAssets, int64_t firstAssetLocalID, Made& made,
                       std::string& error) const;

    struct Data;
    std::unique_ptr<Data> m_Data;
};
