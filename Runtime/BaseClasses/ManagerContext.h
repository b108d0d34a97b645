#pragma once
// The manager context: one global table through which every subsystem reaches "the" manager of
// a kind in constant time. Slots 0..19 hold the project-wide managers loaded from the player's
// "globalgamemanagers" file, slots 20..23 the per-scene managers of the active scene.
//
//   TagManager* tags = static_cast<TagManager*>(GetManagerFromContext(ManagerContext::kTagManager));
//
// The context is written on the main thread only (initialisation, scene changes, a manager's
// destruction) and read from any thread.
#include <cstdint>

class Object;
struct TypeRecord;

struct ManagerContext
{
    enum Slot : int
    {
        kPlayerSettings = 0,
        kInputManager = 1,
        kTagManager = 2,
        kAudioManager = 3,
        kScriptMapper = 4,
        kManagedCodeManager = 5,
        kGraphicsSettings = 6,
        kTimeManager = 7,
        kDelayedCallManager = 8,
        kPhysicsManager = 9,
        kBuildSettings = 10,
        kQualitySettings = 11,
        kResourceManager = 12,
        kNavMeshProjectSettings = 13,
        kPhysics2DSettings = 14,
        kClusterInputManager = 15,
        kRuntimeInitializeOnLoadManager = 16,
        kTevraConnectSettings = 17,
        kStreamingManager = 18,
        kVFXManager = 19,
        kOcclusionCullingSettings = 20,
        kRenderSettings = 21,
        kLightmapSettings = 22,
        kNavMeshSettings = 23,

        kGlobalManagerCount = 20,
        kManagerCount = 24,
    };

    // Clears the 24 type entries and fills them by class name; a class that the build does not
    // register leaves its entry null, and that slot stays empty.
    void InitializeTypes();
    // Empties every slot (engine shutdown).
    void ClearManagers();
    // The class name each slot's manager has.
    static const char* GetSlotClassName(int slot);

    Object* m_Managers[kManagerCount];
    const TypeRecord* m_ManagerTypes[kManagerCount];
};

ManagerContext& GetManagerContext();

// The manager in a slot, null when the slot is empty or out of range.
Object* GetManagerFromContext(int slot);
Object* GetManagerFromContextAlt(int slot);
bool IsManagerInContext(int slot);
// Stores a manager (or null) in a slot. A manager that is not of the slot's class is refused
// with an error and the slot is left unchanged; so is a slot out of range.
bool SetManagerInContext(int slot, Object* manager);
