/*
 * Supplies the default behaviour of the manager base classes and loads the project-wide managers
 * into the slots of the manager context. LoadEarlyGlobalManagers fills a short list of slots and
 * stops at the first failure; LoadGlobalManagersAndPreloadData goes through the slots of a mask,
 * remembers the first error and then reads the preload data. Both check an object's class and its
 * WasLoadRefused before it enters a slot. A manager takes itself out of the context again when it
 * is cleaned up for destruction.
 */
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/PreloadManager/PreloadData.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/Word.h"

// --- GameManager ---

GameManager::GameManager(MemLabelId label, ObjectCreationMode mode) : Object(label, mode) {}

GameManager::~GameManager() = default;

void GameManager::CleanupBeforeDestroy()
{
    Super::CleanupBeforeDestroy();
    ManagerContext& context = GetManagerContext();
    // The manager does not record its slot, so each one is compared; a pointer left behind would
    // lead to a destroyed object.
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
    {
        if (context.m_Managers[slot] == this)
            context.m_Managers[slot] = nullptr;
    }
}

bool GameManager::HasManagerData() const
{
    return true;
}

void GameManager::OnManagerLoaded() {}

void GameManager::OnManagerUnloading() {}

bool GameManager::WasLoadRefused() const
{
    return false;
}

bool GameManager::ReferencesResolve() const
{
    return true;
}

template <class TransferFunction>
void GameManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_CLASS(GameManager, kClassIDGameManager, kTypeIsAbstract)
IMPLEMENT_OBJECT_SERIALIZE(GameManager)

// --- GlobalGameManager ---

GlobalGameManager::GlobalGameManager(MemLabelId label, ObjectCreationMode mode) : GameManager(label, mode) {}

GlobalGameManager::~GlobalGameManager() = default;

const char* GlobalGameManager::GetName() const
{
    // Taken from the runtime type, so a subclass reports its own class name without overriding
    // this.
    return GetType()->className;
}

template <class TransferFunction>
void GlobalGameManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_CLASS(GlobalGameManager, kClassIDGlobalGameManager, kTypeIsAbstract)
IMPLEMENT_OBJECT_SERIALIZE(GlobalGameManager)

// --- LevelGameManager ---

LevelGameManager::LevelGameManager(MemLabelId label, ObjectCreationMode mode) : GameManager(label, mode) {}

LevelGameManager::~LevelGameManager() = default;

const char* LevelGameManager::GetName() const
{
    return GetType()->className;
}

template <class TransferFunction>
void LevelGameManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_CLASS(LevelGameManager, kClassIDLevelGameManager, kTypeIsAbstract)
IMPLEMENT_OBJECT_SERIALIZE(LevelGameManager)

// --- Loading the project-wide managers ---

namespace
{

// Slots the engine needs before graphics start, in loading order.
const int kEarlyManagerSlots[] = {
    ManagerContext::kPlayerSettings,  ManagerContext::kInputManager,
    ManagerContext::kBuildSettings,   ManagerContext::kGraphicsSettings,
    ManagerContext::kQualitySettings, ManagerContext::kRuntimeInitializeOnLoadManager,
};

// The object with that local identifier of that file, loaded when needed; null when it
// cannot be had.
Object* LoadFileObject(const char* path, int64_t localID)
{
    PersistentManager* manager = GetPersistentManagerPtr();
    FAIL_IF_V(manager == nullptr, nullptr, "Cannot load object %lld of \"%s\": no persistent manager",
              static_cast<long long>(localID), path != nullptr ? path : "");
    // Without a path the result is null, which callers treat like an object the file does not
    // have.
    if (path == nullptr || path[0] == 0)
        return nullptr;
    // The path and local identifier become an instance ID first; turning the PPtr into a pointer
    // is what loads the object.
    const int32_t instanceID = manager->PathAndLocalIDToInstanceID(core::string(path), localID);
    return PPtr<Object>::FromInstanceID(instanceID);
}

bool IsRefusedManager(Object& object)
{
    // The class test comes first because the cast is valid for GameManager objects only.
    return object.GetType()->IsDerivedFrom(TypeOf<GameManager>()) && static_cast<GameManager&>(object).WasLoadRefused();
}

core::string FailedToLoadText(int slot)
{
    return FormatString(
        "Failed to load %s (internal index #%i).\r\nMost likely data file is corrupted, or built with mismatching\r\n"
        "editor and platform support versions.",
        ManagerContext::GetSlotClassName(slot), slot);
}

bool IsOfSlotClass(const Object& object, const TypeRecord* slotType)
{
    // An unregistered slot class matches nothing: the early load then fails, while the later load
    // skips such a slot beforehand.
    return slotType != nullptr && object.GetType()->IsDerivedFrom(slotType);
}
} // namespace

