#include "DataBuilder/GameContentChecks.h"
#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include "DataBuilder/ContentCheckSupport.h"
#include "DataBuilder/GameSideChecks.h"
#include "Game/Screens/Menus/FlowSceneNames.h"

namespace
{
typedef rapidjson::Value Json;
using content_checks::Member;
using content_checks::Quoted;
using content_checks::Refuse;
using content_checks::Text;

// The keys each kind of description takes. A key the loader learns to read goes here too.
struct KnownKeys
{
    const char* what; // in refusals: "a project takes ..."
    std::vector<const char*> keys;
};

const KnownKeys kProjectKeys = {"a project",
                                {"comment", "tags", "layers", "map", "scenes", "firstScene", "parts", "resources"}};
const KnownKeys kMapKeys = {"a map", {"comment", "navigation", "objects", "renderSettings"}};
const KnownKeys kMapObjectKeys = {"a map object",
                                  {"comment", "name", "parent", "tag", "position", "rotation", "prefab", "layer",
                                   "components", "active", "behaviours"}};
const KnownKeys kPrefabKeys = {"a prefab", {"comment", "name", "layer", "components", "children", "behaviours"}};
const KnownKeys kChildKeys = {"a prefab's child",
                               {"comment", "name", "position", "rotation", "scale", "components", "behaviours"}};
const KnownKeys kBehaviourKeys = {"a behaviour", {"comment", "class", "fields"}};

// Fields that hold costs or prices, at any depth of a behaviour's fields: by their whole name, or
// by the end of a longer one ("levelPrices"). Every number in them is 0 or more.
const char* const kPriceNames[] = {"cost", "price"};
const char* const kPriceEndings[] = {"Cost", "Costs", "Price", "Prices"};

// Fields that name a scene to load, at any depth.
const char* const kSceneNameFields[] = {"sceneName"};

// Amounts kept between 0 and a cap by the behaviour that holds them; the cap's default is the
// one the class gives it when the content sets none.
struct CappedAmount
{
    std::vector<const char*> classes;
    const char* amount;
    const char* cap;
    int64_t defaultCap;
};
const CappedAmount kCappedAmounts[] = {
    {{"SideResources", "PlayerResources"}, "amount", "cap", 300},
};

// Match rules that end the match when a side has no structure left, and behaviours that place
// a structure for their side when the match starts.
const char* const kEliminationRules[] = {"EliminationMatch"};
const char* const kStartingStructures[] = {"StartingStructure"};
// The behaviour whose game object stands for a side (its tag is the side's), and the field and
// value that mark a unit as a structure.
const char* const kSideClasses[] = {"TeamInfo"};
const char* const kUnitKindField = "kind";
constexpr int kStructureKind = 1;

// How deep a behaviour's fields may nest; no game class nests its values nearly as deep, and the
// field filler, which follows the nesting, is spared a file that nests without end.
constexpr int kDeepestField = 64;

template <typename List>
bool Contains(const List& list, const std::string& text)
{
    for (const char* entry : list)
    {
        if (text == entry)
            return true;
    }
    return false;
}

bool EndsWith(const std::string& text, const char* ending)
{
    const size_t length = strlen(ending);
    return text.size() > length && text.compare(text.size() - length, length, ending) == 0;
}

std::string ListOf(const std::vector<const char*>& keys)
{
    std::string list;
    for (const char* key : keys)
        list += (list.empty() ? "" : ", ") + Quoted(key);
    return list;
}

// Every key of the description is one its kind takes. "where" is the description's place; empty
// for the file's own object.
bool CheckKeys(const ContentFile& file, const std::string& where, const Json& description, const KnownKeys& known,
               std::string& error)
{
    if (!description.IsObject())
        return true; // the loader refuses what is not an object
    for (const auto& member : description.GetObject())
    {
        const std::string key(member.name.GetString(), member.name.GetStringLength());
        if (!Contains(known.keys, key))
            return Refuse(file, (where.empty() ? "" : where + ", ") + "key " + Quoted(key),
                          "not a key of " + std::string(known.what) + ", which takes " + ListOf(known.keys), error);
    }
    return true;
}

std::string BehaviourPlace(const std::string& owner, const Json& behaviour, size_t index)
{
    const std::string className = Text(Member(behaviour, "class"));
    return (owner.empty() ? "" : owner + ", ") + "behaviour " + (className.empty() ? std::to_string(index) : className);
}

// The rules on values, over one behaviour's fields at every depth; path is the field's place
// below the behaviour ("maps[0].sceneName").
class FieldRules
{
public:
    FieldRules(const ContentFile& file, const std::string& place, const std::vector<std::string>& scenes)
        : m_File(file), m_Place(place), m_Scenes(scenes)
    {
    }

