#include "Game/Tests/PlayerScripts/FactoryDelivery.h"
#include <cmath>
#include <cstdio>
#include <string>
#include "Game/Battle/Commanders/TeamInfo.h"
#include "Game/Units/Battlefield/ControlArea.h"
#include "Game/Units/Spawning/MechFactory.h"
#include "Game/Units/Spawning/SpawnZone.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"
#include "ScriptApi/Tests/PlayerScripts/PlayerTestScripts.h"

namespace PlayerTests
{
namespace te = TevraEngine;

// PlayerTests.FactoryDeliveryProbe.
struct FactoryDeliveryProbe : te::ScriptBehaviour
{
    OSK_CLASS(te::ScriptBehaviour);
    int32_t updates;
    int32_t delivered;
    osk::Ref<Game::MechFactory> factory;

    void Update();
    void Order();
    void OnDelivered(Game::CombatUnit* unit);
};

namespace
{
void Say(const std::string& line)
{
    std::printf("GameProbe %s\n", line.c_str());
    std::fflush(stdout);
}

std::string Yes(bool value)
{
    return value ? "yes" : "no";
}

std::string NameOf(te::Object* object)
{
    return te::Object::op_Inequality(object, nullptr) ? osk::ToUtf8(te::Object::get_name(object)) : "(none)";
}

template <class T>
T* PrefabAt(const char* path)
{
    auto* prefab = static_cast<te::GameObject*>(
        te::Resources::Load(osk::NewString(path), te::TypeObjectFromHandle(te::GameObject::GetClass())));
    return te::Object::op_Inequality(prefab, nullptr) ? te::GameObject::GetComponent<T>(prefab) : nullptr;
}

osk::Array* Catalogue(const char* first, const char* second)
{
    osk::Array* parts = osk::NewArray(Game::MechPart::GetClass(), 2);
    osk::ArrayElements<Game::MechPart*>(parts)[0] = PrefabAt<Game::MechPart>(first);
    osk::ArrayElements<Game::MechPart*>(parts)[1] = PrefabAt<Game::MechPart>(second);
    return parts;
}

// The designs ordered, in turn: catalogue indices of the chassis and the weapon.
constexpr int32_t kDesigns[][2] = {{0, 0}, {1, 1}, {0, 1}};
} // namespace

void StartFactoryDelivery(te::GameObject* probeObject)
{
    te::GameObject::AddComponent<FactoryDeliveryProbe>(probeObject);
}

// The map places the factory, its side and its production line on the home area's spawn zone;
// the prefabs of the resources (catalogues, body, arrival effect) are not reachable from the
// map's scene, so they are given here, as the match set-up would.
void FactoryDeliveryProbe::Order()
{
    factory = Game::MechFactory::FindByTag(osk::NewString("Blue"));
    if (factory == nullptr || factory->spawner == nullptr || factory->team == nullptr)
    {
        Say("factory: no blue factory with a production line and a side");
        return;
    }
    // The projectile prefabs are loaded before the weapons that refer to them: a behaviour loaded
    // from the resources reads a reference to another prefab's behaviour not loaded yet as null.
    for (const char* path : {"units/tracer", "units/shell"})
        te::Resources::Load(osk::NewString(path), te::TypeObjectFromHandle(te::GameObject::GetClass()));
    factory->partsA = Catalogue("units/sprinter", "units/crawler");
    factory->partsB = Catalogue("units/autocannon", "units/howitzer");
    factory->spawner->mechPrefab = PrefabAt<Game::Mech>("units/mech");
    factory->spawner->arrivalEffect = PrefabAt<Game::ArrivalEffect>("units/arrival");
    // After the factory's own handler, so the mech is seen as the factory left it.
    factory->spawner->UnitSpawned.Subscribe<&FactoryDeliveryProbe::OnDelivered>(this);
    std::string strengths;
    for (const auto& design : kDesigns)
    {
        factory->Order(design[0], design[1], true);
        strengths += (strengths.empty() ? "" : ", ") + std::to_string(factory->GetQueuedStrength());
    }
    Say("factory ordered " + std::to_string(factory->GetOrderCount()) + " mechs on " +
        NameOf(factory->spawner->spawnPoint) + ": queued strength " + strengths);
}

void FactoryDeliveryProbe::OnDelivered(Game::CombatUnit* unit)
{
    auto* mech = static_cast<Game::Mech*>(unit);
    Game::TeamInfo* side = factory->team;
    bool joined = false;
    for (int32_t i = 0; side->units != nullptr && i < side->units->size; ++i)
        joined = joined || *static_cast<Game::CombatUnit**>(osk::ListElementAddress(side->units, i)) == unit;
    // Within the zone's square patch, on the ground.
    auto* zone = static_cast<Game::SpawnZone*>(factory->spawner->spawnPoint.Get());
    const te::Vector3 at = mech->GetPosition();
    const te::Vector3 centre = zone->GetPosition();
    const bool inZone = std::fabs(at.x - centre.x) <= zone->radius && std::fabs(at.z - centre.z) <= zone->radius &&
                        std::fabs(at.y - centre.y) < 1.0f;
    ++delivered;
    Say("factory delivered mech " + std::to_string(delivered) + ": " +
        NameOf(te::Object::op_Implicit(mech->chassis) ? mech->chassis.Get() : nullptr) + " with " +
        NameOf(te::Object::op_Implicit(mech->weapon) ? mech->weapon.Get() : nullptr) + ", joined " +
        NameOf(side) + " " + Yes(joined) + " as serial " + std::to_string(mech->serial) + ", in the zone " +
        Yes(inZone) + ", queued strength " + std::to_string(factory->GetQueuedStrength()) + ", orders left " +
        std::to_string(factory->GetOrderCount()));
}

void FactoryDeliveryProbe::Update()
{
    // Every behaviour of the map has started by the second frame of this one.
    if (++updates == 2)
        Order();
}

OSK_DEFINE_CLASS(FactoryDeliveryProbe, kPlayerTestScriptsImage, kPlayerTestScriptsNamespace)
{
    OSK_FIELD(updates, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(delivered, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(factory, osk::kPrivate, osk::kNotSerialized);
    OSK_MESSAGE(Update);
    OSK_METHOD(Order);
    OSK_METHOD(OnDelivered, "unit");
}
} // namespace PlayerTests
