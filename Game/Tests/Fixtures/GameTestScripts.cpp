/*
 * Gives the game's units, modules, parts, movers and weapons small test versions that either
 * answer from a field the test sets or append a line of text to one shared log. A test arranges
 * the fields, lets the game run and then compares the lines, so their exact wording and order
 * matter. The class definitions between the methods register fields and methods by name with the
 * script runtime.
 */
#include "Game/Tests/Fixtures/GameTestScripts.h"
#include <cstdio>
#include "Game/Battle/Commanders/TaskManager.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Object.h"

namespace gametests
{
// The function's static vector is built on first use and lives as long as the process, so lines
// carry over from one test to the next unless something empties it.
std::vector<std::string>& Log()
{
    static std::vector<std::string> log;
    return log;
}

std::vector<std::string> TakeLog()
{
    std::vector<std::string> lines;
    // Swapping with an empty vector hands over the lines and clears the log in one step; a second
    // call straight after returns nothing.
    lines.swap(Log());
    return lines;
}

int32_t Unit::GetStrengthValue()
{
    return strengthValue;
}

float RatedUnit::GetRating()
{
    return rating;
}

void Module::OnTick(int32_t tick, Game::TaskManager*)
{
    // A module labelled "A" logs "A 3" on tick 3; one without a label logs "? 3".
    Log().push_back((label != nullptr ? osk::ToUtf8(label) : std::string("?")) + " " + std::to_string(tick));
}

bool Module::IsReady()
{
    // The flag is stored inverted, so a module counts as ready while notReady is false.
    return !notReady;
}

bool Claimant::IsActive()
{
    return claimsActive;
}

OSK_DEFINE_CLASS(Unit, kImageName, kNamespace)
{
    OSK_FIELD(strengthValue);
    // The struct declares this method without the C++ virtual keyword; kVirtual in the
    // registration is what marks it virtual, here and in the classes below.
    OSK_METHOD(GetStrengthValue, osk::kVirtual);
}

OSK_DEFINE_CLASS(RatedUnit, kImageName, kNamespace)
{
    OSK_FIELD(rating);
    OSK_METHOD(GetRating, osk::kVirtual);
}

OSK_DEFINE_CLASS(Module, kImageName, kNamespace)
{
    OSK_FIELD(label);
    OSK_FIELD(notReady);
    OSK_METHOD(OnTick, "tick", "manager", osk::kVirtual);
    OSK_METHOD(IsReady, osk::kVirtual);
}

OSK_DEFINE_CLASS(Claimant, kImageName, kNamespace)
{
    OSK_FIELD(claimsActive);
    OSK_METHOD(IsActive, osk::kVirtual);
}

namespace
{
std::string NameOf(TevraEngine::Object* object)
{
    return object != nullptr ? osk::ToUtf8(TevraEngine::Object::get_name(object)) : std::string("null");
}
} // namespace

void EventRecorder::OnFinished(Game::AnimatedPart* part)
{
    // The null test comes before the read of active, so a null part logs "finished null active 0".
    Log().push_back("finished " + NameOf(part) + " active " + std::to_string(part != nullptr && part->active));
}

void EventRecorder::OnArrived(Game::ArrivalEffect* effect)
{
    Log().push_back("arrived " + NameOf(effect));
}

void EventRecorder::OnChanged(Game::CombatUnit*, int32_t sourceSerial)
{
    Log().push_back("changed " + std::to_string(sourceSerial));
}

void EventRecorder::OnRemoved(Game::CombatUnit*)
{
    Log().push_back("removed");
}

void EventRecorder::OnAssembled(Game::Mech*)
{
    Log().push_back("assembled");
}

void LoggingPart::Activate()
{
    std::string line = "activated " + NameOf(this);
    // The unit goes through the engine's own object test before it is dereferenced; without one
    // the line ends after the part's name.
    if (TevraEngine::Object::op_Implicit(unit))
        line += " in play " + std::to_string(unit->IsInPlay());
    Log().push_back(line);
}

float RecordingMover::GetSpeed()
{
    return speed;
}

void RecordingMover::SetSpeed(float value)
{
    speed = value;
}

void RecordingMover::MoveTo(TevraEngine::Vector3 goal)
{
    // Height is left out, and std::to_string writes six decimals: a goal of (1.5, 0, 2) logs "move
    // 1.500000 2.000000".
    Log().push_back("move " + std::to_string(goal.x) + " " + std::to_string(goal.z));
}

void RecordingMover::Stop()
{
    Log().push_back("stop");
}

void RecordingMover::SetAreaMode(int32_t mode)
{
    // Only stored, not logged, so a test reads the field; the same goes for the speed.
    areaMode = mode;
}

// None of these is marked virtual, since they are handlers to subscribe to events and not
// overrides.
OSK_DEFINE_CLASS(EventRecorder, kImageName, kNamespace)
{
    OSK_METHOD(OnFinished, "part");
    OSK_METHOD(OnArrived, "effect");
    OSK_METHOD(OnChanged, "unit", "sourceSerial");
    OSK_METHOD(OnRemoved, "unit");
    OSK_METHOD(OnAssembled, "mech");
}

OSK_DEFINE_CLASS(LoggingPart, kImageName, kNamespace)
{
    OSK_FIELD(unit);
    OSK_METHOD(Activate, osk::kVirtual);
}

OSK_DEFINE_CLASS(RecordingMover, kImageName, kNamespace)
{
    OSK_FIELD(speed);
    OSK_FIELD(areaMode);
    OSK_METHOD(GetSpeed, osk::kVirtual);
    OSK_METHOD(SetSpeed, "speed", osk::kVirtual);
    OSK_METHOD(MoveTo, "goal", osk::kVirtual);
    OSK_METHOD(Stop, osk::kVirtual);
    OSK_METHOD(SetAreaMode, "mode", osk::kVirtual);
}

void LoggingWeapon::Fire(Game::CombatUnit* target)
{
    Log().push_back("fire " + NameOf(target));
}

void LoggingTurret::AimAt(TevraEngine::Vector3 direction)
{
    char line[96];
    // %g drops trailing zeros, so (0, 0, 1) logs "aim 0 0 1", unlike the mover's six decimals. A
    // float takes about a dozen characters in this form, so three of them fit well within the
    // buffer.
    std::snprintf(line, sizeof(line), "aim %g %g %g", static_cast<double>(direction.x),
                  static_cast<double>(direction.y), static_cast<double>(direction.z));
    Log().push_back(line);
}

void LoggingTurret::StopAiming()
{
    Log().push_back("stop aiming");
}

OSK_DEFINE_CLASS(LoggingWeapon, kImageName, kNamespace)
{
    OSK_METHOD(Fire, "target", osk::kVirtual);
}

OSK_DEFINE_CLASS(LoggingTurret, kImageName, kNamespace)
{
    OSK_METHOD(AimAt, "direction", osk::kVirtual);
    OSK_METHOD(StopAiming, osk::kVirtual);
}
} // namespace gametests
