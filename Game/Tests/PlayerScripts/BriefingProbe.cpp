/*
 * Puts up a small set of battle screens from code and then reports how the match and the interface
 * move through their states. Awake decides whether the probe takes part at all and builds the
 * camera, screens, pages and navigator; Start prints the match settings once. Update then composes
 * a full status line each frame and prints it when it differs from the last one. The navigator and
 * result screen made in Awake are what Update reads, so both later steps first test whether the
 * probe is active.
 */
#include "Game/Tests/PlayerScripts/BriefingProbe.h"
#include <cstdio>
#include <string>
#include "Game/Battle/MatchRules.h"
#include "Game/Battle/UnitCommandInput.h"
#include "Game/Interface/ScreenNavigator.h"
#include "Game/Interface/ScreenPage.h"
#include "Game/Interface/TextMeshBuilder.h"
#include "Game/Interface/UiCamera.h"
#include "Game/Interface/UiPanel.h"
#include "Game/Interface/UiSwitch.h"
#include "Game/Interface/UiWidget.h"
#include "Game/Screens/BotLevel.h"
#include "Game/Screens/BriefingScreen.h"
#include "Game/Screens/InMatchScreen.h"
#include "Game/Screens/MatchResultScreen.h"
#include "Game/Screens/MatchSetup.h"
#include "Game/Screens/PauseScreen.h"
#include "Game/Tests/PlayerScripts/MenuEntry.h"
#include "Platform/ScriptRuntime/Collections.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/MeshFilter.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"
#include "ScriptApi/CoreModule/Time.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/Tests/PlayerScripts/PlayerTestScripts.h"

namespace PlayerTests
{
namespace te = TevraEngine;

namespace
{
// Flushes after each line, so that a run that ends abruptly still leaves the lines printed so far.
void Say(const std::string& line)
{
    std::printf("BriefingProbe %s\n", line.c_str());
    std::fflush(stdout);
}

// Pages start hidden, so that the navigator's first page shows its screens with their
// notifications (the briefing stops game time).
te::GameObject* NewObject(const char* name, te::Transform* parent, te::Vector3 position)
{
    auto* object = static_cast<te::GameObject*>(osk::AllocateObject(te::GameObject::GetClass()));
    te::GameObject::CtorWithName(object, osk::NewString(name));
    te::GameObject::set_layer(object, Game::kHiddenInterfaceLayer);
    te::Transform* transform = te::GameObject::get_transform(object);
    if (parent != nullptr)
        te::Transform::SetParent(transform, parent, false);
    // The position is local: for a child it counts from the parent, for an object without one from
    // the world's origin.
    te::Transform::set_localPosition(transform, position);
    return object;
}

// A screen of the class on a full-view root that shows and hides its children and passes their
// touches on.
template <class T>
T* NewScreen(const char* name, te::Transform* camera)
{
    // The root stands 2 units in front of the camera. Buttons and labels are placed at -1 relative
    // to it, so they end up at depth 1, in front of their screen and still inside the camera's
    // clip range of 0 to 10.
    te::GameObject* root = NewObject(name, camera, te::Vector3{0.0f, 0.0f, 2.0f});
    auto* widget = te::GameObject::AddComponent<Game::UiWidget>(root);
    auto* panel = te::GameObject::AddComponent<Game::UiPanel>(root);
    panel->width = 1136.0f;
    panel->height = 640.0f;
    panel->passThrough = true;
    T* screen = te::GameObject::AddComponent<T>(root);
    screen->root = widget;
    return screen;
}

// The x and y count from the middle of the screen's root, in units that equal pixels of the
// reference view.
Game::UiButton* NewButton(const char* name, Game::UiScreen* screen, float x, float y)
{
    te::GameObject* object = NewObject(name, te::Component::get_transform(screen), te::Vector3{x, y, -1.0f});
    Game::UiButton* button = te::GameObject::AddComponent<Game::UiButton>(object);
    button->width = 150.0f;
    button->height = 100.0f;
    return button;
}

// The label component is added last, so the mesh filter and the text builder are already on the
// object when it arrives.
Game::UiLabel* NewLabel(const char* name, Game::UiScreen* screen)
{
    te::GameObject* object = NewObject(name, te::Component::get_transform(screen), te::Vector3{0.0f, 200.0f, -1.0f});
    te::GameObject::AddComponent<te::MeshFilter>(object);
    te::GameObject::AddComponent<Game::TextMeshBuilder>(object);
    return te::GameObject::AddComponent<Game::UiLabel>(object);
}
} // namespace

// Holds the handles made in Awake and the little history Update needs to tell a match that has not
// begun from one that has ended.
struct BriefingProbe : te::ScriptBehaviour
{
    OSK_CLASS(te::ScriptBehaviour);
    bool active;
    // Set at the first running frame and not cleared again; it separates "waiting" from "ended".
    bool started;
    bool wasRunning;
    // Counts the changes from running to not running, so a match that starts and stops again is
    // printed as "ended 2".
    int32_t ends;
    osk::Ref<Game::ScreenNavigator> navigator;
    osk::Ref<Game::MatchResultScreen> results;
    osk::Ref<osk::String> lastReport;

