/*
 * Runs a structure order from product id to placed structure, or refuses it with a warning.
 * SpawnUnit checks the site and then the product before it creates anything, so those refusals
 * leave the site and the scene as they were. Ids are resolved by a linear search in
 * IndexOfProduct, which GetPrefab builds on. Once the copy exists the order is fixed: the site
 * takes it as occupant, the structure is placed, and Spawned is raised last.
 */
#include "Game/Units/Spawning/UnitFactory.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Common/SceneLookups.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
void Refuse(UnitFactory* factory, const std::string& why)
{
    te::Debug::LogWarning(
        osk::NewString("UnitFactory " + osk::ToUtf8(te::Object::get_name(factory)) + " refused to spawn: " + why));
}
} // namespace

void UnitFactory::Ctor() {}

UnitFactory* UnitFactory::FindByTag(osk::String* tag)
{
    return Game::FindByTag<UnitFactory>(tag);
}

TunedBehaviour* UnitFactory::GetPrefab(int32_t productId)
{
    const int32_t index = IndexOfProduct(productId);
    // An index of 0 or more also proves that prefabs is not null, so the array can be read without
    // another check.
    return index < 0 ? nullptr : osk::ArrayElements<TunedBehaviour*>(prefabs)[index];
}

int32_t UnitFactory::IndexOfProduct(int32_t productId)
{
    for (uint64_t i = 0; prefabs != nullptr && i < prefabs->length; ++i)
    {
        auto* prefab = static_cast<TunedBehaviour*>(osk::ArrayElements<osk::Object*>(prefabs)[i]);
        // Empty entries are skipped, and the first match wins when an id appears twice. With ids
        // 0, 10 and 4 in the array, id 10 answers 1 and id 7 answers -1.
        if (prefab != nullptr && prefab->productId == productId)
            return static_cast<int32_t>(i);
    }
    return -1;
}

int32_t UnitFactory::GetPrefabCount()
{
    return prefabs != nullptr ? static_cast<int32_t>(prefabs->length) : 0;
}

TunedBehaviour* UnitFactory::FindPrefabByName(osk::String* name)
{
    for (uint64_t i = 0; prefabs != nullptr && i < prefabs->length; ++i)
    {
        auto* prefab = static_cast<TunedBehaviour*>(osk::ArrayElements<osk::Object*>(prefabs)[i]);
        // The liveness test comes first because the name is read from the object itself.
        if (te::Object::op_Implicit(prefab) && osk::StringEquals(te::Object::get_name(prefab), name))
            return prefab;
    }
    return nullptr;
}

bool UnitFactory::SpawnUnit(int32_t productId, BuildSite* site, int32_t instant)
{
    if (!te::Object::op_Implicit(site))
    {
        Refuse(this, "no build site");
        return false;
    }
    if (!site->IsFree())
    {
        Refuse(this, "build site " + osk::ToUtf8(te::Object::get_name(site)) + " is occupied");
        return false;
    }
    // Sides are compared by tag, and the same tag is handed to the copy below.
    if (!osk::StringEquals(te::Component::get_tag(site), te::Component::get_tag(this)))
    {
        Refuse(this, "build site " + osk::ToUtf8(te::Object::get_name(site)) + " belongs to another side");
        return false;
    }
    TunedBehaviour* prefab = GetPrefab(productId);
    if (!te::Object::op_Implicit(prefab))
    {
        Refuse(this, "no product " + std::to_string(productId));
        return false;
    }
    TunedBehaviour* structure =
        TunedBehaviour::SpawnForSide(prefab, site->GetPosition(), site->GetRotation(), te::Component::get_tag(this));
    // The site needs no undoing here, as it has not been given an occupant yet.
    if (structure == nullptr)
    {
        Refuse(this, "product " + std::to_string(productId) + " is not a structure");
        return false;
    }
    // Occupying and placing both come before the event, so a Spawned listener meets a structure
    // that already has its site.
    osk::CallVirtual<&BuildSite::SetOccupant>(site, static_cast<CombatUnit*>(structure));
    osk::CallVirtual<&TunedBehaviour::Place>(structure, instant != 0);
    Spawned.Raise(this, structure);
    return true;
}

osk::Class* UnitFactory::PrefabArrayClass()
{
    return osk::GetArrayClass(TunedBehaviour::GetClass(), 1);
}

OSK_DEFINE_CLASS(UnitFactory, kGameImageName, kGameNamespace)
{
    OSK_FIELD(Spawned);
    OSK_FIELD(prefabs, osk::TypeIs(&UnitFactory::PrefabArrayClass));
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(FindByTag, "tag");
    OSK_METHOD(GetPrefab, "productId");
    OSK_METHOD(FindPrefabByName, "name");
    OSK_METHOD(IndexOfProduct, "productId");
    OSK_METHOD(GetPrefabCount);
    OSK_METHOD(SpawnUnit, "productId", "site", "instant");
}
} // namespace Game
