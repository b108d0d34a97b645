#pragma once
// Game managers: the project settings and engine-wide services (player settings, input, tags
// and layers, time, ...). Each manager has a fixed slot in the manager context
// (ManagerContext.h). Project-wide managers derive from GlobalGameManager and are loaded from
// the player's "globalgamemanagers" file, where the manager of slot i is the object with local
// identifier i + 1; per-scene managers derive from LevelGameManager and come with each scene.
//
//   class TimeManager : public GlobalGameManager
//   {
//       DECLARE_OBJECT_CLASS(TimeManager, GlobalGameManager)
//       TimeManager(MemLabelId label, ObjectCreationMode mode);
//       ...
//   };
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Core/CoreString.h"

class GameManager : public Object
{
    DECLARE_OBJECT_CLASS(GameManager, Object)

    GameManager(MemLabelId label, ObjectCreationMode mode);
    ~GameManager() override;

    // Clears every context slot that holds this manager.
    void CleanupBeforeDestroy() override;

    // Whether the manager holds data that its consumers should account for; true unless a
    // manager knows it holds none.
    virtual bool HasManagerData() const;
    // Notifications for subclasses; nothing by default.
    virtual void OnManagerLoaded();
    virtual void OnManagerUnloading();
    // True when the manager's stored data was read but refused (for instance data written by an
    // engine this player cannot read): loading the managers then fails as for a missing one.
    virtual bool WasLoadRefused() const;
    // Whether every object the manager names can be reached (in memory, or loaded from its file);
    // true unless a manager knows it names something that is not there.
    virtual bool ReferencesResolve() const;
};

class GlobalGameManager : public GameManager
{
    DECLARE_OBJECT_CLASS(GlobalGameManager, GameManager)

    GlobalGameManager(MemLabelId label, ObjectCreationMode mode);
    ~GlobalGameManager() override;

    // The class name of the manager's runtime type ("TagManager").
    const char* GetName() const override;
};

class LevelGameManager : public GameManager
{
    DECLARE_OBJECT_CLASS(LevelGameManager, GameManager)

    LevelGameManager(MemLabelId label, ObjectCreationMode mode);
    ~LevelGameManager() override;

    const char* GetName() const override;
};

// --- Loading the project-wide managers ---

// Loads the managers that the engine needs before graphics start (slots 0, 1, 10, 6, 11, 16)
// from the managers file. Returns an empty text on success; otherwise the failed-to-load text
// naming the first slot whose manager is missing or not of the slot's class (that slot is left
// empty).
core::string LoadEarlyGlobalManagers(const char* managersPath);

// Loads the managers of slots 0..19 whose bit is set in slotMask and whose class is
// registered, then the preload data (local identifier 1 of preloadDataPath) and every asset
// it lists. Returns an empty text on success, else the error text. A manager that is not of its
// slot's class is left out of the slot, with an error.
core::string LoadGlobalManagersAndPreloadData(const char* managersPath, const char* preloadDataPath, uint32_t slotMask);
inline constexpr uint32_t kAllGlobalManagerSlots = (1u << 20) - 1;
