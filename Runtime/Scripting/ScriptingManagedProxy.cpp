#include "Runtime/Scripting/ScriptingManagedProxy.h"
#include <cstring>
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

namespace
{
void ResetFields(const ScriptingFieldProxySet* fields)
{
    if (fields == nullptr)
        return;
    for (uint32_t i = 0; i < fields->count; ++i)
    {
        fields->records[i].field = nullptr;
        fields->records[i].offset = -1;
    }
}

void LookupFields(const ScriptingManagedProxyInfo& info, ScriptingClassPtr klass)
{
    const ScriptingFieldProxySet* fields = info.fields;
    if (fields == nullptr)
        return;
    for (uint32_t i = 0; i < fields->count; ++i)
    {
        ScriptingFieldProxy& record = fields->records[i];
        record.field = Scripting::GetFieldByName(klass, fields->scriptFieldNames[i]);
        // A class without the field is an assembly that does not match the engine: the record
        // stays unresolved rather than read an offset through no field.
        if (record.field == nullptr)
        {
            record.offset = -1;
            TEVRA_LOG_ERROR("Unable to find field %s in [%s]%s.%s", fields->scriptFieldNames[i], info.assembly,
                            info.namespaze, info.className);
            continue;
        }
        record.offset = Scripting::GetFieldOffset(record.field);
    }
}

// The proxies register in this order: the module batches 1 to 4, then the unit of the core,
// Game Center and 2D physics proxies, then batches 5 to 7.
constexpr size_t kUnitCount = 8;
const ScriptingManagedProxyUnit* const* GetUnitOrder()
{
    static const ScriptingManagedProxyUnit* const s_Units[kUnitCount] = {
        &GetModuleScriptingManagedProxyBatches()[0], &GetModuleScriptingManagedProxyBatches()[1],
        &GetModuleScriptingManagedProxyBatches()[2], &GetModuleScriptingManagedProxyBatches()[3],
        &GetCoreScriptingManagedProxyUnit(),         &GetModuleScriptingManagedProxyBatches()[4],
        &GetModuleScriptingManagedProxyBatches()[5], &GetModuleScriptingManagedProxyBatches()[6],
    };
    return s_Units;
}

void RegisterAllProxies(void*)
{
    ScriptingManagedProxyList* list = GetScriptingManagedProxyList();
    for (const ScriptingManagedProxyUnit* unit : GetScriptingManagedProxyUnits())
        RegisterScriptingManagedProxyUnit(list, *unit);
}

// After the list is made (order -1).
StaticCallbackNode s_RegisterProxiesNode(&RegisterAllProxies, nullptr, kStaticCallbackOrderDefault);
} // namespace

std::pair<const char*, const char*> GetScriptingManagedProxyLookupName(const ScriptingManagedProxyInfo& info)
{
    const char* inner = strrchr(info.className, '/');
    if (inner != nullptr)
        return {"", inner + 1};
    return {info.namespaze, info.className};
}

void LookupScriptingManagedProxy(const ScriptingManagedProxyInfo& info, ScriptingManagedProxyState& state)
{
    const auto [namespaze, className] = GetScriptingManagedProxyLookupName(info);
    state.s_Class = Scripting::GetOptionalClass(info.assembly, namespaze, className);
    if (state.s_Class == nullptr)
        return;
    // The array keeps the class's array type alive for as long as the classes are built.
    ScriptingArrayPtr array = Scripting::NewArray(state.s_Class, info.elementSize, 0);
    state.s_ArrayHandle.AcquireStrong(array);
    LookupFields(info, state.s_Class);
}

void ResetScriptingManagedProxy(const ScriptingManagedProxyInfo& info, ScriptingManagedProxyState& state)
{
    state.s_Class = nullptr;
    state.s_ArrayHandle.ReleaseAndClear();
    ResetFields(info.fields);
}

void RegisterScriptingManagedProxyUnit(ScriptingManagedProxyList* list, const ScriptingManagedProxyUnit& unit)
{
    for (size_t i = 0; i < unit.proxies.size(); ++i)
        RegisterScriptingManagedProxy(list, unit.proxies[i].nameText, unit.lookups[i], unit.resets[i]);
}

std::span<const ScriptingManagedProxyUnit* const> GetScriptingManagedProxyUnits()
{
    return {GetUnitOrder(), kUnitCount};
}
