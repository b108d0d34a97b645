/*
 * Turns the serialized description of a side into a starting position. Apply hands over the areas
 * first, then spawns structures through the UnitFactory and builds mechs through the MechFactory,
 * both looked up as components on the side's own object. Faulty parts are skipped one by one: a
 * missing factory drops only its own list, and a bad entry drops only itself, so the rest of the
 * scenario still loads.
 */
#include "Game/Battle/Setup/SideSetup.h"
#include <string>
#include "Game/Battle/Commanders/CommanderPlanning.h"
#include "Game/Units/Battlefield/ControlArea.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Mechs/Mech.h"
#include "Game/Units/Spawning/MechFactory.h"
#include "Game/Units/Spawning/UnitFactory.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
// A null array counts as empty, so the loops in Apply need no null check of their own.
uint64_t LengthOf(osk::Array* array)
{
    return array != nullptr ? array->length : 0;
}

template <class T>
T* ElementOf(osk::Array* array, uint64_t index)
{
    // Nothing is checked here: the index must be below LengthOf(array), and T must match the
    // array's element class.
    return osk::ArrayElements<T*>(array)[index];
}

std::string SideName(TeamInfo* side)
{
    return CommanderPlanning::ObjectName(side);
}
} // namespace

void UnitEntry::Ctor() {}

void MechEntry::Ctor() {}

void SideSetup::Ctor() {}

osk::Class* SideSetup::AreaArrayClass()
{
    return osk::GetArrayClass(ControlArea::GetClass(), 1);
}

osk::Class* SideSetup::UnitEntryArrayClass()
{
    return osk::GetArrayClass(UnitEntry::GetClass(), 1);
}

osk::Class* SideSetup::MechEntryArrayClass()
{
    return osk::GetArrayClass(MechEntry::GetClass(), 1);
}

ControlArea* SideSetup::FirstArea()
{
    return LengthOf(areas) > 0 ? ElementOf<ControlArea>(areas, 0) : nullptr;
}

void SideSetup::Apply()
{
    // Every later step needs the side, either as the owner or as the object that carries the
    // factories.
    if (!te::Object::op_Implicit(side.Get()))
        return;
    for (uint64_t i = 0; i < LengthOf(areas); ++i)
    {
        ControlArea* area = ElementOf<ControlArea>(areas, i);
        if (te::Object::op_Implicit(area))
            area->SetOwner(side);
    }
    UnitFactory* units = te::Component::GetComponent<UnitFactory>(side.Get());
    // Warns only when entries would be lost; a side that lists no structures may do without a
    // factory.
    if (LengthOf(unitEntries) > 0 && units == nullptr)
        te::Debug::LogWarning(osk::NewString(SideName(side) + " scenario setup: no unit factory on the side; its " +
                                             std::to_string(LengthOf(unitEntries)) + " structure(s) are not placed"));
    // The factory test sits in the loop condition, so without a factory no entry is touched.
    for (uint64_t i = 0; units != nullptr && i < LengthOf(unitEntries); ++i)
    {
        UnitEntry* entry = ElementOf<UnitEntry>(unitEntries, i);
        // The result is not looked at: a refused site does not stop the entries after it.
        if (entry != nullptr)
            units->SpawnUnit(entry->productId, entry->site, entry->flag);
    }
    MechFactory* mechs = te::Component::GetComponent<MechFactory>(side.Get());
    if (LengthOf(mechEntries) > 0 && mechs == nullptr)
        te::Debug::LogWarning(osk::NewString(SideName(side) + " scenario setup: no mech factory on the side; its " +
                                             std::to_string(LengthOf(mechEntries)) + " mech(s) are not built"));
    for (uint64_t i = 0; mechs != nullptr && i < LengthOf(mechEntries); ++i)
    {
        MechEntry* entry = ElementOf<MechEntry>(mechEntries, i);
        if (entry == nullptr)
            continue;
        // The place supplies both position and rotation, so an entry without one cannot be built.
        // The log gives its zero-based index in mechEntries.
        if (!te::Object::op_Implicit(entry->place.Get()))
        {
            te::Debug::LogError(osk::NewString(SideName(side) + " scenario setup: mech entry " + std::to_string(i) +
                                               " has no place; it is not built"));
            continue;
        }
        // Read once, before building, so the spawn point and the first move start from the same
        // position.
        const te::Vector3 at = te::Transform::get_position(entry->place);
        Mech* mech = mechs->BuildNow(entry->partA, entry->partB, at, te::Transform::get_rotation(entry->place));
        // The offset is added along the world axes and is not turned by the place's rotation: a
        // place at (10, 0, 5) with offset (0, 0, 20) sends the mech to (10, 0, 25). A failed build
        // gives null and gets no move.
        if (mech != nullptr && entry->move)
            mech->MoveTo(te::Vector3{at.x + entry->offset.x, at.y + entry->offset.y, at.z + entry->offset.z});
    }
}

OSK_DEFINE_CLASS(UnitEntry, kGameImageName, kGameNamespace)
{
    d.Serializable();
    OSK_FIELD(productId);
    OSK_FIELD(site);
    OSK_FIELD(flag);
    OSK_METHOD_NAMED(".ctor", Ctor);
}

OSK_DEFINE_CLASS(MechEntry, kGameImageName, kGameNamespace)
{
    d.Serializable();
    // partB is registered before partA, as in the struct, while BuildNow takes partA first; keep
    // the two orders apart when editing.
    OSK_FIELD(partB);
    OSK_FIELD(partA);
    OSK_FIELD(place);
    OSK_FIELD(move);
    OSK_FIELD(offset);
    OSK_METHOD_NAMED(".ctor", Ctor);
}

OSK_DEFINE_CLASS(SideSetup, kGameImageName, kGameNamespace)
{
    d.Serializable();
    OSK_FIELD(side);
    OSK_FIELD(areas, osk::TypeIs(&SideSetup::AreaArrayClass));
    OSK_FIELD(unitEntries, osk::TypeIs(&SideSetup::UnitEntryArrayClass));
    OSK_FIELD(mechEntries, osk::TypeIs(&SideSetup::MechEntryArrayClass));
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(FirstArea);
    OSK_METHOD(Apply);
}
} // namespace Game
