/*
 * Answers three questions about a script class from its attributes: which components it requires,
 * which class in its ancestry forbids multiple inclusion, and its default execution order. Each
 * lookup tries a cache keyed by class, scans attributes on a miss, and stores the result even when
 * nothing was found. One shared manager exists between Create and Destroy. While it exists, a
 * callback empties the caches before a domain unloads, so answers keyed by the old class handles
 * are not carried over.
 */
#include "Runtime/Scripting/ManagedAttributeManager.h"
#include <unordered_map>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingAttributeQuery.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

namespace
{
ManagedAttributeManager* s_Manager = nullptr;

// Keys compare by handle, not by class name. The allocator's pair type has to match the map's own
// value type, including the const key.
template <class Value>
using ClassMap =
    std::unordered_map<ScriptingClassPtr, Value, std::hash<ScriptingClassPtr>, std::equal_to<ScriptingClassPtr>,
                       stl_allocator<std::pair<const ScriptingClassPtr, Value>, kMemScriptingNativeRuntimeId>>;

// A plain function, so the same address can be given to Register and later to Unregister.
void ClearCachesBeforeDomainUnload()
{
    if (s_Manager != nullptr)
        s_Manager->ClearCaches();
}
} // namespace

// Keeps the map types out of the header; the manager owns one instance through a pointer.
struct ManagedAttributeManager::Caches
{
    // An empty array is a valid cached answer: the class was looked up and requires nothing.
    ClassMap<dynamic_array<ScriptingClassPtr>> requiredComponents;
    // A stored null means no class in the chain carries the attribute, which is different from
    // having no entry.
    ClassMap<ScriptingClassPtr> disallowMultiple;
    // Zero is stored both for an explicit order of 0 and for a class without the attribute.
    ClassMap<int32_t> executionOrder;
};

ManagedAttributeManager::ManagedAttributeManager() : m_Caches(TEVRA_NEW(Caches, kMemScriptingNativeRuntime)()) {}

ManagedAttributeManager::~ManagedAttributeManager()
{
    TEVRA_DELETE(m_Caches, kMemScriptingNativeRuntime);
}

// A repeated call does nothing, which also keeps the unload callback from being registered twice.
void ManagedAttributeManager::Create()
{
    if (s_Manager != nullptr)
        return;
    s_Manager = TEVRA_NEW(ManagedAttributeManager, kMemScriptingNativeRuntime)();
    GlobalCallbacks::Get().beforeDomainUnload.Register(&ClearCachesBeforeDomainUnload);
}

void ManagedAttributeManager::Destroy()
{
    if (s_Manager == nullptr)
        return;
    // The callback goes first, so it cannot be called for a manager that is being deleted.
    GlobalCallbacks::Get().beforeDomainUnload.Unregister(&ClearCachesBeforeDomainUnload);
    TEVRA_DELETE(s_Manager, kMemScriptingNativeRuntime);
    s_Manager = nullptr;
}

// Null before Create and after Destroy, so callers must allow for that.
ManagedAttributeManager* GetManagedAttributeManager()
{
    return s_Manager;
}

// Drops the answers only. The scan count keeps running, and the next lookup of each class scans
// again.
void ManagedAttributeManager::ClearCaches()
{
    m_Caches->requiredComponents.clear();
    m_Caches->disallowMultiple.clear();
    m_Caches->executionOrder.clear();
}