    bool Check(const Json& value, const std::string& path, const std::string& name, std::string& error,
               int depth = 0) const
    {
        if (depth > kDeepestField)
            return Refuse(m_File, m_Place + ", field " + Quoted(path),
                          "the values nest deeper than " + std::to_string(kDeepestField) + " levels", error);
        if (IsPriceName(name) && !CheckNotNegative(value, path, error))
            return false;
        if (Contains(kSceneNameFields, name) && value.IsString() && !CheckScene(value, path, error))
            return false;
        if (value.IsObject())
        {
            for (const auto& member : value.GetObject())
            {
                const std::string key(member.name.GetString(), member.name.GetStringLength());
                if (!Check(member.value, path.empty() ? key : path + "." + key, key, error, depth + 1))
                    return false;
            }
        }
        else if (value.IsArray())
        {
            for (rapidjson::SizeType i = 0; i < value.Size(); ++i)
            {
                // An element keeps its list's name: every price of "levelPrices" is a price.
                if (!Check(value[i], path + "[" + std::to_string(i) + "]", name, error, depth + 1))
                    return false;
            }
        }
        return true;
    }

private:
    static bool IsPriceName(const std::string& name)
    {
        if (Contains(kPriceNames, name))
            return true;
        for (const char* ending : kPriceEndings)
        {
            if (EndsWith(name, ending))
                return true;
        }
        return false;
    }

    bool CheckNotNegative(const Json& value, const std::string& path, std::string& error) const
    {
        if (value.IsNumber() && value.GetDouble() < 0.0)
            return Refuse(m_File, m_Place + ", field " + Quoted(path),
                          "the cost or price " + Number(value) + " is negative", error);
        return true;
    }

    bool CheckScene(const Json& value, const std::string& path, std::string& error) const
    {
        const std::string scene(value.GetString(), value.GetStringLength());
        if (std::find(m_Scenes.begin(), m_Scenes.end(), scene) != m_Scenes.end())
            return true;
        std::string list;
        for (const std::string& name : m_Scenes)
            list += (list.empty() ? "" : ", ") + Quoted(name);
        return Refuse(m_File, m_Place + ", field " + Quoted(path),
                      "the scene " + Quoted(scene) + " is not one of the bundle's (" + list + ")", error);
    }

    static std::string Number(const Json& value)
    {
        if (value.IsInt64())
            return std::to_string(value.GetInt64());
        std::string text = std::to_string(value.GetDouble());
        text.erase(text.find_last_not_of('0') + 1);
        if (!text.empty() && text.back() == '.')
            text.pop_back();
        return text;
    }

