#pragma once
// Game.TeamInfo: the state of one side of a battle: its opponent, the units it has in play, the
// sum of their strength, its losses by unit kind and the serial numbers it gives its units. The
// side's game object carries the side's tag; units join through AddUnit and leave when they
// report their removal from play.
#include <cstdint>
#include "Game/Units/Mechs/CombatUnit.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Collections.h"
#include "ScriptApi/CoreModule/Color.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"

namespace Game
{
struct TeamInfo : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    osk::Event<TeamInfo*, int32_t> StrengthChanged; // (side, new strength)
    osk::Ref<TevraEngine::Material> material; // the side's look, taken by areas it comes to own
    TevraEngine::Color colour;
    osk::Ref<TeamInfo> opponent;
    osk::Ref<osk::ListObject> units;  // List<CombatUnit>, set up with the scene
    osk::Ref<osk::DictionaryObject> losses; // Dictionary<int, int>: unit kind to units lost
    int32_t strength;
    int32_t nextSerial;

    void Ctor();
    void Start();

    int32_t GetStrength();
    void SetStrength(int32_t value);
    osk::ListObject* GetOpponentUnits();
    static TeamInfo* FindAny();
    static osk::Array* FindAll();
    static TeamInfo* FindByTag(osk::String* tag);
    void ResetLosses();
    void AddUnit(CombatUnit* unit);
    void RemoveUnit(CombatUnit* unit);
    void OnUnitRemoved(CombatUnit* unit);
    int32_t GetLossCount(int32_t kind);
};
} // namespace Game
