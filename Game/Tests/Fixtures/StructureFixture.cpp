/*
 * Makes structures, registries, resources and build sites for tests, and turns structure events
 * into lines of the shared test log. StructureWatcher is only created here; subscribing it is left
 * to the tests. The makers tag an object before adding its component, so the side is already
 * marked when the component arrives.
 */
#include "Game/Tests/Fixtures/StructureFixture.h"
#include <string>
#include "Game/Tests/Fixtures/GameTestScripts.h"
#include "Game/Units/Mechs/UnitHealth.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Object.h"

namespace gametests
{
void StructureWatcher::OnItemChanged(Game::UpgradeStructure*, Game::UpgradeItem* item)
{
    Log().push_back("item " + std::to_string(item->reportedProgress).substr(0, 3));
}

void StructureWatcher::OnSpawned(Game::UnitFactory*, Game::TunedBehaviour* structure)
{
    Log().push_back("spawned " + osk::ToUtf8(TevraEngine::Object::get_name(structure)));
}

// The state is logged as its underlying number, and the progress is not shortened as it is in
// OnItemChanged.
void StructureWatcher::OnRecordChanged(Game::ResearchRecord* record)
{
    Log().push_back("record " + std::to_string(static_cast<int>(record->state)) + " " +
                    std::to_string(record->progress));
}

// Allocation is enough, as the watcher has no fields of its own to set up.
StructureWatcher* StructureWatcher::New()
{
    return static_cast<StructureWatcher*>(osk::AllocateObject(GetClass()));
}

OSK_DEFINE_CLASS(StructureWatcher, kImageName, kNamespace)
{
    OSK_METHOD(OnItemChanged, "structure", "item");
    OSK_METHOD(OnSpawned, "factory", "structure");
    OSK_METHOD(OnRecordChanged, "record");
}
} // namespace gametests

namespace te = TevraEngine;

Game::TunedBehaviour* StructureTest::MakeStructureOf(const char* className, const char* name, const char* tag,
                                                     bool active)
{
    ::GameObject& object = *MakeGameObject(name);
    SetTag(object, tag);
    // Made inactive before the component is added, so that kind and health can be filled in first
    // and activation meets a finished structure.
    te::GameObject::SetActive(Wrap<te::GameObject>(&object), false);
    auto* structure = AddGame<Game::TunedBehaviour>(object, className);
    structure->kind = 1;
    structure->health = static_cast<Game::UnitHealth*>(osk::AllocateObject(Game::UnitHealth::GetClass()));
    structure->health->maximum = 100.0f;
    // With active false the object stays inactive, and the test can change more fields before
    // switching it on.
    if (active)
        te::GameObject::SetActive(Wrap<te::GameObject>(&object), true);
    return structure;
}

Game::UnitComponentRegistry* StructureTest::MakeRegistry(const char* tag)
{
    ::GameObject& object = *MakeGameObject("Registry");
    SetTag(object, tag);
    return AddGame<Game::UnitComponentRegistry>(object, "UnitComponentRegistry");
}

Game::SideResources* StructureTest::MakeResources(const char* tag)
{
    ::GameObject& object = *MakeGameObject("Economy");
    SetTag(object, tag);
    auto* resources = AddGame<Game::SideResources>(object, "SideResources");
    resources->cap = 100000;
    return resources;
}

Game::BuildSite* StructureTest::MakeSite(const char* name, te::Vector3 position, const char* tag)
{
    ::GameObject& object = *MakeGameObject(name);
    SetTag(object, tag);
    auto* site = AddGame<Game::BuildSite>(object, "BuildSite");
    site->SetPosition(position);
    return site;
}
