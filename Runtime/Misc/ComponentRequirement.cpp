#include "Runtime/Misc/ComponentRequirement.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Modules/ModuleRegistry.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

namespace
{
// Conflicts the engine core declares: every pair it lists names at least one class this
// build does not register, so none of them takes effect; the mechanism reads the list all
// the same, and classes outside the engine's table add theirs through
// SetAdditionalComponentRules.
const ComponentRequirementPair* const kCoreConflicts = nullptr;
const size_t kCoreConflictCount = 0;

// Exact classes that may appear several times on one game object, in their stored order
// (listed classes that this build does not register are left out).
const int32_t kAllowMultipleClassIDs[] = {
    kClassIDAudioSource,
    kClassIDScriptBehaviour,
    kClassIDBoxCollider,
    kClassIDSphereCollider,
};

struct ComponentRuleTables
{
    explicit ComponentRuleTables(MemLabelId label)
        : required(label), conflicting(label), allowMultiple(label), emptyList(label)
    {
    }
    ~ComponentRuleTables() { Clear(); }
    void Clear()
    {
        // Each inner list frees its own buffer with its label.
        required.clear_dealloc();
        conflicting.clear_dealloc();
        allowMultiple.clear_dealloc();
    }

    // Indexed by runtime type index.
    dynamic_array<ComponentTypeList> required;
    dynamic_array<ComponentTypeList> conflicting;
    ComponentTypeList allowMultiple;
    ComponentTypeList emptyList;
};

ComponentRuleTables* s_Tables = nullptr;
bool s_Built = false;
const ComponentRuleDeclarations* s_Additional = nullptr;

ComponentRuleTables& GetTables()
{
    if (s_Tables == nullptr)
        s_Tables = TEVRA_NEW(ComponentRuleTables, kMemResource)(kMemResource);
    return *s_Tables;
}

void CreateTables(void*)
{
    GetTables();
}

void DestroyTables(void*)
{
    TEVRA_DELETE(s_Tables, kMemResource);
    s_Tables = nullptr;
    s_Built = false;
}

StaticCallbackNode s_TablesNode(&CreateTables, &DestroyTables, kStaticCallbackOrderDefault);

bool IsUsable(const TypeRecord* type)
{
    return type != nullptr && type->HasRuntimeTypeIndex() && type->runtimeTypeIndex < kMaxRuntimeTypeCount;
}

// (A, B): B is appended to the list of every class derived from A (A first, abstract
// classes included), then once more to A's own list.
void ApplyPair(dynamic_array<ComponentTypeList>& table, const ComponentRequirementPair& pair)
{
    if (!IsUsable(pair.component) || !IsUsable(pair.required))
        return;
    dynamic_array<const TypeRecord*> derived(kMemTempAlloc);
    TypeManager::Get().FindAllDerivedTypes(pair.component, derived, false);
    for (const TypeRecord* type : derived)
    {
        if (type->runtimeTypeIndex < table.size())
            table[type->runtimeTypeIndex].push_back(pair.required);
    }
    if (pair.component->runtimeTypeIndex < table.size())
        table[pair.component->runtimeTypeIndex].push_back(pair.required);
}

void ApplyPairs(dynamic_array<ComponentTypeList>& table, const ComponentRequirementPair* pairs, size_t count)
{
    for (size_t i = 0; pairs != nullptr && i < count; ++i)
        ApplyPair(table, pairs[i]);
}

void ApplyPairs(dynamic_array<ComponentTypeList>& table, const RequirementPairRange& range)
{
    for (const ComponentRequirementPair& pair : range)
        ApplyPair(table, pair);
}

void BuildTables()
{
    ComponentRuleTables& tables = GetTables();
    s_Built = true;
    tables.Clear();
    if (!TypeManager::IsCreated())
        return;

    const uint32_t typeCount = TypeManager::Get().GetRuntimeTypes().count;
    tables.required.reserve(typeCount);
    tables.conflicting.reserve(typeCount);
    for (uint32_t i = 0; i < typeCount; ++i)
    {
        tables.required.emplace_back(kMemResource);
        tables.conflicting.emplace_back(kMemResource);
    }

    // Requirements: the core's table, then every module's in registration order (the core's
    // again among them; repeated entries change no answer).
    if (GetEngineModuleRegistration(0) != nullptr)
        ApplyPairs(tables.required, RequirementPairsOf(GetCoreModuleRegistration()));
    for (const ModuleRegistrationInfo* module : GetModuleRegistry().GetModules())
    {
        if (module != nullptr)
            ApplyPairs(tables.required, RequirementPairsOf(*module));
    }
    if (s_Additional != nullptr)
        ApplyPairs(tables.required, s_Additional->requirements, s_Additional->requirementCount);

    ApplyPairs(tables.conflicting, kCoreConflicts, kCoreConflictCount);
    if (s_Additional != nullptr)
        ApplyPairs(tables.conflicting, s_Additional->conflicts, s_Additional->conflictCount);

    for (int32_t classID : kAllowMultipleClassIDs)
    {
        const TypeRecord* type = TypeManager::Get().FindTypeByClassID(classID);
        if (IsUsable(type))
            tables.allowMultiple.push_back(type);
    }
    for (size_t i = 0; s_Additional != nullptr && i < s_Additional->allowMultipleCount; ++i)
    {
        if (IsUsable(s_Additional->allowMultiple[i]))
            tables.allowMultiple.push_back(s_Additional->allowMultiple[i]);
    }
}

ComponentRuleTables& BuiltTables()
{
    if (!s_Built)
        BuildTables();
    return GetTables();
}

const ComponentTypeList& ListOf(const dynamic_array<ComponentTypeList>& table, const TypeRecord* type,
                                const ComponentTypeList& empty)
{
    if (!IsUsable(type) || type->runtimeTypeIndex >= table.size())
        return empty;
    return table[type->runtimeTypeIndex];
}
} // namespace

const ComponentTypeList& GetRequiredComponents(const TypeRecord* type)
{
    ComponentRuleTables& tables = BuiltTables();
    return ListOf(tables.required, type, tables.emptyList);
}

const ComponentTypeList& GetConflictingComponents(const TypeRecord* type)
{
    ComponentRuleTables& tables = BuiltTables();
    return ListOf(tables.conflicting, type, tables.emptyList);
}

bool AllowsMultipleInstances(const TypeRecord* type)
{
    if (type == nullptr)
        return false;
    for (const TypeRecord* allowed : BuiltTables().allowMultiple)
    {
        if (allowed == type)
            return true;
    }
    return false;
}

void SetAdditionalComponentRules(const ComponentRuleDeclarations* rules)
{
    s_Additional = rules;
    s_Built = false;
}

bool AreComponentRequirementTablesBuilt()
{
    return s_Built;
}
