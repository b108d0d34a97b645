#pragma once
// The project's list of the shaders that can be found by name at run time, with the former names
// of renamed shaders. Loaded once with the other global managers and not changed afterwards.
//
//   Shader* blit = FindShaderByName("Hidden/BlitCopy");    // null when not listed
//   Shader* legacy = FindShaderByName("Diffuse");          // finds "Legacy Shaders/Diffuse"
#include <cstdint>
#include <map>
#include <utility>
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/Shaders/Shader.h"

// Objects with their names, found by name. The name index is ordered byte by byte; entries of one
// name keep the order of their instance IDs.
class NameToObjectMap
{
public:
    static const char* GetTypeString() { return "NameToObjectMap"; }

    struct ReferenceLess
    {
        bool operator()(const PPtr<Shader>& a, const PPtr<Shader>& b) const
        {
            return a.GetInstanceID() < b.GetInstanceID();
        }
    };
    typedef std::map<PPtr<Shader>, core::string, ReferenceLess,
                     stl_allocator<std::pair<const PPtr<Shader>, core::string>, kMemShaderId>>
        ObjectToName;
    typedef std::multimap<core::string, PPtr<Shader>, std::less<core::string>,
                          stl_allocator<std::pair<const core::string, PPtr<Shader>>, kMemShaderId>>
        NameIndex;

    // Lists the shader under the name (a reference listed already keeps its first name).
    void Add(Shader* shader, const char* name);
    // The last resolving object of the name whose hide flags lack some bit of 61, else the first
    // resolving one; null when none resolves.
    Shader* FindByName(const char* name) const;
    void RebuildNameIndex();
    const ObjectToName& GetObjectToName() const { return m_ObjectToName; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    ObjectToName m_ObjectToName;
    NameIndex m_NameIndex;
};

class ScriptMapper : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(ScriptMapper, GlobalGameManager)

public:
    static constexpr int16_t kVersion = 1;
    // The transfer option under which the list is stored only when preloading is on.
    static constexpr uint32_t kOptionListOnlyWhenPreloading = 0x2000000;

    ScriptMapper(MemLabelId label, ObjectCreationMode mode);
    ~ScriptMapper() override;

    // The listed shader of the name, or of the current name a former name was renamed to.
    Shader* FindShader(const char* name) const;
    void AddShader(Shader* shader);
    bool GetPreloadShaders() const { return m_PreloadShaders; }
    void SetPreloadShaders(bool preload) { m_PreloadShaders = preload; }
    const NameToObjectMap& GetShaders() const { return m_Shaders; }

private:
    bool m_PreloadShaders = false;
    NameToObjectMap m_Shaders;
};

// The manager of slot 4, or null.
ScriptMapper* GetScriptMapperPtr();
ScriptMapper& GetScriptMapper();
// The current name of a former shader name, or null.
const char* FindCurrentShaderName(const char* name);
// The shader of that name through the script mapper; null without a mapper or a listed shader.
Shader* FindShaderByName(const char* name);
// The shader that another shader names (fallback, dependency): from the list only, or through the
// script mapper, appending the found shader to the list. A shader whose build is pending is built.
Shader* FindDependencyShader(const char* name, Shader::DependencyIDs& list, bool listOnly);