    void Ctor() { te::ScriptBehaviour::Ctor(this); }
    void Awake();
    void Start();
    void Update();
};

// The decision is stored in active, and Start and Update go by it. When it is false nothing is
// built, and navigator and results stay null.
void BriefingProbe::Awake()
{
    active = EnteredFromTheMenu();
    if (!active)
        return;
    te::GameObject* cameraObject = NewObject("Battle Interface Camera", nullptr, te::Vector3{});
    te::Camera* camera = te::GameObject::AddComponent<te::Camera>(cameraObject);
    te::Camera::set_orthographic(camera, true);
    // The size is half the view's height: 2 x 320 gives 640 units, one for each pixel of the
    // reference height.
    te::Camera::set_orthographicSize(camera, 320.0f);
    te::Camera::set_nearClipPlane(camera, 0.0f);
    te::Camera::set_farClipPlane(camera, 10.0f);
    // Draws just the interface layer, so objects still on the hidden layer they were created on do
    // not show.
    te::Camera::set_cullingMask(camera, 1 << Game::kInterfaceLayer);
    te::GameObject::AddComponent<Game::UiCamera>(cameraObject)->camera = camera;
    te::Transform* cameraTransform = te::GameObject::get_transform(cameraObject);

    auto* briefing = NewScreen<Game::BriefingScreen>("Battle Briefing", cameraTransform);
    briefing->ready = true;
    briefing->startButton = NewButton("Start", briefing, 0.0f, 0.0f);
    auto* hud = NewScreen<Game::InMatchScreen>("Battle HUD", cameraTransform);
    hud->menuButton = NewButton("Menu", hud, 400.0f, 200.0f);
    auto* pause = NewScreen<Game::PauseScreen>("Pause", cameraTransform);
    pause->firstButton = NewButton("Resume", pause, -200.0f, -200.0f);
    pause->secondButton = NewButton("Give Up", pause, 0.0f, -200.0f);
    results = NewScreen<Game::MatchResultScreen>("Results", cameraTransform);
    results->ratedTitle = NewLabel("Rated Title", results);
    results->unratedTitle = NewLabel("Unrated Title", results);
    results->layoutSwitch = te::GameObject::AddComponent<Game::UiSwitch>(
        NewObject("Layout", te::Component::get_transform(results), te::Vector3{}));

    navigator = te::GameObject::AddComponent<Game::ScreenNavigator>(NewObject("Screen Navigator", nullptr, te::Vector3{}));
    // The two arrays go together by index. Adding or moving a screen means changing both, and the
    // loop's count as well.
    Game::UiScreen* screens[] = {briefing, hud, pause, results};
    const char* pages[] = {"Briefing", Game::InMatchScreen::kPageName, Game::PauseScreen::kPageName,
                           Game::MatchResultScreen::kPageName};
    for (int32_t i = 0; i < 4; ++i)
    {
        osk::ListAdd(navigator->screens, &screens[i]);
        auto* page = static_cast<Game::ScreenPage*>(osk::AllocateObject(Game::ScreenPage::GetClass()));
        // Allocation alone does not run the constructor, so it is called by hand before the page's
        // list is used.
        page->Ctor();
        page->name = osk::NewString(pages[i]);
        // A page names its screens by their index in the navigator's list, so page 2, the pause
        // page, gets the single entry 2. This holds because the screen is added to that list in
        // the same pass.
        osk::ListAdd(page->visibleScreens, &i);
        osk::ListAdd(navigator->pages, &page);
    }
    te::GameObject::AddComponent<Game::UnitCommandInput>(NewObject("Player Commands", nullptr, te::Vector3{}));
}

// Reads the match settings through static getters and prints them once. A match without a bot
// level is reported as "none".
void BriefingProbe::Start()
{
    if (!active)
        return;
    Game::BotLevel* level = Game::MatchSetup::GetCurrentLevel();
    Say("briefing " + osk::ToUtf8(Game::BriefingScreen::GetTitle()) + ", " +
        osk::ToUtf8(Game::BriefingScreen::GetCaption()) + ", against " + osk::ToUtf8(Game::BriefingScreen::GetOpponent()) +
        ", picture " + osk::ToUtf8(Game::BriefingScreen::GetPicturePath()) + "; match kind " +
        std::to_string(Game::MatchSetup::GetMatchKind()) + ", bot level " +
        (level != nullptr ? std::to_string(level->number) : std::string("none")));
}

// Composes the whole line anew each frame and compares it with the last one printed, so one
// comparison covers the page, game time, match state and result together.
void BriefingProbe::Update()
{
    if (!active || !te::Object::op_Implicit(navigator))
        return;
    Game::MatchRules* rules = Game::MatchRules::FindAny();
    // A scene without match rules counts as not running.
    const bool running = te::Object::op_Implicit(rules) && rules->IsRunning();
    started |= running;
    // Has to come before wasRunning is overwritten. For frames running, running, stopped the count
    // rises once, on the third, and stays there while the match is stopped.
    if (wasRunning && !running)
        ++ends;
    wasRunning = running;
    osk::ListObject* history = navigator->history;
    // The last entry of the history is taken as the page shown; with no history yet the report
    // says "none".
    const std::string page =
        history != nullptr && history->size > 0
            ? osk::ToUtf8((*static_cast<Game::ScreenPage**>(osk::ListElementAddress(history, history->size - 1)))->name)
            : std::string("none");
    // Stopped game time shows as a frame delta of zero.
    std::string report = "page " + page + ", game time " + (te::Time::get_deltaTime() > 0.0f ? "running" : "stopped") +
                         ", match " +
                         (running ? std::string("running") : started ? "ended " + std::to_string(ends) : "waiting");
    // The switch's first choice is the rated layout, and the title is read from the label that
    // belongs to the chosen layout.
    const bool rated = results->layoutSwitch->selected == 0;
    const std::string title = osk::ToUtf8((rated ? results->ratedTitle : results->unratedTitle)->GetText());
    // Any other text, such as that of a label not yet filled in, leaves the result out of the
    // line.
    if (title == "Victory" || title == "Defeat")
        report += std::string(", ") + (rated ? "rated" : "unrated") + " result " + title;
    if (lastReport == nullptr || osk::ToUtf8(lastReport) != report)
    {
        lastReport = osk::NewString(report);
        Say(report);
    }
}

// All fields are state of the current run, set from Awake on, so none is serialized. Ctor is
// registered under the runtime's own name for constructors.
OSK_DEFINE_CLASS(BriefingProbe, kPlayerTestScriptsImage, kPlayerTestScriptsNamespace)
{
    OSK_FIELD(active, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(started, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(wasRunning, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(ends, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(navigator, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(results, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(lastReport, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Awake);
    OSK_MESSAGE(Start);
    OSK_MESSAGE(Update);
}
} // namespace PlayerTests
