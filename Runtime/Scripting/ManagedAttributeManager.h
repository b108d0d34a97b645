#pragma once
// Answers what script classes declare through attributes, per class and cached: the components
// a behaviour requires (TevraEngine.RequireComponent), the class of its chain that allows only
// one component per game object (TevraEngine.DisallowMultipleComponent), and its default
// execution order (TevraEngine.DefaultExecutionOrder). The caches are emptied before the
// scripting domain unloads, so that they never outlive the classes they point to.
//
//   if (ManagedAttributeManager* attributes = GetManagedAttributeManager())
//       order = attributes->GetDefaultExecutionOrderFor(klass);
//
// Main thread only; the caches have no lock.
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class ManagedAttributeManager
{
public:
    // Engine start-up and shutdown. Create registers the cache-emptying callback; both are
    // idempotent.
    static void Create();
    static void Destroy();

    // Empties the output, then appends the class of every non-null type of every
    // RequireComponent attribute found on the class and on each of its bases in turn.
    void GetRequiredComponents(ScriptingClassPtr klass, dynamic_array<ScriptingClassPtr>& output);
    // The class highest in the chain (the class, then its bases) whose attribute scan finds
    // DisallowMultipleComponent, or null.
    ScriptingClassPtr GetParentTypeDisallowingMultipleInclusion(ScriptingClassPtr klass);
    // "m_Order" of the class's DefaultExecutionOrder attribute, 0 without one.
    int32_t GetDefaultExecutionOrderFor(ScriptingClassPtr klass);

    // Forgets every cached answer.
    void ClearCaches();

    // Attribute scans run so far (for tests: a cached answer runs none).
    uint32_t GetScanCount() const { return m_ScanCount; }

    // Made and freed by Create and Destroy.
    ManagedAttributeManager();
    ~ManagedAttributeManager();
    ManagedAttributeManager(const ManagedAttributeManager&) = delete;
    ManagedAttributeManager& operator=(const ManagedAttributeManager&) = delete;

private:
    struct Caches;
    Caches* m_Caches;
    uint32_t m_ScanCount = 0;
};

// The manager; null before Create and after Destroy.
ManagedAttributeManager* GetManagedAttributeManager();
