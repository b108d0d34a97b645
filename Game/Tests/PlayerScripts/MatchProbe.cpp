/*
 * Polls a battle from outside and prints a fact when its text differs from the one last recorded
 * for it. Start subscribes to the buttons, collects the screen anchors and reports the briefing.
 * Update then builds one text per topic and hands it to Tell, which compares it with that topic's
 * entry in lastLines. Anchored objects take a path of their own through ReportAnchored and
 * anchorSeen, and button events print directly with running counts. The order inside Update
 * matters: the page line is told before the unit lines, because a changed page forces the player's
 * units to be told again.
 */
#include "Game/Tests/PlayerScripts/MatchProbe.h"
#include <cstdio>
#include <string>
#include <vector>
#include "Game/Battle/Match/MatchRules.h"
#include "Game/Battle/Commanders/TeamInfo.h"
#include "Game/Battle/Match/UnitCommandInput.h"
#include "Game/Interface/Cards/BuildMenuScreen.h"
#include "Game/Interface/Elements/ScreenAnchor.h"
#include "Game/Interface/Elements/ScreenNavigator.h"
#include "Game/Interface/Elements/ScreenPage.h"
#include "Game/Interface/Widgets/UiButton.h"
#include "Game/Interface/Elements/UiSwitch.h"
#include "Game/Screens/Menus/BotLevel.h"
#include "Game/Screens/Match/BriefingScreen.h"
#include "Game/Screens/Results/MatchResultScreen.h"
#include "Game/Screens/Menus/MatchSetup.h"
#include "Game/Screens/Match/PlayerResources.h"
#include "Game/Screens/Match/UnitPad.h"
#include "Game/Units/Battlefield/CameraRig.h"
#include "Game/Units/Common/FrameRateSetting.h"
#include "Game/Units/Mechs/CombatUnit.h"
#include "Game/Units/Battlefield/MinimapIcon.h"
#include "Game/Units/Battlefield/MinimapWidget.h"
#include "Game/Units/Orders/UnitAI.h"
#include "Platform/ScriptRuntime/Collections.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Application.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/PlayerPrefs.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"
#include "ScriptApi/CoreModule/Time.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/Tests/PlayerScripts/PlayerTestScripts.h"

namespace te = TevraEngine;

struct MatchProbe : te::ScriptBehaviour
{
    OSK_CLASS(te::ScriptBehaviour);

    // Counts the Update calls; every printed line carries it, so lines from different topics can
    // be put in order.
    int32_t frames;
    // Latches on the first frame a match is seen running and is not cleared again; it separates
    // "waiting" from "ended" while no match runs.
    bool started;
    // The previous frame's running state, kept to notice the frame on which a match stops.
    bool wasRunning;
    int32_t ends;
    // One count over all the buttons together, not one per button; clicks works the same way.
    int32_t presses;
    int32_t clicks;
    // Indexed by Topic and allocated by the first Tell; a null entry means the topic has nothing
    // to compare with, so its next line counts as new.
    osk::Ref<osk::Array> lastLines; // string[]: each topic's last line
    osk::Ref<osk::Array> anchored;  // ScreenAnchor[]: the interface the scene anchors to the screen
    // Runs parallel to anchored: the same index means the same object, so both arrays have to be
    // filled together.
    osk::Ref<osk::Array> anchorSeen; // string[]: where each of them was last reported

    void Start();
    void Update();
    void OnPressed(Game::UiButton* button);
    void OnClicked(Game::UiButton* button);
    // "anchored <name> at <x> <y>" for each anchored object that moved.
    void ReportAnchored();
    // Prints the line unless it is the topic's last (the count topics are remembered, never
    // printed); true when the line is new.
    bool Tell(int32_t topic, const std::string& line);
};

