/*
 * Keeps the script list sorted and free of repeats, and searches it by class or by name. Insertion
 * uses a binary search and so depends on that order. The two searches walk the list from the
 * front, resolve each entry and return the first match.
 */
#include "Runtime/Managed/ScriptList.h"
#include <algorithm>
#include <cstring>
#include "Runtime/Managed/ScriptAsset.h"

void SortAndDeduplicateScripts(ScriptList& scripts)
{
    std::sort(scripts.begin(), scripts.end());
    // std::unique drops only neighbouring repeats, hence the sort before it: 7, 3, 7 becomes 3, 7,
    // 7 and is cut to 3, 7.
    auto last = std::unique(scripts.begin(), scripts.end());
    scripts.resize_uninitialized(static_cast<size_t>(last - scripts.begin()));
}

void AddScriptToManager(ScriptList& scripts, const ScriptAsset& script)
{
    const PPtr<ScriptAsset> entry(&script);
    auto place = std::lower_bound(scripts.begin(), scripts.end(), entry);
    // The place found is the first entry not less than the new one, so a listed script can only be
    // there.
    if (place != scripts.end() && *place == entry)
        return;
    scripts.insert(place, entry);
}

ScriptAsset* FindScriptForClass(const ScriptList& scripts, ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return nullptr;
    for (const PPtr<ScriptAsset>& entry : scripts)
    {
        ScriptAsset* script = DynamicObjectCast<ScriptAsset>(PPtrToObject(entry.GetInstanceID()));
        if (script != nullptr && script->GetClass() == klass)
            return script;
    }
    return nullptr;
}

ScriptAsset* FindScriptByName(const ScriptList& scripts, const char* name)
{
    if (name == nullptr)
        return nullptr;
    const char* dot = strrchr(name, '.');
    // "Mechs.Walker" splits into class "Walker" and namespace "Mechs"; "A.B.Walker" gives
    // namespace "A.B".
    const core::string className(dot != nullptr ? dot + 1 : name, kMemTempAlloc);
    const core::string namespaze(name, dot != nullptr ? static_cast<size_t>(dot - name) : 0, kMemTempAlloc);
    for (const PPtr<ScriptAsset>& entry : scripts)
    {
        ScriptAsset* script = DynamicObjectCast<ScriptAsset>(PPtrToObject(entry.GetInstanceID()));
        if (script == nullptr || script->GetScriptClassName() != className)
            continue;
        // A name without a dot matches in whatever namespace comes first in the list.
        if (dot == nullptr || script->GetNameSpace() == namespaze)
            return script;
    }
    return nullptr;
}
