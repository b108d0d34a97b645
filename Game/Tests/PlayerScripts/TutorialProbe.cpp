/*
 * Counts frames, looks up the scene's objects once on the second frame, and from then on compares
 * their state with what was last printed, writing a line for each difference. Prepare fills the
 * references that Report reads, and a null sequence after it keeps Report silent. The remembered
 * values start at zero, false or null, so the first Report prints whatever already differs from
 * that.
 */
#include "Game/Tests/PlayerScripts/TutorialProbe.h"
#include <cstdio>
#include <string>
#include "Game/Battle/Match/EliminationMatch.h"
#include "Game/Battle/Match/MatchRules.h"
#include "Game/Battle/Commanders/TeamInfo.h"
#include "Game/Battle/Match/UnitCommandInput.h"
#include "Game/Units/Mechs/CombatUnit.h"
#include "Game/Units/Battlefield/ControlArea.h"
#include "Game/Units/Tutorial/TutorialSequence.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/Tests/PlayerScripts/PlayerTestScripts.h"

namespace te = TevraEngine;

// The fields from step on, with the exception of ends and finished, hold what was last printed.
// Here ends counts the changes from running to not running, and finished lets the closing line
// print only once.
struct TutorialProbe : te::ScriptBehaviour
{
    OSK_CLASS(te::ScriptBehaviour);

    int32_t frames;
    osk::Ref<Game::TutorialSequence> sequence;
    osk::Ref<Game::UnitCommandInput> commands;
    osk::Ref<Game::MatchRules> rules;
    osk::Ref<Game::ControlArea> hill;
    osk::Ref<Game::TeamInfo> blue;
    osk::Ref<Game::TeamInfo> red;
    osk::Ref<Game::TutorialStep> step;
    int32_t selected;
    int32_t enemyStructures;
    int32_t blueStrength;
    int32_t ends;
    bool running;
    bool hillHeld;
    bool finished;

    void Update();
    void Prepare();
    void Report();
};

namespace
{
void Say(int32_t frame, const std::string& line)
{
    std::printf("TutorialProbe %s (frame %d)\n", line.c_str(), frame);
    // Output to a file or pipe may be buffered in blocks; flushing each line shows it at once and
    // keeps it if the process is stopped.
    std::fflush(stdout);
}

std::string NameOf(te::Object* object)
{
    return te::Object::op_Inequality(object, nullptr) ? osk::ToUtf8(te::Object::get_name(object)) : "none";
}
} // namespace

void TutorialProbe::Update()
{
    ++frames;
    // Report already runs in the frame of Prepare, so the first differences follow right after
    // "ready".
    if (frames == 2)
        Prepare();
    if (frames >= 2)
        Report();
}

void TutorialProbe::Prepare()
{
    sequence = te::Object::FindObjectOfType<Game::TutorialSequence>();
    commands = te::Object::FindObjectOfType<Game::UnitCommandInput>();
    rules = Game::MatchRules::FindAny();
    blue = Game::TeamInfo::FindByTag(osk::NewString("Blue"));
    red = Game::TeamInfo::FindByTag(osk::NewString("Red"));
    // One missing object is enough to give up, and the line printed does not tell which it was.
    // Control areas are not among them: a scene without a hill is still reported.
    for (te::Object* object :
         {static_cast<te::Object*>(sequence.Get()), static_cast<te::Object*>(commands.Get()),
          static_cast<te::Object*>(rules.Get()), static_cast<te::Object*>(blue.Get()),
          static_cast<te::Object*>(red.Get()), static_cast<te::Object*>(te::Camera::get_main())})
    {
        if (te::Object::op_Equality(object, nullptr))
        {
            Say(frames, "finds no tutorial, unit commands, match rules, sides or battle camera");
            // Report returns at once on a null sequence, and Prepare is not called again, so the
            // probe prints nothing more after this line.
            sequence = nullptr;
            return;
        }
    }
    osk::Array* areas = Game::ControlArea::FindAll();
    for (uint64_t i = 0; areas != nullptr && i < areas->length; ++i)
    {
        // With several areas of that name the last one is kept; with none, hill stays null and
        // counts as not held.
        auto* area = osk::ArrayElements<Game::ControlArea*>(areas)[i];
        if (NameOf(area) == "Hill")
            hill = area;
    }
    Say(frames, "ready");
}

