#pragma once
// Script classes of the game tests ("GameTestScripts.dll", namespace "GameTests"): game classes
// made concrete the way the unit and bot kinds will, each recording what the game asked of it.
#include <cstdint>
#include <string>
#include <vector>
#include "Game/Battle/Bots/BotController.h"
#include "Game/Units/Common/BehaviourBase.h"
#include "Game/Units/Mechs/AnimatedPart.h"
#include "Game/Units/Spawning/ArrivalEffect.h"
#include "Game/Units/Mechs/CombatUnit.h"
#include "Game/Units/Mechs/Mech.h"
#include "Game/Units/Weapons/TurretAimer.h"
#include "Game/Units/Orders/UnitMover.h"

namespace gametests
{
inline constexpr const char* kImageName = "GameTestScripts.dll";
inline constexpr const char* kNamespace = "GameTests";

// What the test scripts did, in order; cleared by each test.
std::vector<std::string>& Log();
// The log so far, which it empties.
std::vector<std::string> TakeLog();

// GameTests.Unit: a combat unit of a fixed strength value.
struct Unit : Game::CombatUnit
{
    OSK_CLASS(Game::CombatUnit);
    int32_t strengthValue;

    int32_t GetStrengthValue();
};

// GameTests.RatedUnit: a combat unit of a fixed rating.
struct RatedUnit : Game::CombatUnit
{
    OSK_CLASS(Game::CombatUnit);
    float rating;

    float GetRating();
};

// GameTests.Module: a bot module that logs "<name> <tick>" for each tick, and may say it is not
// ready.
struct Module : Game::BotController
{
    OSK_CLASS(Game::BotController);
    osk::Ref<osk::String> label;
    bool notReady;

    void OnTick(int32_t tick, Game::TaskManager* manager);
    bool IsReady();
};

// GameTests.Claimant: claims to be active or not, whatever its game object says.
struct Claimant : Game::BehaviourBase
{
    OSK_CLASS(Game::BehaviourBase);
    bool claimsActive;

    bool IsActive();
};
// GameTests.EventRecorder: logs the game events it is subscribed to: "finished <part> active <0|1>"
// (whether the part was still active when it reported), "arrived <effect>", "changed <serial>",
// "removed", "assembled".
struct EventRecorder : Game::BehaviourBase
{
    OSK_CLASS(Game::BehaviourBase);

    void OnFinished(Game::AnimatedPart* part);
    void OnArrived(Game::ArrivalEffect* effect);
    void OnChanged(Game::CombatUnit* unit, int32_t sourceSerial);
    void OnRemoved(Game::CombatUnit* unit);
    void OnAssembled(Game::Mech* mech);
};

// GameTests.LoggingPart: an animated part that logs "activated <name>" and, when it is activated
// as a death part, whether its mech was still in play ("activated <name> in play <0|1>").
struct LoggingPart : Game::AnimatedPart
{
    OSK_CLASS(Game::AnimatedPart);
    osk::Ref<Game::CombatUnit> unit;

    void Activate();
};

// GameTests.RecordingMover: keeps the speed and area mode it is given and logs "stop" and
// "move <x> <z>".
struct RecordingMover : Game::UnitMover
{
    OSK_CLASS(Game::UnitMover);
    float speed;
    int32_t areaMode;

    float GetSpeed();
    void SetSpeed(float value);
    void MoveTo(TevraEngine::Vector3 goal);
    void Stop();
    void SetAreaMode(int32_t mode);
};

// GameTests.LoggingWeapon: a weapon kind that logs "fire <target>" whenever it is told to fire.
struct LoggingWeapon : Game::WeaponBase
{
    OSK_CLASS(Game::WeaponBase);

    void Fire(Game::CombatUnit* target);
};

// GameTests.LoggingTurret: logs "aim <x> <y> <z>" and "stop aiming".
struct LoggingTurret : Game::TurretAimer
{
    OSK_CLASS(Game::TurretAimer);

    void AimAt(TevraEngine::Vector3 direction);
    void StopAiming();
};
} // namespace gametests
