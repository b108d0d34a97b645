/*
 * Resolves a resource name and class to an object of the built-in resources file through a sorted
 * array. Initialize turns the static rows into entries, each with an instance ID from the
 * persistent manager, and sorts them by name and class. Find bisects that order for GetResource,
 * GetResourceInstanceID and UnloadResource, and only GetResource goes on to load the object.
 * UnloadAllResources empties the table and clears the ready flag, so a later Initialize starts
 * afresh.
 */
#include "Runtime/Misc/BuiltinResourceTable.h"
#include <algorithm>
#include <cstring>
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
const char* const kResourcePath = "Library/tevra default resources";
// The class ID of a class that no module of the build registers (the font's): never found.
constexpr int32_t kUnregisteredClassID = -1;

// Persistent class IDs: TypeOfRow looks the class up by this number, so it has to equal the ID
// under which the class is registered.
enum : int32_t
{
    kMaterial = 21,
    kTexture2D = 28,
    kMesh = 43,
    kShader = 48,
    kComputeShader = 72,
    kScriptBehaviour = 114,
    kScriptAsset = 115,
    kSprite = 213,
};

// Row order does not matter for lookups, since the entries are sorted afterwards. A name may occur
// again with another class: "TevraSplash-cube.png" is both texture 10403 and sprite 10404. The
// local identifier picks the object, so it must agree with the contents of the resources file.
const BuiltinResourceRow kBuiltinResources[] = {
    {17, "Internal-ErrorShader.shader", kShader},
    {68, "Internal-Clear.shader", kShader},
    {69, "Internal-Colored.shader", kShader},
    {300, "Internal-Skinning.compute", kComputeShader},
    {301, "Internal-BlendShape.compute", kComputeShader},
    {10001, "Soft.psd", kTexture2D},
    {10100, "Arial.ttf", kMaterial},
    {10101, "Font.shader", kShader},
    {10102, "Arial.ttf", kUnregisteredClassID},
    {10103, "Arial.ttf", kTexture2D},
    {10202, "Cube.fbx", kMesh},
    {10206, "New-Cylinder.fbx", kMesh},
    {10207, "New-Sphere.fbx", kMesh},
    {10208, "New-Capsule.fbx", kMesh},
    {10209, "New-Plane.fbx", kMesh},
    {10210, "Quad.fbx", kMesh},
    {10211, "icosphere.fbx", kMesh},
    {10212, "icosahedron.fbx", kMesh},
    {10213, "pyramid.fbx", kMesh},
    {10200, "Sphere.fbx", kMesh},
    {10203, "Cylinder.fbx", kMesh},
    {10204, "Plane.fbx", kMesh},
    {10205, "Capsule.fbx", kMesh},
    {10401, "EscToExit_back.png", kTexture2D},
    {10402, "EscToExit_text.png", kTexture2D},
    {10411, "WarningSign.psd", kTexture2D},
    {10403, "TevraSplash-cube.png", kTexture2D},
    {10404, "TevraSplash-cube.png", kSprite},
    {11000, "GameSkin/GameSkin.guiskin", kScriptBehaviour},
    {11001, "GameSkin/box.png", kTexture2D},
    {11002, "GameSkin/button active.png", kTexture2D},
    {11003, "GameSkin/button hover.png", kTexture2D},
    {11004, "GameSkin/button on hover.png", kTexture2D},
    {11005, "GameSkin/button on.png", kTexture2D},
    {11006, "GameSkin/button.png", kTexture2D},
    {11007, "GameSkin/horizontal scrollbar thumb.png", kTexture2D},
    {11008, "GameSkin/horizontal scrollbar.png", kTexture2D},
    {11009, "GameSkin/horizontalslider.png", kTexture2D},
    {11010, "GameSkin/slider thumb active.png", kTexture2D},
    {11011, "GameSkin/slider thumb.png", kTexture2D},
    {11012, "GameSkin/slidert humb hover.png", kTexture2D},
    {11013, "GameSkin/toggle active.png", kTexture2D},
    {11014, "GameSkin/toggle hover.png", kTexture2D},
    {11015, "GameSkin/toggle on hover.png", kTexture2D},
    {11016, "GameSkin/toggle on.png", kTexture2D},
    {11017, "GameSkin/toggle on active.png", kTexture2D},
    {11018, "GameSkin/toggle.png", kTexture2D},
    {11019, "GameSkin/vertical scrollbar thumb.png", kTexture2D},
    {11020, "GameSkin/vertical scrollbar.png", kTexture2D},
    {11021, "GameSkin/verticalslider.png", kTexture2D},
    {11022, "GameSkin/window on.png", kTexture2D},
    {11023, "GameSkin/window.png", kTexture2D},
    {11024, "GameSkin/textfield.png", kTexture2D},
    {11025, "GameSkin/textfield on.png", kTexture2D},
    {11026, "GameSkin/textfield hover.png", kTexture2D},
    {11993, "TemplateAsset", kScriptAsset},
    {11995, "VisualTreeAsset", kScriptAsset},
    {11998, "StyleSheet", kScriptAsset},
    {12001, "GUISkin", kScriptAsset},
    {15000, "VR/TevraSplash-HolographicTrackingLoss.png", kTexture2D},
    {13312, "Tile", kScriptAsset},
    {13313, "TileBase", kScriptAsset},
    {19000, "TextSettings", kScriptAsset},
    {19001, "FontAsset", kScriptAsset},
    {19002, "TextSpriteAsset", kScriptAsset},
    {19003, "TextGradientPreset", kScriptAsset},
    {19004, "TextStyleSheet", kScriptAsset},
};