namespace
{
// The values index lastLines and kTopics is its length, so new topics go before kTopics. Tell
// treats the two count topics specially.
enum Topic : int32_t
{
    kBriefing,
    kPage,
    kSelection,
    kMoney,
    kPlayerCounts,
    kPlayerUnits,
    kEnemyCounts,
    kEnemyUnits,
    kPads,
    kResult,
    kCamera,
    kBuildMenu,
    kDisplay,
    kTopics
};

// Uses the engine's own comparison instead of a plain pointer test, and gives "none" so that
// callers can print the result without checking.
std::string NameOf(te::Object* object)
{
    return te::Object::op_Inequality(object, nullptr) ? osk::ToUtf8(te::Object::get_name(object)) : "none";
}

std::string TextOf(Game::UiLabel* label)
{
    if (!te::Object::op_Implicit(label))
        return "";
    osk::String* text = label->GetText();
    return text != nullptr ? osk::ToUtf8(text) : "";
}

// The list hands out the address of its slot, not the element, hence the extra dereference. The
// index has to be below units->size.
Game::CombatUnit* UnitAt(osk::ListObject* units, int32_t index)
{
    return *static_cast<Game::CombatUnit**>(osk::ListElementAddress(units, index));
}

// A missing side or list gives 0. The callers pass kind 1 for what they print as structures and 2
// for mechs.
int32_t CountKind(Game::TeamInfo* side, int32_t kind)
{
    int32_t count = 0;
    for (int32_t i = 0; side != nullptr && side->units != nullptr && i < side->units->size; ++i)
    {
        Game::CombatUnit* unit = UnitAt(side->units, i);
        // The whole && expression is the condition of the ?:, so 1 is added only when both tests
        // hold, and kind is read only after the unit has passed the engine's object test.
        count += te::Object::op_Implicit(unit) && unit->kind == kind ? 1 : 0;
    }
    return count;
}

// The positions on the ground (x, z) of the side's units of the kind.
std::string PlacesOf(Game::TeamInfo* side, int32_t kind)
{
    std::string where;
    for (int32_t i = 0; side != nullptr && side->units != nullptr && i < side->units->size; ++i)
    {
        Game::CombatUnit* unit = UnitAt(side->units, i);
        if (!te::Object::op_Implicit(unit) || unit->kind != kind)
            continue;
        const te::Vector3 at = te::Transform::get_position(te::Component::get_transform(unit));
        char text[48];
        // Rounds to whole units: x 12.4 and z -7.6 are appended as " (12, -8)".
        std::snprintf(text, sizeof text, " (%.0f, %.0f)", static_cast<double>(at.x), static_cast<double>(at.z));
        where += text;
    }
    return where;
}
} // namespace

// Callers use the result as a change signal as well: Update lets it decide whether the longer unit
// lines are built at all.
bool MatchProbe::Tell(int32_t topic, const std::string& line)
{
    if (lastLines == nullptr)
        lastLines = osk::NewArray(osk::Corlib().string, kTopics);
    osk::String* last = osk::ArrayElements<osk::String*>(lastLines)[topic];
    if (last != nullptr && osk::ToUtf8(last) == line)
        return false;
    // Stored before the count topics return below, so that they too are compared with their latest
    // value on the next call.
    osk::SetArrayElement(lastLines, topic, osk::NewString(line));
    if (topic == kPlayerCounts || topic == kEnemyCounts)
        return true;
    std::printf("MatchProbe %s (frame %d)\n", line.c_str(), frames);
    // Flushed line by line, so that what was reported is not left in the output buffer if the
    // player is ended abruptly.
    std::fflush(stdout);
    return true;
}

void MatchProbe::OnPressed(Game::UiButton* button)
{
    std::printf("MatchProbe %s pressed %d (frame %d)\n", NameOf(button).c_str(), ++presses, frames);
    std::fflush(stdout);
}

void MatchProbe::OnClicked(Game::UiButton* button)
{
    std::printf("MatchProbe %s clicked %d (frame %d)\n", NameOf(button).c_str(), ++clicks, frames);
    std::fflush(stdout);
}

void MatchProbe::ReportAnchored()
{
    // Walks nothing while anchored is null, which also keeps anchorSeen from being touched before
    // Start has created it.
    for (uint64_t i = 0; anchored != nullptr && i < anchored->length; ++i)
    {
        auto* anchor = static_cast<Game::ScreenAnchor*>(osk::ArrayElements<te::Object*>(anchored)[i]);
        // An anchor that no longer exists is passed over but keeps its slot, so the indices of the
        // others still match anchorSeen.
        if (!te::Object::op_Implicit(anchor))
            continue;
        const te::Vector3 at = te::Transform::get_position(te::Component::get_transform(anchor));
        char text[96];
        std::snprintf(text, sizeof text, "anchored %s at %.0f %.0f", NameOf(anchor).c_str(), static_cast<double>(at.x),
                      static_cast<double>(at.y));
        // The rounded text is compared, not the position: a move from 10.2 to 10.4 reads 10 both
        // times and prints nothing, while one from 10.4 to 10.6 prints 11.
        osk::String* last = osk::ArrayElements<osk::String*>(anchorSeen)[i];
        if (last != nullptr && osk::ToUtf8(last) == text)
            continue;
        osk::SetArrayElement(anchorSeen, i, osk::NewString(text));
        std::printf("MatchProbe %s (frame %d)\n", text, frames);
        std::fflush(stdout);
    }
}