void TutorialProbe::Report()
{
    if (sequence == nullptr || commands == nullptr)
        return;
    // The selection before the step: a selection completes the step in the same frame.
    const int32_t selection = commands->selection != nullptr ? commands->selection->size : 0;
    if (selection != selected)
    {
        selected = selection;
        Say(frames, "selection " + std::to_string(selection));
    }
    Game::TutorialStep* now = sequence->current;
    // The old step's completion is printed before the new step's beginning. Going from a step to
    // none prints only the completion, and going from none to a step only the beginning.
    if (now != step.Get())
    {
        if (step != nullptr)
            Say(frames, "step " + NameOf(step) + " completed");
        if (now != nullptr)
            Say(frames, "step " + NameOf(now) + " begins");
        step = now;
    }
    const int32_t strength = blue->GetStrength();
    // Positions are printed only along with a change of strength; units that merely move produce
    // no line.
    if (strength != blueStrength)
    {
        blueStrength = strength;
        std::string where;
        for (int32_t i = 0; blue->units != nullptr && i < blue->units->size; ++i)
        {
            // The list hands out the address of its element, which is itself a pointer to a unit,
            // hence the cast to a double pointer and the dereference.
            auto* unit = *static_cast<Game::CombatUnit**>(osk::ListElementAddress(blue->units, i));
            const te::Vector3 at = te::Transform::get_position(te::Component::get_transform(unit));
            char text[64];
            // An entry longer than 63 characters is cut there, as snprintf keeps the last byte for
            // the terminator.
            std::snprintf(text, sizeof text, " %s (%.1f, %.1f)", NameOf(unit).c_str(), at.x, at.z);
            where += text;
        }
        Say(frames, "blue strength " + std::to_string(strength) + ":" + where);
    }
    const bool held = hill != nullptr && hill->owner.Get() == blue.Get();
    if (held != hillHeld)
    {
        hillHeld = held;
        Say(frames, std::string("hill ") + (held ? "held by blue" : "not held by blue"));
    }
    const int32_t structures = Game::EliminationMatch::CountKindOneUnits(red->units);
    // Only the number of structures triggers this line. The unit count is printed with it, but a
    // change of that count alone goes unreported.
    if (structures != enemyStructures)
    {
        enemyStructures = structures;
        Say(frames, "enemy structures " + std::to_string(structures) + ", enemy units " +
                        std::to_string(red->units != nullptr ? red->units->size : 0));
    }
    const bool nowRunning = rules->IsRunning();
    if (nowRunning != running)
    {
        // A match already under way at the first Report prints "match running", since the field
        // starts false. The counter rises before it is printed, so the first end reads 1.
        running = nowRunning;
        if (running)
            Say(frames, "match running");
        else
            Say(frames, "match ended " + std::to_string(++ends));
    }
    // No current step is not enough: the list of steps must be empty too, so a pause between two
    // steps is not taken for the end.
    if (!finished && now == nullptr && sequence->steps != nullptr && sequence->steps->size == 0)
    {
        finished = true;
        Say(frames, "tutorial finished");
    }
}

// Each field of the struct has its entry here, marked not serialized, because the probe fills them
// itself while the scene runs.
OSK_DEFINE_CLASS(TutorialProbe, kPlayerTestScriptsImage, kPlayerTestScriptsNamespace)
{
    OSK_FIELD(frames, osk::kNotSerialized);
    OSK_FIELD(sequence, osk::kNotSerialized);
    OSK_FIELD(commands, osk::kNotSerialized);
    OSK_FIELD(rules, osk::kNotSerialized);
    OSK_FIELD(hill, osk::kNotSerialized);
    OSK_FIELD(blue, osk::kNotSerialized);
    OSK_FIELD(red, osk::kNotSerialized);
    OSK_FIELD(step, osk::kNotSerialized);
    OSK_FIELD(selected, osk::kNotSerialized);
    OSK_FIELD(enemyStructures, osk::kNotSerialized);
    OSK_FIELD(blueStrength, osk::kNotSerialized);
    OSK_FIELD(ends, osk::kNotSerialized);
    OSK_FIELD(running, osk::kNotSerialized);
    OSK_FIELD(hillHeld, osk::kNotSerialized);
    OSK_FIELD(finished, osk::kNotSerialized);
    OSK_MESSAGE(Update);
}