RuntimeStatic<BuiltinResourceTable, true> s_BuiltinResources(kMemResource, alignof(BuiltinResourceTable), "Resources",
                                                             "BuiltinResourceTable");

// Name bytewise, then the class ID; an entry without a class first.
bool KeyLess(const char* aName, const TypeRecord* aType, const char* bName, const TypeRecord* bType)
{
    const int order = strcmp(aName, bName);
    if (order != 0)
        return order < 0;
    // With Material and Texture2D registered, "Arial.ttf" sorts as 10102 (no class), 10100 (21),
    // 10103 (28). Two entries without a class count as equal, which keeps the order strict, as the
    // sort and the search require.
    if (aType == nullptr || bType == nullptr)
        return aType == nullptr && bType != nullptr;
    return aType->persistentTypeID < bType->persistentTypeID;
}

// A null result does not drop the row: its entry still gets an instance ID, but Find cannot return
// it.
const TypeRecord* TypeOfRow(const BuiltinResourceRow& row)
{
    if (row.classID == kUnregisteredClassID || !TypeManager::IsCreated())
        return nullptr;
    return TypeManager::Get().FindTypeByClassID(row.classID);
}
} // namespace

BuiltinResourceTable::BuiltinResourceTable(MemLabelId label) : m_Resources(label), m_Ready(false) {}

void BuiltinResourceTable::Initialize()
{
    InitializeWithResources(kBuiltinResources, sizeof(kBuiltinResources) / sizeof(kBuiltinResources[0]));
}

// Appends without clearing, so callers test IsReady first, as the graphics start-up does; a second
// run would list every row twice.
void BuiltinResourceTable::InitializeWithResources(const BuiltinResourceRow* rows, size_t count)
{
    // Set before the loop because AddResource forms each instance ID from this path.
    m_ResourcePath = kResourcePath;
    m_Ready = true;
    for (size_t i = 0; i < count; ++i)
        AddResource(rows[i].localIdentifier, rows[i].name, TypeOfRow(rows[i]));
    // Find bisects, so the array has to be in KeyLess order before the first lookup. The sort is
    // stable: entries with equal keys stay in row order, and Find returns the earliest.
    std::stable_sort(m_Resources.begin(), m_Resources.end(),
                     [](const BuiltinResourceEntry& a, const BuiltinResourceEntry& b)
                     { return KeyLess(a.name, a.type, b.name, b.type); });
}