void MatchProbe::Start()
{
    // Every button of the scene's interface and every anchored object, watched from here on.
    osk::Array* buttons = te::Object::FindObjectsOfType(te::TypeObjectFromHandle(Game::UiButton::GetClass()));
    // The search runs once, so buttons created later are not subscribed.
    for (uint64_t i = 0; buttons != nullptr && i < buttons->length; ++i)
    {
        auto* button = static_cast<Game::UiButton*>(osk::ArrayElements<te::Object*>(buttons)[i]);
        button->Pressed.Subscribe<&MatchProbe::OnPressed>(this);
        button->Clicked.Subscribe<&MatchProbe::OnClicked>(this);
    }
    anchored = te::Object::FindObjectsOfType(te::TypeObjectFromHandle(Game::ScreenAnchor::GetClass()));
    // As long as anchored, with null entries, so the first ReportAnchored prints each live anchor
    // once.
    anchorSeen = osk::NewArray(osk::Corlib().string, anchored != nullptr ? static_cast<int32_t>(anchored->length) : 0);

    Game::BotLevel* level = Game::MatchSetup::GetCurrentLevel();
    Tell(kBriefing, "briefing " + osk::ToUtf8(Game::BriefingScreen::GetTitle()) + ", against " +
                         osk::ToUtf8(Game::BriefingScreen::GetOpponent()) + "; match kind " +
                         std::to_string(Game::MatchSetup::GetMatchKind()) + ", bot level " +
                         (level != nullptr ? std::to_string(level->number) : std::string("none")));
}