// Replaces the contents of output with the required classes, those of klass first and then those
// of each ancestor. Repeats are kept: if Turret requires Body and Collider and its parent requires
// Body, the result is Body, Collider, Body.
void ManagedAttributeManager::GetRequiredComponents(ScriptingClassPtr klass, dynamic_array<ScriptingClassPtr>& output)
{
    output.clear();
    auto cached = m_Caches->requiredComponents.find(klass);
    if (cached != m_Caches->requiredComponents.end())
    {
        output.assign(cached->second.begin(), cached->second.end());
        return;
    }

    ScriptingClassPtr requireComponent = GetCoreScriptingClasses().requireComponent;
    // With a null class or no attribute class the scan is skipped, and the empty result is still
    // cached below until the caches are cleared.
    if (requireComponent != nullptr && klass != nullptr)
    {
        // Counts scans, not calls; a cache hit returns before reaching this.
        ++m_ScanCount;
        // The fields belong to the attribute class, so they are looked up once rather than for
        // each instance.
        const ScriptingFieldPtr typeFields[] = {Scripting::GetFieldByName(requireComponent, "m_Type0"),
                                                Scripting::GetFieldByName(requireComponent, "m_Type1"),
                                                Scripting::GetFieldByName(requireComponent, "m_Type2")};
        ScriptingAttributeQuery query;
        query.flags = ScriptingAttributeQuery::kSearchClasses;
        query.fromManager = true;
        query.AddAttribute(requireComponent);
        // Climbing by hand, from klass up to the root, is what fixes the order of the output.
        for (ScriptingClassPtr current = klass; current != nullptr; current = Scripting::GetParentClass(current))
        {
            ScriptingAttributeQueryIterator iterator(current, query);
            while (iterator.Next() != nullptr)
            {
                const int count = iterator.GetInstanceCount();
                for (int i = 0; i < count; ++i)
                {
                    for (ScriptingFieldPtr field : typeFields)
                    {
                        ScriptingObjectPtr type = iterator.GetObjectField(i, field);
                        // An attribute may fill fewer than three slots. An empty one is skipped
                        // without ending the loop, so a later slot still counts.
                        if (type == nullptr)
                            continue;
                        if (ScriptingClassPtr required = Scripting::GetClassFromSystemType(type))
                            output.push_back(required);
                    }
                }
            }
        }
    }

    // Builds the array with its memory label when the key is new; operator[] would
    // default-construct it without one.
    dynamic_array<ScriptingClassPtr>& stored =
        m_Caches->requiredComponents.try_emplace(klass, MemLabelId{kMemScriptingNativeRuntimeId}).first->second;
    // The cache holds its own copy, so the caller may change output freely.
    stored.assign(output.begin(), output.end());
}

// Returns the topmost class in the chain that carries the attribute, or null if none does. If both
// Lamp and its parent Fixture carry it, the answer for Lamp is Fixture.
ScriptingClassPtr ManagedAttributeManager::GetParentTypeDisallowingMultipleInclusion(ScriptingClassPtr klass)
{
    auto cached = m_Caches->disallowMultiple.find(klass);
    if (cached != m_Caches->disallowMultiple.end())
        return cached->second;

    ScriptingClassPtr answer = nullptr;
    ScriptingClassPtr disallow = GetCoreScriptingClasses().disallowMultipleComponent;
    if (disallow != nullptr && klass != nullptr)
    {
        ++m_ScanCount;
        ScriptingAttributeQuery query;
        query.flags = ScriptingAttributeQuery::kSearchClasses;
        query.fromManager = true;
        query.AddAttribute(disallow);
        for (ScriptingClassPtr current = klass; current != nullptr; current = Scripting::GetParentClass(current))
        {
            ScriptingAttributeQueryIterator iterator(current, query);
            // There is deliberately no break: a match further up overwrites a nearer one.
            if (iterator.Next() != nullptr)
                answer = current;
        }
    }
    // Null is stored too, so a class without the attribute is scanned only once between clears.
    m_Caches->disallowMultiple[klass] = answer;
    return answer;
}

// Returns the order from the first match that has an instance, or 0 when there is none. An m_Order
// of -50 on that instance gives -50.
int32_t ManagedAttributeManager::GetDefaultExecutionOrderFor(ScriptingClassPtr klass)
{
    auto cached = m_Caches->executionOrder.find(klass);
    if (cached != m_Caches->executionOrder.end())
        return cached->second;

    int32_t order = 0;
    ScriptingClassPtr attribute = GetCoreScriptingClasses().defaultExecutionOrder;
    if (attribute != nullptr && klass != nullptr)
    {
        ++m_ScanCount;
        ScriptingFieldPtr orderField = Scripting::GetFieldByName(attribute, "m_Order");
        ScriptingAttributeQuery query;
        query.flags = ScriptingAttributeQuery::kSearchClasses;
        query.fromManager = true;
        // Here the query climbs the parents itself, so one iterator started at klass replaces the
        // loop used by the other two lookups.
        query.walkParents = true;
        query.AddAttribute(attribute);
        ScriptingAttributeQueryIterator iterator(klass, query);
        while (iterator.Next() != nullptr)
        {
            // Instance 0 is read only if it exists; a match without instances lets the search go
            // on.
            if (iterator.GetInstanceCount() > 0)
            {
                order = iterator.GetInt32Field(0, orderField);
                // Stopping here keeps a later match from replacing the value, unlike the
                // multiple-inclusion lookup, where the last one wins.
                break;
            }
        }
    }
    m_Caches->executionOrder[klass] = order;
    return order;
}