core::string LoadEarlyGlobalManagers(const char* managersPath)
{
    ManagerContext& context = GetManagerContext();
    for (int slot : kEarlyManagerSlots)
    {
        // Local identifiers start at 1, so the object of slot 10 has local identifier 11.
        Object* object = LoadFileObject(managersPath, slot + 1);
        if (object == nullptr || !IsOfSlotClass(*object, context.m_ManagerTypes[slot]) || IsRefusedManager(*object))
        {
            // Getters cast the slot's object to the slot's class: a mistyped one is not kept.
            context.m_Managers[slot] = nullptr;
            // Slots filled before this one keep their managers; the later ones in the list are not
            // tried.
            return FailedToLoadText(slot);
        }
        context.m_Managers[slot] = object;
    }
    return core::string();
}

core::string LoadGlobalManagersAndPreloadData(const char* managersPath, const char* preloadDataPath, uint32_t slotMask)
{
    ManagerContext& context = GetManagerContext();
    core::string firstError;
    for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
    {
        const TypeRecord* slotType = context.m_ManagerTypes[slot];
        // A skipped slot keeps what it holds, such as a manager from the early load. With slotMask
        // 3, just slots 0 and 1 are considered.
        if ((slotMask & (1u << slot)) == 0 || slotType == nullptr)
            continue;
        Object* object = LoadFileObject(managersPath, slot + 1);
        if (object != nullptr && !IsOfSlotClass(*object, slotType))
        {
            TEVRA_LOG_ERROR("The object of manager slot %d in \"%s\" is a %s, not a %s; the slot stays empty", slot,
                            managersPath, object->GetClassName(), slotType->className);
            if (firstError.empty())
                firstError = FailedToLoadText(slot);
            object = nullptr;
        }
        else if (object != nullptr && IsRefusedManager(*object))
        {
            if (firstError.empty())
                firstError = FailedToLoadText(slot);
            object = nullptr;
        }
        // Also written when nothing was loaded, so an old pointer does not stay in the slot. An
        // absent object sets no error here.
        context.m_Managers[slot] = object;
    }

    PreloadData* preloadData = DynamicObjectCast<PreloadData>(LoadFileObject(preloadDataPath, 1));
    // This error and the one for the whole file take precedence over firstError, which is returned
    // only when both steps succeed.
    if (preloadData == nullptr)
        return core::string("PreloadData is missing. It should always be there.");

    // A copy, so that the loading below does not work on the list inside the PreloadData object.
    dynamic_array<int32_t> assets(preloadData->m_Assets, MemLabelId{kMemTempAllocId});
    PersistentManager& manager = GetPersistentManager();
    if (!assets.empty())
    {
        LoadProgress progress;
        progress.totalItems = static_cast<float>(assets.size());
        manager.LoadObjects(assets.data(), assets.size(), progress, true, PersistentManager::kLockFlagNone);
    }
    // The rest of the file, and everything read above, is read and woken here.
    if (manager.LoadWholeFile(core::string(preloadDataPath)) != 0)
        return core::string("PlayerInitEngineGraphics: Loading game manager assets failed");
    return firstError;
}
