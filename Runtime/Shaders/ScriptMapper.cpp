/*
 * Finds shaders by name at run time, both under their present names and under names they had
 * before a rename. ScriptMapper holds a NameToObjectMap, in which the map from reference to name
 * is the stored data and the name index is derived from it. FindShaderByName goes through the
 * manager to ScriptMapper::FindShader, which tries the name as given and then its entry in the
 * rename table. FindDependencyShader takes the same path, or searches a list of instance IDs
 * handed in by the caller.
 */
#include "Runtime/Shaders/ScriptMapper.h"
#include <cstring>
#include <type_traits>
#include <vector>
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/TransferFunctions.h"

namespace
{
// One row of the rename table. Several old names may share a current one: "Alpha/Glossy" and
// "Transparent/Specular" both give "Legacy Shaders/Transparent/Specular".
struct FormerShaderName
{
    // Compared byte by byte, so a leading space counts: " Glossy" has a row, "Glossy" has none.
    const char* oldName;
    const char* currentName;
};

// Renamed shaders: no old name occurs twice and no current name is also an old name, so one
// lookup suffices.
// clang-format off
constexpr FormerShaderName kFormerShaderNames[] = {
    {"Diffuse", "Legacy Shaders/Diffuse"},
    {"Bumped Specular", "Legacy Shaders/Bumped Specular"},
    {"Bumped Diffuse", "Legacy Shaders/Bumped Diffuse"},
    {"VertexLit", "Legacy Shaders/VertexLit"},
    {"Parallax Specular", "Legacy Shaders/Parallax Specular"},
    {"Parallax Diffuse", "Legacy Shaders/Parallax Diffuse"},
    {"Specular", "Legacy Shaders/Specular"},
    {"Diffuse Detail", "Legacy Shaders/Diffuse Detail"},
    {"Decal", "Legacy Shaders/Decal"},
    {"Reflective/Bumped Diffuse", "Legacy Shaders/Reflective/Bumped Diffuse"},
    {"Reflective/VertexLit", "Legacy Shaders/Reflective/VertexLit"},
    {"Reflective/Parallax Specular", "Legacy Shaders/Reflective/Parallax Specular"},
    {"Reflective/Parallax Diffuse", "Legacy Shaders/Reflective/Parallax Diffuse"},
    {"Reflective/Specular", "Legacy Shaders/Reflective/Specular"},
    {"Reflective/Diffuse", "Legacy Shaders/Reflective/Diffuse"},
    {"Reflective/Bumped VertexLit", "Legacy Shaders/Reflective/Bumped VertexLit"},
    {"Reflective/Bumped Specular", "Legacy Shaders/Reflective/Bumped Specular"},
    {"Reflective/Bumped Unlit", "Legacy Shaders/Reflective/Bumped Unlit"},
    {"Self-Illumin/Bumped Diffuse", "Legacy Shaders/Self-Illumin/Bumped Diffuse"},
    {"Self-Illumin/Parallax Specular", "Legacy Shaders/Self-Illumin/Parallax Specular"},
    {"Self-Illumin/Parallax Diffuse", "Legacy Shaders/Self-Illumin/Parallax Diffuse"},
    {"Self-Illumin/Specular", "Legacy Shaders/Self-Illumin/Specular"},
    {"Self-Illumin/Diffuse", "Legacy Shaders/Self-Illumin/Diffuse"},
    {"Self-Illumin/Bumped Specular", "Legacy Shaders/Self-Illumin/Bumped Specular"},
    {"Self-Illumin/VertexLit", "Legacy Shaders/Self-Illumin/VertexLit"},
    {"Transparent/Bumped Diffuse", "Legacy Shaders/Transparent/Bumped Diffuse"},
    {"Transparent/VertexLit", "Legacy Shaders/Transparent/VertexLit"},
    {"Transparent/Parallax Specular", "Legacy Shaders/Transparent/Parallax Specular"},
    {"Transparent/Parallax Diffuse", "Legacy Shaders/Transparent/Parallax Diffuse"},
    {"Transparent/Specular", "Legacy Shaders/Transparent/Specular"},
    {"Transparent/Diffuse", "Legacy Shaders/Transparent/Diffuse"},
    {"Transparent/Bumped Specular", "Legacy Shaders/Transparent/Bumped Specular"},
    {"Transparent/Cutout/VertexLit", "Legacy Shaders/Transparent/Cutout/VertexLit"},
    {"Transparent/Cutout/Soft Edge Unlit", "Legacy Shaders/Transparent/Cutout/Soft Edge Unlit"},
    {"Transparent/Cutout/Specular", "Legacy Shaders/Transparent/Cutout/Specular"},
    {"Transparent/Cutout/Diffuse", "Legacy Shaders/Transparent/Cutout/Diffuse"},
    {"Transparent/Cutout/Bumped Specular", "Legacy Shaders/Transparent/Cutout/Bumped Specular"},
    {"Transparent/Cutout/Bumped Diffuse", "Legacy Shaders/Transparent/Cutout/Bumped Diffuse"},
    {"Lightmapped/VertexLit", "Legacy Shaders/Lightmapped/VertexLit"},
    {"Lightmapped/Diffuse", "Legacy Shaders/Lightmapped/Diffuse"},
    {"Lightmapped/Specular", "Legacy Shaders/Lightmapped/Specular"},
    {"Lightmapped/Bumped Diffuse", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
    {"Lightmapped/Bumped Specular", "Legacy Shaders/Lightmapped/Bumped Specular"},
    {"Diffuse Fast", "Legacy Shaders/Diffuse Fast"},
    {"RenderFX/Skybox Cubed", "Skybox/Cubemap"},
    {"RenderFX/Skybox", "Skybox/6 Sided"},
    {" VertexLit", "Legacy Shaders/VertexLit"},
    {" Diffuse", "Legacy Shaders/Diffuse"},
    {" Glossy", "Legacy Shaders/Specular"},
    {" Bumped", "Legacy Shaders/Bumped Diffuse"},
    {" BumpedSpecular", "Legacy Shaders/Bumped Specular"},
    {"ParallaxBump/Diffuse", "Legacy Shaders/Parallax Diffuse"},
    {"ParallaxBump/Specular", "Legacy Shaders/Parallax Specular"},
    {"Alpha/VertexLit", "Legacy Shaders/Transparent/VertexLit"},
    {"Alpha/Diffuse", "Legacy Shaders/Transparent/Diffuse"},
    {"Alpha/Glossy", "Legacy Shaders/Transparent/Specular"},
    {"Alpha/Bumped", "Legacy Shaders/Transparent/Bumped Diffuse"},
    {"Alpha/BumpedSpecular", "Legacy Shaders/Transparent/Bumped Specular"},
    {"ParallaxBump/AlphaDiffuse", "Legacy Shaders/Transparent/Parallax Diffuse"},
    {"ParallaxBump/AlphaSpecular", "Legacy Shaders/Transparent/Parallax Specular"},
    {"Reflective/Glossy", "Legacy Shaders/Reflective/Specular"},
    {"Reflective/Bumped", "Legacy Shaders/Reflective/Bumped Diffuse"},
    {"Reflective/BumpedSpecular", "Legacy Shaders/Reflective/Bumped Specular"},
    {"ParallaxBump/ReflectDiffuse", "Legacy Shaders/Reflective/Parallax Diffuse"},
    {"ParallaxBump/ReflectSpecular", "Legacy Shaders/Reflective/Parallax Specular"},
    {"Lightmapped/Glossy", "Legacy Shaders/Lightmapped/Specular"},
    {"Lightmapped/Bumped", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
    {"Lightmapped/BumpedSpecular", "Legacy Shaders/Lightmapped/Bumped Specular"},
    {"Self-Illumin/Glossy", "Legacy Shaders/Self-Illumin/Specular"},
    {"Self-Illumin/Bumped", "Legacy Shaders/Self-Illumin/Bumped Diffuse"},
    {"Self-Illumin/BumpedSpecular", "Legacy Shaders/Self-Illumin/Bumped Specular"},
    {"ParallaxBump/IlluminDiffuse", "Legacy Shaders/Self-Illumin/Parallax Diffuse"},
    {"ParallaxBump/IlluminSpecular", "Legacy Shaders/Self-Illumin/Parallax Specular"},
    {" DiffuseDetail", "Legacy Shaders/Diffuse Detail"},
    {" Diffuse (fast)", "Legacy Shaders/Diffuse Fast"},
    {" Decal", "Legacy Shaders/Decal"},
    {"Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass", "Nature/Terrain/Diffuse"},
    {"Hidden/TerrainEngine/Splatmap/Lightmap-AddPass", "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass"},
};
// clang-format on
static_assert(sizeof(kFormerShaderNames) / sizeof(kFormerShaderNames[0]) == 78, "the table has 78 rows");

// 61 is 32 + 16 + 8 + 4 + 1, and the test asks for all five bits. Flags of 63 pass, since 63 & 61
// is 61; flags of 60 do not.
constexpr uint32_t kEngineHideFlags = 61;

// The map's entries with a key that can be written to. std::map keeps its keys const, so reading
// and remapping work on this list and fill the map from it.
typedef std::vector<std::pair<PPtr<Shader>, core::string>> StoredShaderPairs;
} // namespace

// Returns the current name of the first row whose old name matches exactly. Names that are current
// already have no row, so "Legacy Shaders/Diffuse" gives null. The result points to a string
// literal and is not to be freed.
const char* FindCurrentShaderName(const char* name)
{
    if (name == nullptr)
        return nullptr;
    for (const FormerShaderName& row : kFormerShaderNames)
    {
        if (std::strcmp(row.oldName, name) == 0)
            return row.currentName;
    }
    return nullptr;
}

void NameToObjectMap::Add(Shader* shader, const char* name)
{
    if (shader == nullptr || name == nullptr)
        return;
    // For a reference listed already, emplace changes nothing and reports false, so the index
    // still matches. A new entry rebuilds the whole index, which costs more the longer the list
    // is.
    if (m_ObjectToName.emplace(PPtr<Shader>(shader), core::string(name, kMemString)).second)
        RebuildNameIndex();
}

// Derives the index from the map, walked in instance-ID order. FindByName searches the index
// alone, so a change of the map stays invisible until this has run.
void NameToObjectMap::RebuildNameIndex()
{
    m_NameIndex.clear();
    // A multimap inserts after the equal names present: one name keeps its instance-ID order.
    for (const auto& [reference, name] : m_ObjectToName)
        m_NameIndex.emplace(name, reference);
}

// Walks the entries of one name and keeps a candidate. For an engine copy, project shader A,
// project shader B and another engine copy, the candidate is the first copy, then A, then B, and
// the last copy leaves B in place. Engine copies alone give the first.
Shader* NameToObjectMap::FindByName(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    Shader* result = nullptr;
    const auto range = m_NameIndex.equal_range(core::string(name, kMemString));
    for (auto it = range.first; it != range.second; ++it)
    {
        // A stored reference may name an object of any class: only a shader is one.
        Object* object = PPtr<Object>::FromInstanceID(it->second.GetInstanceID());
        Shader* shader = DynamicObjectCast<Shader>(object);
        if (shader == nullptr)
        {
            if (object != nullptr)
                TEVRA_LOG_WARNING("script mapper: \"%s\" names object %d, a %s, not a shader; skipped", name,
                                  object->GetInstanceID(), object->GetClassName());
            continue;
        }
        // The engine's own copies (hide flags 61) never replace a project shader of the name.
        if (result == nullptr || (shader->GetHideFlags() & kEngineHideFlags) != kEngineHideFlags)
            result = shader;
    }
    return result;
}

template <class TransferFunction>
void NameToObjectMap::Transfer(TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsRemapping())
    {
        // Remapping may change the keys: the map is built again in the new order, and with it
        // the name index, so that names keep finding their shaders.
        StoredShaderPairs pairs(m_ObjectToName.begin(), m_ObjectToName.end());
        for (auto& pair : pairs)
            transfer.Transfer(pair.first, "first");
        // The map is sorted by the old IDs, so it is emptied before the new keys go in. If two
        // references now have the same ID, the one that came first in the old order keeps its
        // name.
        m_ObjectToName.clear();
        for (auto& pair : pairs)
            m_ObjectToName.emplace(pair.first, pair.second);
        RebuildNameIndex();
    }
    else if constexpr (std::is_same_v<TransferFunction, TypeTreeGenerate>)
    {
        // Spells out the layout by hand as a "map" with an "Array" of "data" pairs. One default
        // pair describes the element type; the map's own entries are not visited.
        transfer.BeginTransfer("m_ObjectToName", "map", kMetaNone);
        int32_t size = 0;
        transfer.BeginArrayTransfer("Array", "Array", size, kMetaNone);
        StoredShaderPairs::value_type element{};
        transfer.Transfer(element, "data");
        transfer.EndArrayTransfer();
        transfer.EndTransfer();
    }
    else if constexpr (TransferFunction::IsReading())
    {
        StoredShaderPairs pairs;
        bool found = true;
        if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
            found = transfer.TransferIfStored(pairs, "m_ObjectToName", true);
        else
            transfer.Transfer(pairs, "m_ObjectToName");
        // A missing list or a failed read leaves the previous entries in place, because the map is
        // cleared only after the pairs have arrived.
        if (found && !transfer.HasError())
        {
            m_ObjectToName.clear();
            // The first name of a repeated reference wins.
            for (auto& pair : pairs)
                m_ObjectToName.emplace(pair.first, pair.second);
        }
        RebuildNameIndex();
    }
    else
    {
        StoredShaderPairs pairs(m_ObjectToName.begin(), m_ObjectToName.end());
        transfer.Transfer(pairs, "m_ObjectToName");
    }
}

ScriptMapper::ScriptMapper(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

ScriptMapper::~ScriptMapper() = default;

// The given name goes first, so a listed shader that really is called "Diffuse" wins over "Legacy
// Shaders/Diffuse". A null name falls through both steps and gives null.
Shader* ScriptMapper::FindShader(const char* name) const
{
    if (Shader* shader = m_Shaders.FindByName(name))
        return shader;
    const char* current = FindCurrentShaderName(name);
    return current != nullptr ? m_Shaders.FindByName(current) : nullptr;
}

void ScriptMapper::AddShader(Shader* shader)
{
    if (shader != nullptr)
        m_Shaders.Add(shader, shader->GetShaderName());
}

template <class TransferFunction>
void ScriptMapper::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Transfer types without SetVersion skip this call; the test is made at compile time.
    if constexpr (requires { transfer.SetVersion(kVersion); })
        transfer.SetVersion(kVersion);
    // The flag as it stands when the visit begins decides; it is stored after the list.
    const bool listed = (transfer.GetFlags() & kOptionListOnlyWhenPreloading) == 0 || m_PreloadShaders;
    // With option 0x2000000 set and preloading off the list is left out; in the other cases it is
    // visited.
    if (listed)
    {
        if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
            transfer.TransferIgnoringStoredType(m_Shaders, "m_Shaders");
        else
            transfer.Transfer(m_Shaders, "m_Shaders");
    }
    transfer.Transfer(m_PreloadShaders, "m_PreloadShaders");
    transfer.Align();
}

IMPLEMENT_OBJECT_CLASS(ScriptMapper, 94, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(ScriptMapper)

ScriptMapper* GetScriptMapperPtr()
{
    return DynamicObjectCast<ScriptMapper>(GetManagerFromContext(ManagerContext::kScriptMapper));
}

// Dereferences without a test, so the manager must exist; GetScriptMapperPtr suits callers that
// can meet null.
ScriptMapper& GetScriptMapper()
{
    return *GetScriptMapperPtr();
}

Shader* FindShaderByName(const char* name)
{
    const ScriptMapper* mapper = GetScriptMapperPtr();
    // These cases return without a log entry; the error below is for a name that was looked up in
    // vain.
    if (mapper == nullptr || name == nullptr)
        return nullptr;
    Shader* shader = mapper->FindShader(name);
    // What asked for it draws without it (or not at all): say which shader the data lacks.
    if (shader == nullptr)
        TEVRA_LOG_ERROR("Shader \"%s\" is not among the shaders that can be found by name", name);
    return shader;
}

// With listOnly the caller's list is searched and left unchanged; otherwise the script mapper is
// asked and the list may gain an ID. A failed search does not log the error of FindShaderByName.
Shader* FindDependencyShader(const char* name, Shader::DependencyIDs& list, bool listOnly)
{
    if (name == nullptr)
        return nullptr;
    if (listOnly)
    {
        const char* current = FindCurrentShaderName(name);
        for (int32_t id : list)
        {
            // IDs that do not resolve to a shader are skipped but stay in the list.
            Shader* shader = DynamicObjectCast<Shader>(static_cast<Object*>(PPtr<Object>::FromInstanceID(id)));
            if (shader == nullptr)
                continue;
            // A pending build is finished before the name is read, so pending shaders ahead of the
            // match are built as well.
            if (shader->IsBuildPending())
                shader->AwakeFromLoad(kAwakeFromLoadDefault);
            const char* shaderName = shader->GetShaderName();
            // The first match in list order is returned, whichever name it matches. FindShader
            // prefers the exact name, but here a "Legacy Shaders/Diffuse" ahead of a "Diffuse" is
            // the answer to "Diffuse".
            if (std::strcmp(shaderName, name) == 0 || (current != nullptr && std::strcmp(shaderName, current) == 0))
                return shader;
        }
        return nullptr;
    }
    // A named shader that is not there is the naming shader's to report, not an error here.
    const ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* found = mapper != nullptr ? mapper->FindShader(name) : nullptr;
    if (found == nullptr)
        return nullptr;
    if (found->IsBuildPending())
        found->AwakeFromLoad(kAwakeFromLoadDefault);
    const int32_t id = found->GetInstanceID();
    bool listed = false;
    for (int32_t listedID : list)
        listed = listed || listedID == id;
    // An ID is appended once, so repeated lookups of one dependency do not lengthen the list.
    if (!listed)
        list.push_back(id);
    return found;
}
