/*
 * Keeps a side's running totals in step with the units that join and leave it. AddUnit subscribes
 * to the unit's removal event; when that fires, OnUnitRemoved takes the unit out through
 * RemoveUnit and then records the loss. Each change of strength made on that path is announced
 * through StrengthChanged.
 */
#include "Game/Battle/Commanders/TeamInfo.h"
#include "Game/Battle/Commanders/TaggedLookup.h"
#include "Game/Screens/Menus/MatchInfo.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace
{
osk::Class* UnitListClass()
{
    return osk::GetListClass(CombatUnit::GetClass());
}

osk::Class* LossTableClass()
{
    return osk::GetDictionaryClass(osk::Corlib().int32, osk::Corlib().int32);
}

osk::Class* TeamArrayClass()
{
    return osk::GetArrayClass(TeamInfo::GetClass(), 1);
}

// Compares by reference and gives the first match, or -1 when the item is absent or the list is
// null.
int32_t IndexOf(osk::ListObject* list, osk::Object* item)
{
    for (int32_t i = 0; list != nullptr && i < list->size; ++i)
    {
        if (*static_cast<osk::Object**>(osk::ListElementAddress(list, i)) == item)
            return i;
    }
    return -1;
}
} // namespace

void TeamInfo::Ctor()
{
    TevraEngine::ScriptBehaviour::Ctor(this);
    losses = osk::NewDictionary(LossTableClass());
    strength = 0;
    nextSerial = 0;
}

void TeamInfo::Start()
{
    ResetLosses();
}

int32_t TeamInfo::GetStrength()
{
    return strength;
}

// Overwrites the total without raising StrengthChanged, unlike joining and leaving.
void TeamInfo::SetStrength(int32_t value)
{
    strength = value;
}

osk::ListObject* TeamInfo::GetOpponentUnits()
{
    // Null can mean either that there is no opponent or that the opponent's list is unset.
    return opponent != nullptr ? opponent->units.Get() : nullptr;
}

TeamInfo* TeamInfo::FindAny()
{
    return TevraEngine::Object::FindObjectOfType<TeamInfo>();
}

osk::Array* TeamInfo::FindAll()
{
    return FindAllOfClass(GetClass());
}

TeamInfo* TeamInfo::FindByTag(osk::String* tag)
{
    return static_cast<TeamInfo*>(FindFirstWithTag(GetClass(), tag));
}

// Puts a new table in place instead of emptying the old one, so a holder of the old table keeps
// its counts.
void TeamInfo::ResetLosses()
{
    losses = osk::NewDictionary(LossTableClass());
}

void TeamInfo::AddUnit(CombatUnit* unit)
{
    unit->Removed.Subscribe<&TeamInfo::OnUnitRemoved>(this);
    // A scene may leave the list unset: the side then starts one.
    if (units == nullptr)
        units = osk::NewList(UnitListClass());
    osk::ListAdd(units, &unit);
    strength += osk::CallVirtual<&CombatUnit::GetStrengthValue>(unit);
    // Serials start at 0 and are not reused: after units 0, 1 and 2 have joined and 1 has left,
    // the next unit gets 3.
    osk::CallVirtual<&CombatUnit::SetSerial>(unit, nextSerial);
    ++nextSerial;
    // Raised last, so that listeners find the unit listed, numbered and counted.
    StrengthChanged.Raise(this, strength);
}

// Called directly, this takes a unit out without counting a loss. The total returns to its earlier
// figure if the unit's strength value is the same as when it joined: 10 becomes 14 with a unit
// worth 4, then 10 again.
void TeamInfo::RemoveUnit(CombatUnit* unit)
{
    unit->Removed.Unsubscribe<&TeamInfo::OnUnitRemoved>(this);
    const int32_t index = IndexOf(units, unit);
    if (index >= 0)
        osk::ListRemoveAt(units, index);
    strength -= osk::CallVirtual<&CombatUnit::GetStrengthValue>(unit);
    StrengthChanged.Raise(this, strength);
}

void TeamInfo::OnUnitRemoved(CombatUnit* unit)
{
    // StrengthChanged fires inside this call, so its listeners still see the loss count without
    // this unit.
    RemoveUnit(unit);
    const int32_t kind = unit->kind;
    void* count = osk::DictionaryFind(losses, &kind);
    // A kind without an entry starts at 1; a stored 1 becomes 2.
    const int32_t lost = count != nullptr ? *static_cast<int32_t*>(count) + 1 : 1;
    osk::DictionarySet(losses, &kind, &lost, false);
}

int32_t TeamInfo::GetLossCount(int32_t kind)
{
    return MatchInfo::LossesOf(losses, kind);
}

OSK_DEFINE_CLASS(TeamInfo, kGameImageName, kGameNamespace)
{
    OSK_FIELD(StrengthChanged);
    OSK_FIELD(material);
    OSK_FIELD(colour);
    OSK_FIELD(opponent);
    OSK_FIELD(units, osk::TypeIs(&UnitListClass));
    OSK_FIELD(losses, osk::kPrivate, osk::kNotSerialized, osk::TypeIs(&LossTableClass));
    OSK_FIELD(strength, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(nextSerial, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Start);
    OSK_METHOD(GetStrength);
    OSK_METHOD(SetStrength, "value");
    OSK_METHOD(GetOpponentUnits);
    OSK_METHOD(FindAny);
    OSK_METHOD(FindAll, osk::TypeIs(&TeamArrayClass));
    OSK_METHOD(FindByTag, "tag");
    OSK_METHOD(ResetLosses);
    OSK_METHOD(AddUnit, "unit");
    OSK_METHOD(RemoveUnit, "unit");
    OSK_METHOD(OnUnitRemoved, "unit");
    OSK_METHOD(GetLossCount, "kind");
}
} // namespace Game
