#pragma once
// Script class proxies: one per script class that native code is generated against. A proxy
// finds its class whenever the scripting classes are built and keeps a strong handle on a
// zero-length array of it; whenever they are cleared it lets both go. Proxies are data: each
// generated unit is a list of rows (assembly, namespace, class, name text, element size) read by
// one lookup and one reset; the units register into the proxy list in a fixed order
// (GetScriptingManagedProxyUnits).
//
// Class names: a nested class is written "Outer/Inner" and looked up by its inner name with an
// empty namespace; a generic class carries its arity suffix ("TevraEvent`1").
#include <cstddef>
#include <cstdint>
#include <span>
#include <iterator>
#include <utility>
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/ScriptingManagedProxySupport.h"
#include "Runtime/Scripting/ScriptingTypes.h"

// A script field that a proxy resolves with its class: byte offset (-1 while unresolved), label,
// runtime field (null while unresolved).
struct ScriptingFieldProxy
{
    int32_t offset;
    const char* name;
    ScriptingFieldPtr field;
};

// The field records of a proxy and the script fields they describe, in lookup order.
struct ScriptingFieldProxySet
{
    ScriptingFieldProxy* records;
    const char* const* scriptFieldNames;
    uint32_t count;
};

struct ScriptingManagedProxyInfo
{
    const char* assembly;
    const char* namespaze;
    const char* className;
    const char* nameText; // "::Scripting::Namespace::ClassProxy"
    int32_t elementSize;  // handed to the array creation
    const ScriptingFieldProxySet* fields = nullptr;
};

struct ScriptingManagedProxyState
{
    ScriptingClassPtr s_Class = nullptr;
    ScriptingGCHandle s_ArrayHandle;
};

// One generated unit: its rows, their state and each proxy's own lookup and reset function.
struct ScriptingManagedProxyUnit
{
    std::span<const ScriptingManagedProxyInfo> proxies;
    ScriptingManagedProxyState* states;
    const ScriptingManagedProxyFunction* lookups;
    const ScriptingManagedProxyFunction* resets;
};

// The namespace and name that a proxy's class is looked up with: the inner name and an empty
// namespace for a nested class.
std::pair<const char*, const char*> GetScriptingManagedProxyLookupName(const ScriptingManagedProxyInfo& info);
void LookupScriptingManagedProxy(const ScriptingManagedProxyInfo& info, ScriptingManagedProxyState& state);
void ResetScriptingManagedProxy(const ScriptingManagedProxyInfo& info, ScriptingManagedProxyState& state);

// Appends every proxy of the unit to the list, in row order.
void RegisterScriptingManagedProxyUnit(ScriptingManagedProxyList* list, const ScriptingManagedProxyUnit& unit);
// The units in registration order: module batches 1 to 4, the core unit (core, Game Center and
// 2D physics proxies), module batches 5 to 7.
std::span<const ScriptingManagedProxyUnit* const> GetScriptingManagedProxyUnits();
const ScriptingManagedProxyUnit& GetCoreScriptingManagedProxyUnit();
// Batches 1 to 7.
std::span<const ScriptingManagedProxyUnit> GetModuleScriptingManagedProxyBatches();

namespace ScriptingManagedProxyDetail
{
template <const auto& Proxies, auto& States, size_t I>
void Lookup()
{
    LookupScriptingManagedProxy(Proxies[I], States[I]);
}
template <const auto& Proxies, auto& States, size_t I>
void Reset()
{
    ResetScriptingManagedProxy(Proxies[I], States[I]);
}
template <size_t Count>
struct Functions
{
    ScriptingManagedProxyFunction lookups[Count];
    ScriptingManagedProxyFunction resets[Count];
};
template <const auto& Proxies, auto& States, size_t... I>
constexpr Functions<sizeof...(I)> MakeFunctions(std::index_sequence<I...>)
{
    return {{&Lookup<Proxies, States, I>...}, {&Reset<Proxies, States, I>...}};
}
} // namespace ScriptingManagedProxyDetail

// The lookup and reset functions of every row of a unit's proxy array (Proxies and States are
// arrays of static storage, of one length).
template <const auto& Proxies, auto& States>
constexpr auto MakeScriptingManagedProxyFunctions()
{
    return ScriptingManagedProxyDetail::MakeFunctions<Proxies, States>(std::make_index_sequence<std::size(Proxies)>());
}