    const ContentFile& m_File;
    const std::string& m_Place;
    const std::vector<std::string>& m_Scenes;
};

bool CheckCappedAmounts(const ContentFile& file, const std::string& place, const Json& behaviour, std::string& error)
{
    const std::string className = Text(Member(behaviour, "class"));
    const Json* fields = Member(behaviour, "fields");
    for (const CappedAmount& rule : kCappedAmounts)
    {
        if (!Contains(rule.classes, className) || fields == nullptr)
            continue;
        const Json* amount = Member(*fields, rule.amount);
        const Json* cap = Member(*fields, rule.cap);
        if (amount == nullptr || !amount->IsInt64() || (cap != nullptr && !cap->IsInt64()))
            continue; // the field filler refuses what is no whole number
        const int64_t capValue = cap != nullptr ? cap->GetInt64() : rule.defaultCap;
        if (cap != nullptr && capValue < 0)
            return Refuse(file, place + ", field " + Quoted(rule.cap),
                          "the cap " + std::to_string(capValue) + " is negative", error);
        if (amount->GetInt64() < 0 || amount->GetInt64() > capValue)
            return Refuse(file, place + ", field " + Quoted(rule.amount),
                          "the amount " + std::to_string(amount->GetInt64()) + " is not within 0 and the cap " +
                              std::to_string(capValue) + (cap == nullptr ? " (the default)" : ""),
                          error);
    }
    return true;
}

// A list of behaviours: their keys, then the rules on their values.
bool CheckBehaviours(const ContentFile& file, const std::string& owner, const Json* list,
                     const std::vector<std::string>& scenes, std::string& error)
{
    if (list == nullptr || !list->IsArray())
        return true;
    for (rapidjson::SizeType i = 0; i < list->Size(); ++i)
    {
        const Json& behaviour = (*list)[i];
        const std::string place = BehaviourPlace(owner, behaviour, i);
        if (!CheckKeys(file, place, behaviour, kBehaviourKeys, error))
            return false;
        if (const Json* fields = Member(behaviour, "fields"))
        {
            if (!FieldRules(file, place, scenes).Check(*fields, std::string(), std::string(), error))
                return false;
        }
        if (!CheckCappedAmounts(file, place, behaviour, error))
            return false;
    }
    return true;
}

bool HasBehaviour(const Json& description, const char* const* classes, size_t count)
{
    const Json* list = Member(description, "behaviours");
    if (list == nullptr || !list->IsArray())
        return false;
    for (const Json& behaviour : list->GetArray())
    {
        const std::string className = Text(Member(behaviour, "class"));
        for (size_t i = 0; i < count; ++i)
        {
            if (className == classes[i])
                return true;
        }
    }
    return false;
}

template <size_t N>
bool HasBehaviour(const Json& description, const char* const (&classes)[N])
{
    return HasBehaviour(description, classes, N);
}

// Whether a description (a prefab or a map object) carries a behaviour of the structure kind.
bool IsStructure(const Json& description)
{
    const Json* list = Member(description, "behaviours");
    if (list == nullptr || !list->IsArray())
        return false;
    for (const Json& behaviour : list->GetArray())
    {
        const Json* fields = Member(behaviour, "fields");
        const Json* kind = fields != nullptr ? Member(*fields, kUnitKindField) : nullptr;
        if (kind != nullptr && kind->IsInt() && kind->GetInt() == kStructureKind)
            return true;
    }
    return false;
}

const ContentFile* FindUnitPrefab(const ContentToCheck& content, const std::string& name)
{
    for (const ContentFile& prefab : content.prefabs)
    {
        if (!prefab.prefabName.empty() && prefab.prefabName == name)
            return &prefab;
    }
    return nullptr;
}

bool CheckPrefab(const ContentToCheck& content, const ContentFile& file, std::string& error)
{
    const Json& prefab = *file.document;
    if (!CheckKeys(file, std::string(), prefab, kPrefabKeys, error))
        return false;
    if (const Json* children = Member(prefab, "children"); children != nullptr && children->IsArray())
    {
        for (rapidjson::SizeType i = 0; i < children->Size(); ++i)
        {
            const std::string name = Text(Member((*children)[i], "name"));
            if (!CheckKeys(file, "child " + (name.empty() ? std::to_string(i) : Quoted(name)), (*children)[i],
                           kChildKeys, error))
                return false;
        }
    }
    return CheckBehaviours(file, std::string(), Member(prefab, "behaviours"), content.sceneNames, error);
}

// The game objects of every prefab go into one file, where references find them by name: the
// prefabs' own, and their children as "<prefab>/<child>".
bool CheckPrefabNames(const ContentToCheck& content, std::string& error)
{
    std::map<std::string, const ContentFile*> owners;
    const auto claim = [&](const ContentFile& file, const std::string& place, const std::string& name)
    {
        const auto [it, added] = owners.emplace(name, &file);
        if (!added)
            return Refuse(file, place,
                          "the game object name " + Quoted(name) + " is also one of '" + it->second->path +
                              "'; the prefabs' objects are found by name, so the names must differ",
                          error);
        return true;
    };
    for (const ContentFile& file : content.prefabs)
    {
        const std::string name = Text(Member(*file.document, "name"));
        if (name.empty())
            continue; // the builder refuses a prefab without a name
        if (!claim(file, "key \"name\"", name))
            return false;
        const Json* children = Member(*file.document, "children");
        if (children == nullptr || !children->IsArray())
            continue;
        for (const Json& child : children->GetArray())
        {
            const std::string childName = Text(Member(child, "name"));
            if (!childName.empty() && !claim(file, "child " + Quoted(childName), name + "/" + childName))
                return false;
        }
    }
    return true;
}

bool CheckMap(const ContentToCheck& content, const ContentFile& file, std::string& error)
{
    const Json& map = *file.document;
    if (!CheckKeys(file, std::string(), map, kMapKeys, error))
        return false;
    const Json* objects = Member(map, "objects");
    if (objects == nullptr || !objects->IsArray())
        return true; // the loader refuses a map without its list
    // Names the builder files objects under: the map's objects, and the children of the prefabs
    // they place as "<object>/<child>".
    std::map<std::string, std::string> childOwners;
    std::set<std::string> objectNames;
    for (const Json& object : objects->GetArray())
    {
        const std::string name = Text(Member(object, "name"));
        objectNames.insert(name);
        const ContentFile* prefab = FindUnitPrefab(content, Text(Member(object, "prefab")));
        const Json* children = prefab != nullptr ? Member(*prefab->document, "children") : nullptr;
        if (children == nullptr || !children->IsArray())
            continue;
        for (const Json& child : children->GetArray())
            childOwners.emplace(name + "/" + Text(Member(child, "name")), name);
    }
    std::map<std::string, std::vector<std::string>> sideStructures; // side tag -> what gives it one
    std::vector<std::pair<std::string, std::string>> sides;         // (tag, object name)
    bool eliminationMatch = false;
    for (const Json& object : objects->GetArray())
    {
        const std::string name = Text(Member(object, "name"));
        const std::string place = "object " + Quoted(name);
        if (!CheckKeys(file, place, object, kMapObjectKeys, error))
            return false;
        if (const auto it = childOwners.find(name); it != childOwners.end())
            return Refuse(file, place,
                          "the name is that of a child of the prefab that object " + Quoted(it->second) +
                              " places; the two would be one object",
                          error);
        if (!CheckBehaviours(file, place, Member(object, "behaviours"), content.sceneNames, error))
            return false;
        eliminationMatch |= HasBehaviour(object, kEliminationRules);
        const std::string tag = Text(Member(object, "tag"));
        if (HasBehaviour(object, kSideClasses))
            sides.emplace_back(tag, name);
        const Json* active = Member(object, "active");
        if (active != nullptr && active->IsBool() && !active->GetBool())
            continue; // a stored template, not a structure in play
        const ContentFile* prefab = FindUnitPrefab(content, Text(Member(object, "prefab")));
        if (IsStructure(object) || (prefab != nullptr && IsStructure(*prefab->document)) ||
            HasBehaviour(object, kStartingStructures))
            sideStructures[tag].push_back(name);
    }
    if (!eliminationMatch)
        return true;
    for (const auto& [tag, sideObject] : sides)
    {
        if (sideStructures.count(tag) == 0)
            return Refuse(file, "side " + Quoted(sideObject) + " (tag " + Quoted(tag) + ")",
                          "no object of the side's tag is a structure or places one at the start; the match "
                          "ends when a side has no structure, so it would end at its first frame",
                          error);
    }
    return true;
}

// Match rules that end their match by going back to the game's menu scene.
const char* const kMatchRulesLeavingForTheMenu[] = {"EliminationMatch", "ObjectiveMatch"};

bool PlaysAMatch(const ContentToCheck& content)
{
    for (const ContentFile& map : content.maps)
    {
        const Json* objects = map.document != nullptr ? Member(*map.document, "objects") : nullptr;
        if (objects == nullptr || !objects->IsArray())
            continue;
        for (const Json& object : objects->GetArray())
        {
            const Json* behaviours = Member(object, "behaviours");
            if (behaviours == nullptr || !behaviours->IsArray())
                continue;
            for (const Json& behaviour : behaviours->GetArray())
            {
                const Json* klass = Member(behaviour, "class");
                for (const char* rules : kMatchRulesLeavingForTheMenu)
                {
                    if (klass != nullptr && klass->IsString() && strcmp(klass->GetString(), rules) == 0)
                        return true;
                }
            }
        }
    }
    return false;
}

// The game's flow loads these scenes by name whatever the content holds (a match ends by going
// back to the menu), so the project of content that plays a match must hold them. Content without
// a match (a scene to look at) never reaches them.
bool CheckFlowScenes(const ContentToCheck& content, std::string& error)
{
    if (!PlaysAMatch(content))
        return true;
    const ContentFile& project = content.project;
    const Json* scenes = Member(*project.document, "scenes");
    const bool listed = scenes != nullptr && scenes->IsObject();
    for (const char* name : Game::FlowScenes::kLoadedByName)
    {
        if (listed && scenes->HasMember(name))
            continue;
        std::string list;
        if (listed)
        {
            for (const auto& member : scenes->GetObject())
                list += (list.empty() ? "" : ", ") + Quoted(member.name.GetString());
        }
        return Refuse(project, "key \"scenes\"",
                      "the scene " + Quoted(name) + " that the game's flow loads by name is not one of the project's (" +
                          list + ")",
                      error);
    }
    return true;
}
} // namespace

bool CheckGameContent(const ContentToCheck& content, std::string& error)
{
    if (content.project.document != nullptr &&
        !CheckKeys(content.project, std::string(), *content.project.document, kProjectKeys, error))
        return false;
    if (content.project.document != nullptr && !CheckFlowScenes(content, error))
        return false;
    for (const ContentFile& prefab : content.prefabs)
    {
        if (!CheckPrefab(content, prefab, error))
            return false;
    }
    if (!CheckPrefabNames(content, error))
        return false;
    for (const ContentFile& map : content.maps)
    {
        if (!CheckMap(content, map, error) || !CheckMapSides(content, map, error))
            return false;
    }
    return true;
}
