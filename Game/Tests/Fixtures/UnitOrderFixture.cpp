/*
 * Sets up two opposing teams and assembles their units by hand for tests of orders and unit AI.
 * PathMover replaces real movement: a move or stop changes its fields, state and log, but not the
 * unit's position. SetUp creates the teams that the unit makers later add to, and Keep holds loose
 * script objects until TearDown frees them ahead of the scene.
 */
#include "Game/Tests/Fixtures/UnitOrderFixture.h"
#include "Game/Tests/Fixtures/GameTestScripts.h"
#include "Game/Units/Mechs/UnitHealth.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/GCHandles.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Object.h"

namespace gametests
{
TevraEngine::Vector3 PathMover::GetDestination()
{
    return destination;
}

bool PathMover::HasPath()
{
    return hasPath;
}

// The height of the goal is kept in destination but left out of the log.
void PathMover::MoveTo(TevraEngine::Vector3 goal)
{
    Log().push_back("move " + std::to_string(goal.x) + " " + std::to_string(goal.z));
    destination = goal;
    hasPath = true;
    // The state changes last, when the destination and the path flag already describe the new
    // move.
    SetState(kMoving);
}

// The destination is left alone, so GetDestination still returns the last goal after a stop.
void PathMover::Stop()
{
    Log().push_back("stop");
    hasPath = false;
    SetState(kIdle);
}

OSK_DEFINE_CLASS(PathMover, kImageName, kNamespace)
{
    OSK_FIELD(hasPath);
    OSK_FIELD(destination);
    // The struct declares these as plain C++ methods; the virtual flag registers them for the
    // runtime's dispatch, so calls made on a UnitMover can reach them.
    OSK_METHOD(GetDestination, osk::kVirtual);
    OSK_METHOD(HasPath, osk::kVirtual);
    OSK_METHOD(MoveTo, "goal", osk::kVirtual);
    OSK_METHOD(Stop, osk::kVirtual);
}
} // namespace gametests

namespace te = TevraEngine;

void UnitOrderTest::SetUp()
{
    PooledSceneTest::SetUp();
    ::GameObject& blueObject = *MakeGameObject("Blue");
    SetTag(blueObject, "Player");
    blue = AddGame<Game::TeamInfo>(blueObject, "TeamInfo");
    ::GameObject& redObject = *MakeGameObject("Red");
    SetTag(redObject, "Finish");
    red = AddGame<Game::TeamInfo>(redObject, "TeamInfo");
    // The teams refer to each other, so the links wait until both exist.
    blue->opponent = red;
    red->opponent = blue;
}

void UnitOrderTest::TearDown()
{
    // A strong handle keeps its object from being collected until it is freed, so handles left
    // here would hold their objects past the test.
    for (uint32_t handle : m_Held)
        osk::FreeHandle(handle);
    m_Held.clear();
    PooledSceneTest::TearDown();
}

void UnitOrderTest::Keep(osk::Object* object)
{
    m_Held.push_back(osk::NewStrongHandle(object));
}

Game::Mech* UnitOrderTest::MakeMech(te::Vector3 position, const char* name)
{
    ::GameObject& body = *MakeGameObject(name);
    SetTag(body, "Player");
    auto* mech = AddGame<Game::Mech>(body, "Mech");
    ::GameObject& gun = *MakeGameObject("Gun");
    auto* weapon = AddTestScript<gametests::LoggingWeapon>(gun, "LoggingWeapon");
    auto* turret = AddTestScript<gametests::LoggingTurret>(gun, "LoggingTurret");
    auto* mover = AddTestScript<gametests::PathMover>(body, "PathMover");
    mech->kind = 2;
    mech->health = static_cast<Game::UnitHealth*>(osk::AllocateObject(Game::UnitHealth::GetClass()));
    mech->health->maximum = 100.0f;
    mech->mover = mover;
    // The fixture's weaponRange is read at this moment; a test that wants another range sets it
    // before making the mech.
    weapon->range = weaponRange;
    weapon->turret = turret;
    mech->weapon = weapon;
    weapon->SetParent(mech->GetTransform());
    mech->SetPosition(position);
    // The mover starts with the mech's own position as its destination, not the world origin.
    mover->destination = position;
    blue->AddUnit(mech);
    return mech;
}

// Unlike MakeMech, this attaches no weapon and adds the mech to no team. The object is inactive
// before the mech component is added.
Game::Mech* UnitOrderTest::MakeMechPrefab()
{
    ::GameObject& body = *MakeGameObject("Walker");
    SetTag(body, "Player");
    te::GameObject::SetActive(Wrap<te::GameObject>(&body), false);
    auto* mech = AddGame<Game::Mech>(body, "Mech");
    mech->kind = 2;
    mech->health = static_cast<Game::UnitHealth*>(osk::AllocateObject(Game::UnitHealth::GetClass()));
    mech->health->maximum = 100.0f;
    mech->mover = AddTestScript<gametests::PathMover>(body, "PathMover");
    return mech;
}

Game::CombatUnit* UnitOrderTest::MakeEnemy(const char* name, te::Vector3 position, int32_t priority)
{
    ::GameObject& object = *MakeGameObject(name);
    SetTag(object, "Finish");
    auto* unit = AddTestScript<gametests::Unit>(object, "Unit");
    unit->kind = 2;
    unit->targetPriority = priority;
    unit->SetPosition(position);
    // The unit joins the red team with its priority and position already set. It is given no
    // health object here.
    red->AddUnit(unit);
    return unit;
}

::GameObject& UnitOrderTest::GameObjectOf(te::Component* component)
{
    // The script object caches the address of its engine object, which is cast back to the
    // engine's own class. The reference holds only as long as that engine object exists.
    return *reinterpret_cast<::GameObject*>(te::Object::GetCachedPtr(te::Component::get_gameObject(component)));
}

// The cast is unchecked, so it suits only mechs whose mover is a PathMover, as those from both
// makers are.
gametests::PathMover* UnitOrderTest::MoverOf(Game::Mech* mech)
{
    return static_cast<gametests::PathMover*>(mech->mover.Get());
}

void UnitOrderTest::Kill(Game::CombatUnit* unit)
{
    // Runs while the unit is still active, and by virtual dispatch, so the unit's own class
    // handles its removal.
    osk::CallVirtual<&Game::CombatUnit::RemoveFromPlay>(unit);
    SetInPlay(unit, false);
}

void UnitOrderTest::SetInPlay(Game::CombatUnit* unit, bool inPlay)
{
    te::GameObject::SetActive(te::Component::get_gameObject(unit), inPlay);
}

// Records the game object's ID and not the component's, so the entry stands for the whole object.
void UnitOrderTest::Track(te::Component* component)
{
    m_Created.push_back(te::Object::GetInstanceID(te::Component::get_gameObject(component)));
}
