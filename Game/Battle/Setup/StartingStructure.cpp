/*
 * Runs once from the first Update and looks for a home for one structure. The object's tag picks
 * both the side and the factory. PlaceStructure walks the areas, asks SiteReservations for a free
 * site in each one the side owns, and spawns on the first site found. The deposit search only
 * steers which site is chosen; it never prevents placing.
 */
#include "Game/Battle/Setup/StartingStructure.h"
#include "Game/Battle/Bots/SiteReservations.h"
#include "Game/Battle/Commanders/TeamInfo.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Spawning/UnitFactory.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
te::Vector3 PositionOf(te::Component* component)
{
    return te::Transform::get_position(te::Component::get_transform(component));
}
} // namespace

void StartingStructure::Ctor()
{
    te::ScriptBehaviour::Ctor(this);
    // Searching near a deposit is the default; the scene can switch it off through the registered
    // field.
    nearResource = true;
}

void StartingStructure::Update()
{
    // Disabling comes first, so the attempt is not repeated next frame, whatever PlaceStructure
    // finds.
    te::Behaviour::set_enabled(this, false);
    PlaceStructure();
}

void StartingStructure::PlaceStructure()
{
    osk::Array* areas = ControlArea::FindAll();
    osk::String* tag = te::Component::get_tag(this);
    TeamInfo* side = TeamInfo::FindByTag(tag);
    // Without this check a null side would match areas that have no owner.
    if (!te::Object::op_Implicit(side))
        return;
    for (uint64_t i = 0; areas != nullptr && i < areas->length; ++i)
    {
        ControlArea* area = osk::ArrayElements<ControlArea*>(areas)[i];
        if (!te::Object::op_Implicit(area) || area->owner.Get() != side)
            continue;
        BuildSite* site = nullptr;
        // The deposit is measured from the area's own position and may lie outside the area.
        ResourceDeposit* deposit = nearResource ? NearestResourcePoint(PositionOf(area)) : nullptr;
        // When no deposit exists, or none is wanted, the choice falls back to the area's first
        // free site.
        site = deposit != nullptr ? NearestFreeSite(area, PositionOf(deposit)) : FirstFreeSite(area);
        // This area is full, so the next own area gets its turn.
        if (site == nullptr)
            continue;
        UnitFactory* factory = UnitFactory::FindByTag(tag);
        if (te::Object::op_Implicit(factory))
            factory->SpawnUnit(productId, site, 1);
        // Ends the search even when the factory is missing or refuses the site, so at most one
        // structure is ever placed.
        return;
    }
}

BuildSite* StartingStructure::FirstFreeSite(ControlArea* area)
{
    // The null second argument means no reservations are taken into account; NearestFreeSite does
    // the same with its last argument.
    return SiteReservations::FirstFreeSite(area, nullptr);
}

namespace
{
// The element of the array nearest to the point, the first of equals.
template <class T>
T* Nearest(osk::Array* items, te::Vector3 point)
{
    T* nearest = nullptr;
    float nearestDistance = 0.0f;
    for (uint64_t i = 0; items != nullptr && i < items->length; ++i)
    {
        T* item = osk::ArrayElements<T*>(items)[i];
        if (!te::Object::op_Implicit(item))
            continue;
        // Squared distances order items just as real ones do and save the root: an item 3 and 4
        // units away on two axes counts as 25 and beats one at 36.
        const float distance = te::Vector3::op_Subtraction(PositionOf(item), point).get_sqrMagnitude();
        // The null test admits the first live item whatever its distance; the strict comparison
        // then keeps the earlier of two equals.
        if (nearest == nullptr || distance < nearestDistance)
        {
            nearest = item;
            nearestDistance = distance;
        }
    }
    return nearest;
}
} // namespace

BuildSite* StartingStructure::NearestFreeSite(ControlArea* area, te::Vector3 point)
{
    return SiteReservations::NearestFreeSiteOf(area, point, nullptr);
}

ResourceDeposit* StartingStructure::NearestResourcePoint(te::Vector3 point)
{
    return Nearest<ResourceDeposit>(ResourceDeposit::FindAll(), point);
}

OSK_DEFINE_CLASS(StartingStructure, kGameImageName, kGameNamespace)
{
    OSK_FIELD(productId);
    OSK_FIELD(nearResource);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Update);
    OSK_METHOD(PlaceStructure);
    OSK_METHOD(FirstFreeSite, "area");
    OSK_METHOD(NearestFreeSite, "area", "point");
    OSK_METHOD(NearestResourcePoint, "point");
}
} // namespace Game
