/*
 * Keeps one process-wide table that maps a slot number to a manager, with a parallel table of the
 * class each slot accepts. InitializeTypes has to run once the classes are registered and before
 * the first manager is stored, because SetManagerInContext checks a manager against its slot's
 * class entry. Reads are a range check and an array load, without a lock. The table holds plain
 * pointers and neither creates nor destroys managers.
 */
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// Constant-initialised: readable before and after the engine's initialisation.
constinit ManagerContext s_ManagerContext = {};

// Indexed by slot, so the order has to follow ManagerContext::Slot: entry 7 is "TimeManager"
// because kTimeManager is 7. An entry out of place would check that slot's managers against the
// wrong class.
const char* const kSlotClassNames[ManagerContext::kManagerCount] = {
    "PlayerSettings",
    "InputManager",
    "TagManager",
    "AudioManager",
    "ScriptMapper",
    "ManagedCodeManager",
    "GraphicsSettings",
    "TimeManager",
    "DelayedCallManager",
    "PhysicsManager",
    "BuildSettings",
    "QualitySettings",
    "ResourceManager",
    "NavMeshProjectSettings",
    "Physics2DSettings",
    "ClusterInputManager",
    "RuntimeInitializeOnLoadManager",
    "TevraConnectSettings",
    "StreamingManager",
    "VFXManager",
    "OcclusionCullingSettings",
    "RenderSettings",
    "LightmapSettings",
    "NavMeshSettings",
};

bool IsValidSlot(int slot)
{
    return slot >= 0 && slot < ManagerContext::kManagerCount;
}
} // namespace

void ManagerContext::InitializeTypes()
{
    for (int slot = 0; slot < kManagerCount; ++slot)
        m_ManagerTypes[slot] = nullptr;
    // With the entries left null, every slot refuses a non-null manager until this runs again with
    // the type manager created.
    if (!TypeManager::IsCreated())
        return;
    for (int slot = 0; slot < kManagerCount; ++slot)
        m_ManagerTypes[slot] = TypeManager::Get().FindTypeByName(kSlotClassNames[slot], false);
}

void ManagerContext::ClearManagers()
{
    for (int slot = 0; slot < kManagerCount; ++slot)
        m_Managers[slot] = nullptr;
}

const char* ManagerContext::GetSlotClassName(int slot)
{
    return IsValidSlot(slot) ? kSlotClassNames[slot] : "";
}

ManagerContext& GetManagerContext()
{
    return s_ManagerContext;
}

Object* GetManagerFromContext(int slot)
{
    return IsValidSlot(slot) ? s_ManagerContext.m_Managers[slot] : nullptr;
}

Object* GetManagerFromContextAlt(int slot)
{
    return GetManagerFromContext(slot);
}

bool IsManagerInContext(int slot)
{
    return GetManagerFromContext(slot) != nullptr;
}

bool SetManagerInContext(int slot, Object* manager)
{
    FAIL_IF_V(!IsValidSlot(slot), false, "Manager context slot %d is out of range (0..%d)", slot,
              ManagerContext::kManagerCount - 1);
    if (manager != nullptr)
    {
        // A manager of another class would be read through the wrong class by every getter.
        const TypeRecord* slotType = s_ManagerContext.m_ManagerTypes[slot];
        FAIL_IF_V(slotType == nullptr, false, "Manager context slot %d (%s) has no registered class; %s is not stored",
                  slot, kSlotClassNames[slot], manager->GetClassName());
        FAIL_IF_V(!manager->GetType()->IsDerivedFrom(slotType), false,
                  "Manager context slot %d holds %s managers; %s is not stored", slot, slotType->className,
                  manager->GetClassName());
    }
    // Null arrives here without a class check, so a slot can be emptied even when its class is not
    // registered.
    s_ManagerContext.m_Managers[slot] = manager;
    return true;
}
