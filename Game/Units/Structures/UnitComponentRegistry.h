#pragma once
// Game.UnitComponentRegistry: one side's record of its technology: the research of each unit
// component (keyed by the component object), the names of the unlocked components and of the
// standing structures, and three upgrade levels its mechs apply. The registry's game object
// carries the side's tag; everyone finds it with FindByTag. Components and structures count by
// engine object name, so two objects of one name are one kind. Every event is raised only when
// it has subscribers.
#include <cstdint>
#include "Game/Units/Structures/ResearchRecord.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Collections.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"

namespace Game
{
struct UnitComponentRegistry : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    osk::Event<UnitComponentRegistry*, TevraEngine::Object*> BuildingAdded;     // (registry, structure)
    osk::Event<UnitComponentRegistry*, TevraEngine::Object*> BuildingRemoved;   // (registry, structure)
    osk::Event<UnitComponentRegistry*, ResearchRecord*> ResearchChanged;       // (registry, record)
    osk::Event<UnitComponentRegistry*, TevraEngine::Object*> ComponentUnlocked; // (registry, component)
    osk::Event<UnitComponentRegistry*> LevelsChanged;
    osk::Ref<osk::DictionaryObject> research; // Dictionary<Object, ResearchRecord>
    osk::Ref<osk::ListObject> unlockedNames;  // List<string>, set up with the scene
    osk::Ref<osk::ListObject> buildingNames;  // List<string>, one entry per registered structure
    int32_t upgradeLevel0;
    int32_t upgradeLevel1;
    int32_t upgradeLevel2;

    void Ctor();

    // The first registry of the loaded scenes whose game object's tag equals tag; null when none.
    static UnitComponentRegistry* FindByTag(osk::String* tag);

    // The component's record, made (and listened to) on first use.
    ResearchRecord* GetOrCreateResearch(TevraEngine::Object* component);
    ResearchRecord* FindResearch(TevraEngine::Object* component);
    void OnResearchChanged(ResearchRecord* record);
    // Makes no record for a component never asked for.
    bool IsResearched(TevraEngine::Object* component);
    // True for an empty (or null) array; stops at the first component not researched.
    bool AreAllResearched(osk::Array* components);

    // Lists the name again when it is already unlocked.
    void Unlock(TevraEngine::Object* component);
    bool IsUnlocked(TevraEngine::Object* component);
    void RegisterBuilding(TevraEngine::Object* structure);
    // Removes one entry of the structure's name (none when absent): another of its kind keeps
    // the side's claim to that kind.
    void UnregisterBuilding(TevraEngine::Object* structure);
    // A structure or a prefab of one.
    bool HasBuilding(TevraEngine::Object* structure);

    // The setters raise LevelsChanged; the Store forms raise nothing.
    void SetUpgradeLevel0(int32_t level);
    void SetUpgradeLevel1(int32_t level);
    void SetUpgradeLevel2(int32_t level);
    int32_t GetUpgradeLevel0();
    int32_t GetUpgradeLevel1();
    int32_t GetUpgradeLevel2();
    void StoreUpgradeLevel0(int32_t level);
    void StoreUpgradeLevel1(int32_t level);
    void StoreUpgradeLevel2(int32_t level);

    // Logs one line per research record: name, state and progress.
    void PrintComponents();
};
} // namespace Game