int32_t BuiltinResourceTable::AddResource(int64_t localIdentifier, const char* name, const TypeRecord* type)
{
    BuiltinResourceEntry entry;
    // Only the pointer is kept, so the string must live as long as the entry; the literals of the
    // engine's list do.
    entry.name = name;
    entry.type = type;
    entry.localIdentifier = localIdentifier;
    entry.instanceID = GetPersistentManager().PathAndLocalIDToInstanceID(m_ResourcePath, localIdentifier);
    m_Resources.push_back(entry);
    return entry.instanceID;
}

const BuiltinResourceEntry* BuiltinResourceTable::Find(const TypeRecord* type, const char* name) const
{
    if (type == nullptr || name == nullptr)
        return nullptr;
    // The bound is the first entry not below the key, which may be the end or an entry of another
    // name or class, hence the checks after it. For Texture2D and "Arial.ttf" it passes the entry
    // without a class and the Material one and stops at 10103.
    auto found = std::lower_bound(m_Resources.begin(), m_Resources.end(), name,
                                  [type](const BuiltinResourceEntry& entry, const char* key)
                                  { return KeyLess(entry.name, entry.type, key, type); });
    if (found == m_Resources.end() || found->type == nullptr || strcmp(found->name, name) != 0 ||
        found->type->persistentTypeID != type->persistentTypeID)
        return nullptr;
    return &*found;
}

Object* BuiltinResourceTable::GetResource(const TypeRecord* type, const char* name)
{
    if (name == nullptr)
        name = "";
    // The two exempt names go on to the lookup even before initialisation, so a miss on them logs
    // the error instead of returning quietly.
    if (!m_Ready && strcmp(name, "Soft.psd") != 0 && strcmp(name, "Default-Material.mat") != 0)
        return nullptr;
    const BuiltinResourceEntry* entry = Find(type, name);
    Object* object = entry != nullptr ? static_cast<Object*>(PPtr<Object>::FromInstanceID(entry->instanceID)) : nullptr;
    // Find matched the class that the row claims; this tests the class of the object actually
    // obtained.
    if (object != nullptr && object->IsDerivedFrom(type))
        return object;
    TEVRA_LOG_ERROR("The resource %s could not be loaded from the resource file!", name);
    return nullptr;
}

int32_t BuiltinResourceTable::GetResourceInstanceID(const TypeRecord* type, const char* name) const
{
    const BuiltinResourceEntry* entry = Find(type, name);
    return entry != nullptr ? entry->instanceID : 0;
}

// The entry itself stays in the table, so a later GetResource can load the object again.
void BuiltinResourceTable::UnloadResource(const TypeRecord* type, const char* name)
{
    const BuiltinResourceEntry* entry = Find(type, name);
    if (entry == nullptr)
        return;
    if (Object* object = Object::IDToPointer(entry->instanceID))
        DestroySingleObjectKeepFileEntry(object);
}

void BuiltinResourceTable::UnloadAllResources()
{
    // The file keeps its objects: a graphics start-up after this clean-up loads them again.
    for (const BuiltinResourceEntry& entry : m_Resources)
    {
        if (Object* object = Object::IDToPointer(entry.instanceID))
            DestroySingleObjectKeepFileEntry(object);
    }
    // Back to how it was before initialisation, so that the next graphics start-up fills it again.
    m_Resources.clear();
    // The graphics start-up calls Initialize only when IsReady is false; left true, the flag would
    // keep the emptied table empty.
    m_Ready = false;
}

const BuiltinResourceRow* BuiltinResourceTable::GetBuiltinResourceRows(size_t& count)
{
    count = sizeof(kBuiltinResources) / sizeof(kBuiltinResources[0]);
    return kBuiltinResources;
}

BuiltinResourceTable& GetBuiltinResources()
{
    return *s_BuiltinResources.Get();
}

void SetBuiltinResourcePathRedirects(const core::string& applicationFolder)
{
    PersistentManager& manager = GetPersistentManager();
    // The key is kResourcePath in lower case, spelled out by hand, so the two must be changed
    // together.
    manager.SetPathRedirect("library/tevra default resources",
                            AppendPathName(applicationFolder, "Data/tevra default resources"));
    manager.SetPathRedirect(ToLower(core::string("Resources/tevra_builtin_extra")), "Resources/tevra_builtin_extra");
}