void MatchProbe::Update()
{
    ++frames;
    ReportAnchored();
    Game::MatchRules* rules = Game::MatchRules::FindAny();
    // A scene without match rules counts as not running.
    const bool running = te::Object::op_Implicit(rules) && rules->IsRunning();
    started |= running;
    // Has to come before wasRunning is overwritten. With running going yes, no, yes, no, ends
    // becomes 1 on the second frame and 2 on the fourth, and the page line reads "ended 1",
    // "running", "ended 2".
    if (wasRunning && !running)
        ++ends;
    wasRunning = running;
    Game::ScreenNavigator* navigator = Game::ScreenNavigator::Find(osk::NewString("Screen Navigator"));
    osk::ListObject* history = te::Object::op_Implicit(navigator) ? navigator->history.Get() : nullptr;
    // The last entry of the history is taken as the page shown; no navigator or an empty history
    // gives "none".
    const std::string page =
        history != nullptr && history->size > 0
            ? osk::ToUtf8((*static_cast<Game::ScreenPage**>(osk::ListElementAddress(history, history->size - 1)))->name)
            : std::string("none");
    // The line also holds the game time and match state, so pageChanged is true when the game
    // stops or resumes or a match starts or ends, even if the page stays the same.
    const bool pageChanged =
        Tell(kPage, "page " + page + ", game time " + (te::Time::get_deltaTime() > 0.0f ? "running" : "stopped") +
                        ", match " +
                        (running ? std::string("running") : started ? "ended " + std::to_string(ends) : "waiting"));

    // The selection, and what each selected unit was ordered to do: where a move sends it (and how
    // far apart two moves send a pair), or what it attacks.
    if (auto* commands = te::Object::FindObjectOfType<Game::UnitCommandInput>())
    {
        osk::ListObject* selection = commands->selection;
        const int32_t count = selection != nullptr ? selection->size : 0;
        std::string line = "selection " + std::to_string(count) + " (";
        std::vector<te::Vector3> goals;
        for (int32_t i = 0; i < count; ++i)
        {
            Game::UnitAI* ai = *static_cast<Game::UnitAI**>(osk::ListElementAddress(selection, i));
            // The name is added before the object test below, so an entry that fails the test
            // still takes its place in the list, just without an order.
            line += (i > 0 ? ", " : "") + NameOf(ai);
            if (!te::Object::op_Implicit(ai))
                continue;
            char text[64];
            if (ai->GetState() == Game::UnitAI::kMoving)
            {
                const te::Vector3 to = ai->MovingTo();
                // Only moving units add a goal, so goals can be shorter than the selection.
                goals.push_back(to);
                std::snprintf(text, sizeof text, " sent to (%.2f, %.2f)", static_cast<double>(to.x),
                              static_cast<double>(to.z));
                line += text;
            }
            else
            {
                // Any state other than moving and attacking is reported as idle.
                line += ai->GetState() == Game::UnitAI::kAttacking ? " attacks " + NameOf(ai->GetTarget()) : " idle";
            }
        }
        // Counts goals, not selected units: three selected with two of them moving still gives a
        // distance. Goals at (0, 0) and (3, 4) of equal height print "; apart 5.00".
        if (goals.size() == 2)
        {
            char text[32];
            std::snprintf(text, sizeof text, "; apart %.2f", static_cast<double>(te::Vector3::Distance(goals[0], goals[1])));
            line += text;
        }
        Tell(kSelection, line + ")");
    }
    // The battle's display settings as the scene asks for them, and the frame rate the player holds.
    if (auto* display = te::Object::FindObjectOfType<Game::FrameRateSetting>())
        Tell(kDisplay, "display settings asked: frame rate " + std::to_string(display->targetFrameRate) +
                           ", quality level " + std::to_string(display->qualityLevel) + "; target frame rate " +
                           std::to_string(te::Application::get_targetFrameRate()));
    if (Game::PlayerResources* money = Game::PlayerResources::Instance())
        Tell(kMoney, "money " + std::to_string(money->GetAmount()) + ", supply " +
                          std::to_string(money->GetUsedSupply()) + " of " + std::to_string(money->supplyLimit));
    // A side that is not found stays null, which CountKind and PlacesOf turn into 0 and an empty
    // text.
    Game::TeamInfo* blue = Game::TeamInfo::FindByTag(osk::NewString("Blue"));
    Game::TeamInfo* red = Game::TeamInfo::FindByTag(osk::NewString("Red"));
    // The units' places at the moment their counts change.
    const std::string blueCounts = std::to_string(CountKind(blue, 1)) + ", mechs " + std::to_string(CountKind(blue, 2));
    // Serves only as the trigger for the unit lines below. Leaving the places out of it keeps
    // units that merely walk from printing a line each frame.
    const std::string redCounts = std::to_string(CountKind(red, 1)) + ", mechs " + std::to_string(CountKind(red, 2));
    // ... and the player's again on every page the player turns to, so that what each page
    // follows is seen whatever frame the units' counts changed on.
    if (pageChanged)
        osk::SetArrayElement(lastLines, kPlayerUnits, static_cast<osk::String*>(nullptr));
    // Tell stands left of the || on purpose: it must run even when the page changed, or the new
    // counts would not be remembered and would look new again on the next frame. On a page change
    // the units' entry has just been cleared, so the line prints even if its text is the same.
    if (Tell(kPlayerCounts, blueCounts) || pageChanged)
        Tell(kPlayerUnits, "player structures " + std::to_string(CountKind(blue, 1)) + " at" + PlacesOf(blue, 1) +
                               ", mechs " + std::to_string(CountKind(blue, 2)) + " at" + PlacesOf(blue, 2));
    // The enemy's line follows its counts alone; a page change does not repeat it.
    if (Tell(kEnemyCounts, redCounts))
        Tell(kEnemyUnits, "enemy structures " + std::to_string(CountKind(red, 1)) + " at" + PlacesOf(red, 1) +
                              ", mechs " + std::to_string(CountKind(red, 2)) + " at" + PlacesOf(red, 2));

    osk::Array* pads = te::Object::FindObjectsOfType(te::TypeObjectFromHandle(Game::UnitPad::GetClass()));
    std::string held;
    for (uint64_t i = 0; pads != nullptr && i < pads->length; ++i)
    {
        auto* pad = static_cast<Game::UnitPad*>(osk::ArrayElements<te::Object*>(pads)[i]);
        // Only occupied pads are named, so with none occupied the line ends after "held:".
        if (Game::CombatUnit* unit = pad->GetOccupant())
            held += " " + NameOf(pad) + " " + NameOf(te::Component::get_gameObject(unit)) + ";";
    }
    Tell(kPads, "pads held:" + held);

    // The build menu a pad opens: for which pad, and which of its slots the money can pay.
    if (auto* menu = te::Object::FindObjectOfType<Game::BuildMenuScreen>())
    {
        std::string line = std::string("build menu ") + (menu->IsShown() ? "shown" : "hidden");
        osk::ListObject* slots = menu->slotButtons;
        // Slots are listed only while the menu is shown: a hidden menu keeps one constant line,
        // and a shown one prints again when a slot turns enabled or disabled.
        if (menu->IsShown())
        {
            line += " for " + NameOf(menu->site.Get());
            for (int32_t i = 0; slots != nullptr && i < slots->size; ++i)
            {
                auto* slot = *static_cast<Game::UiButton**>(osk::ListElementAddress(slots, i));
                line += ", slot " + std::to_string(i) + (slot->IsDisabled() ? " disabled" : " enabled");
            }
        }
        Tell(kBuildMenu, line);
    }

    // Where the battle camera looks (to the unit) and its zoom, and how many icons the minimap holds:
    // those under it, so that the icon of a unit that left play, taken off the minimap, no longer counts.
    if (auto* rig = te::Object::FindObjectOfType<Game::CameraRig>())
    {
        osk::Array* icons = te::Object::FindObjectsOfType(te::TypeObjectFromHandle(Game::MinimapIcon::GetClass()));
        Game::MinimapWidget* minimap = Game::MinimapWidget::Find();
        int onMinimap = 0;
        for (int64_t i = 0; minimap != nullptr && icons != nullptr && i < static_cast<int64_t>(icons->length); ++i)
        {
            auto* icon = static_cast<Game::MinimapIcon*>(osk::ArrayElements<te::Object*>(icons)[i]);
            // Only icons directly under the minimap's transform count; one nested deeper or moved
            // elsewhere does not.
            if (te::Object::op_Implicit(icon) &&
                te::Transform::get_parent(te::Component::get_transform(icon)) == te::Component::get_transform(minimap))
                ++onMinimap;
        }
        const te::Vector3 at = rig->GetPosition();
        char text[192];
        // Without a camera the size is 0, which the line reports as outside 12..20.
        const float size = te::Object::op_Implicit(rig->camera) ? te::Camera::get_orthographicSize(rig->camera) : 0.0f;
        // A stored zoom of -1.00 is the default passed to GetFloat, printed when the preference
        // has no value. The other numbers are rounded, so camera movement below the printed
        // precision adds no line.
        std::snprintf(text, sizeof text,
                      "camera at (%.0f, %.0f), zoom %.2f, camera size %.2f, within 12..20 %s, stored zoom %.2f, "
                      "minimap icons %d",
                      static_cast<double>(at.x), static_cast<double>(at.z), static_cast<double>(rig->GetZoom()),
                      static_cast<double>(size), size >= 12.0f && size <= 20.0f ? "yes" : "no",
                      static_cast<double>(te::PlayerPrefs::GetFloat(osk::NewString(Game::CameraRig::kZoomKey), -1.0f)),
                      onMinimap);
        Tell(kCamera, text);
    }

    Game::MatchResultScreen* results = Game::MatchResultScreen::Find();
    if (results != nullptr && te::Object::op_Implicit(results->layoutSwitch.Get()))
    {
        // The switch's selected index decides which title label is read: 0 takes the rated one,
        // anything else the unrated one.
        const bool rated = results->layoutSwitch->selected == 0;
        const std::string title = TextOf(rated ? results->ratedTitle : results->unratedTitle);
        // Holds the report back until the title has one of these two texts; an absent label reads
        // as "" and so prints nothing. Points are added for the rated layout only.
        if (title == "Victory" || title == "Defeat")
            Tell(kResult, std::string(rated ? "rated" : "unrated") + " result " + title + ", time " +
                               TextOf(results->timeLabel) + ", losses " + TextOf(results->firstCount) + " against " +
                               TextOf(results->secondCount) + ", collected " + TextOf(results->thirdCount) +
                               (rated ? ", points " + TextOf(results->pointsLabel) : std::string()));
    }
}

// Each field is registered as not serialized, since all of them are run state that Start and
// Update build up. Tell is not registered; it takes C++ types and is called directly from this
// code.
OSK_DEFINE_CLASS(MatchProbe, kPlayerTestScriptsImage, kPlayerTestScriptsNamespace)
{
    OSK_FIELD(frames, osk::kNotSerialized);
    OSK_FIELD(started, osk::kNotSerialized);
    OSK_FIELD(wasRunning, osk::kNotSerialized);
    OSK_FIELD(ends, osk::kNotSerialized);
    OSK_FIELD(presses, osk::kNotSerialized);
    OSK_FIELD(clicks, osk::kNotSerialized);
    OSK_FIELD(lastLines, osk::kNotSerialized);
    OSK_FIELD(anchored, osk::kNotSerialized);
    OSK_FIELD(anchorSeen, osk::kNotSerialized);
    OSK_MESSAGE(Start);
    OSK_MESSAGE(Update);
    OSK_METHOD(OnPressed, "button");
    OSK_METHOD(OnClicked, "button");
    OSK_METHOD(ReportAnchored);
}
