// Small components of the build screens and the battlefield: the research entry button showing a
// record's state on real text meshes, numbers through text patterns (and patterns that cannot
// take one), the element selector, static targets answering like units, the ping-pong progress
// driver on game time, and the removal watcher switching its target off.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>
#include "Game/Interface/Meshes/ProgressMesh.h"
#include "Game/Units/Common/ElementSelector.h"
#include "Game/Units/Common/ITarget.h"
#include "Game/Units/Effects/ProgressPingPong.h"
#include "Game/Units/Spawning/RemovalWatcher.h"
#include "Game/Units/Structures/ResearchItemButton.h"
#include "Game/Units/Structures/StaticTarget.h"
#include "Game/Units/Common/ValueLabel.h"
#include "Game/Tests/Fixtures/LabelWidgetFixture.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Time.h"

namespace gametests
{
// The fractions a recording progress mesh was given, in order.
std::vector<float>& Fractions()
{
    // One list serves the mesh that writes it and the fixture that reads it. It lasts for the
    // whole test run, so a reader has to clear it before the frame it wants to look at.
    static std::vector<float> fractions;
    return fractions;
}

// GameTests.RecordingProgress: a progress mesh that records each fraction.
struct RecordingProgress : Game::ProgressMesh
{
    OSK_CLASS(Game::ProgressMesh);
    // The driver reaches this through the virtual call on ProgressMesh, so what is recorded is
    // exactly what a real mesh would have been given.
    void SetProgress(float fraction) { Fractions().push_back(fraction); }
};

// GameTests.SwitchedLamp: overrides an inherited operation, then adds its switch and a second
// operation of the same shape; only the switch is the switch-off.
struct SwitchedLamp : Game::BehaviourBase
{
    OSK_CLASS(Game::BehaviourBase);
    // Each operation writes its own word to the shared log, so a test can tell which one was
    // called and with what flag.
    void SetActive(bool value) { Log().push_back(std::string("active ") + (value ? "1" : "0")); }
    void SetLit(bool lit) { Log().push_back(std::string("lit ") + (lit ? "1" : "0")); }
    void SetBlinking(bool blinking) { Log().push_back(std::string("blinking ") + (blinking ? "1" : "0")); }
};

// GameTests.LevelDial: its first added operation takes a number, not a flag.
struct LevelDial : Game::BehaviourBase
{
    OSK_CLASS(Game::BehaviourBase);
    void SetLevel(int32_t level) { Log().push_back("level " + std::to_string(level)); }
    void SetLit(bool lit) { Log().push_back(std::string("lit ") + (lit ? "1" : "0")); }
};

// GameTests.PlainMarker: adds no virtual operation at all.
struct PlainMarker : Game::BehaviourBase
{
    OSK_CLASS(Game::BehaviourBase);
};

OSK_DEFINE_CLASS(RecordingProgress, kImageName, kNamespace)
{
    OSK_METHOD(SetProgress, "fraction", osk::kVirtual);
}

OSK_DEFINE_CLASS(SwitchedLamp, kImageName, kNamespace)
{
    // This has the name of an operation BehaviourBase already has, so it overrides that one and
    // does not count as added. SetLit is then the first added operation and the one the removal
    // watcher calls; putting SetBlinking ahead of it would change which is picked.
    OSK_METHOD(SetActive, "value", osk::kVirtual);
    OSK_METHOD(SetLit, "lit", osk::kVirtual);
    OSK_METHOD(SetBlinking, "blinking", osk::kVirtual);
}

OSK_DEFINE_CLASS(LevelDial, kImageName, kNamespace)
{
    // SetLevel stands before SetLit on purpose. The watcher looks at the first added operation
    // alone: it reports that this one does not fit and does not go on to SetLit, although that
    // would.
    OSK_METHOD(SetLevel, "level", osk::kVirtual);
    OSK_METHOD(SetLit, "lit", osk::kVirtual);
}

// The empty body registers nothing, so the watcher finds no operation to call on it.
OSK_DEFINE_CLASS(PlainMarker, kImageName, kNamespace) {}
} // namespace gametests

namespace
{
namespace te = TevraEngine;
using Game::ResearchItemButton;
using Game::ResearchRecord;
using Game::ResearchState;
using Game::UiElement;
using Game::UiLabel;
typedef std::vector<std::string> Lines;

// Builds the components on real labels and elements and reads back what they show. Parts are wired
// straight into the public fields, which lets a test leave one out to see how its absence is
// reported.
class ResearchComponentTest : public LabelWidgetTest
{
protected:
    // Makes a button with all five of its parts. Its object is called Armour, the name its error
    // messages carry.
    ResearchItemButton* Button()
    {
        auto* button = Widget<ResearchItemButton>("Armour", "ResearchItemButton");
        button->normalLook = Element("Normal");
        button->selectedLook = Element("Selected");
        button->extraElement = Element("Extra");
        button->nameLabel = Label("Name");
        button->statusLabel = Label("Status");
        return button;
    }
    static ResearchRecord* Record(ResearchState state, int32_t progress)
    {
        ResearchRecord* record = ResearchRecord::New(osk::NewString("Armour"));
        record->state = state;
        record->progress = progress;
        return record;
    }
    // The glyph quads a text makes: one per character that is not a space.
    static int Printed(const std::string& text)
    {
        // Counts bytes, not characters, and leaves out nothing but the space itself, so it fits
        // the plain ASCII texts used here.
        return static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) { return c != ' '; }));
    }
    static void ExpectColour(te::Color actual, te::Color expected, const std::string& what)
    {
        // The components are compared exactly: a colour is handed on unchanged, with no arithmetic
        // that could round it.
        EXPECT_EQ(actual.r, expected.r) << what;
        EXPECT_EQ(actual.g, expected.g) << what;
        EXPECT_EQ(actual.b, expected.b) << what;
        EXPECT_EQ(actual.a, expected.a) << what;
    }
    // Runs one frame and gives the fraction it recorded (NaN for none).
    float FrameFraction()
    {
        // Fractions of earlier frames are dropped first, so an empty list afterwards means the
        // driver stayed silent. NaN stands for that because it equals nothing, itself included,
        // and so fails comparisons with a real fraction.
        gametests::Fractions().clear();
        RunFrame();
        return gametests::Fractions().empty() ? std::nanf("") : gametests::Fractions().back();
    }
};

TEST_F(ResearchComponentTest, AResearchButtonShowsEachRecordStateInTextColourAndBrightness)
{
    ResearchItemButton* button = Button();
    button->SetName(osk::NewString("Armour"));
    EXPECT_EQ(TextOf(button->nameLabel), "Armour");
    // The percentage appears only for research in progress: a finished record at 30 still shows
    // the done text. The name is at full brightness for finished research and at 0.4 otherwise.
    // The last case brings the button back from another state to a percentage, and the checks
    // after the loop build on it.
    struct Case
    {
        ResearchState state;
        int32_t progress;
        const char* status;
        te::Color colour;
        float nameAlpha;
    } cases[] = {
        {ResearchState::InProgress, 30, "30%", ResearchItemButton::kInProgressColour, 0.4f},
        {ResearchState::Done, 30, ResearchItemButton::kDoneText, ResearchItemButton::kDoneColour, 1.0f},
        {ResearchState::NotStarted, 0, ResearchItemButton::kNotStartedText, ResearchItemButton::kNotStartedColour, 0.4f},
        {ResearchState::InProgress, 100, "100%", ResearchItemButton::kInProgressColour, 0.4f},
    };
    for (const Case& c : cases)
    {
        const std::string what = std::string(Game::ResearchStateName(c.state)) + " " + std::to_string(c.progress);
        button->ShowResearch(Record(c.state, c.progress));
        EXPECT_EQ(TextOf(button->statusLabel), c.status) << what;
        // Counting the quads shows that the mesh was rebuilt along with the text: 3 for "30%" and
        // 4 for "100%".
        EXPECT_EQ(QuadsOf(button->statusLabel), Printed(c.status)) << what;
        ExpectColour(ColourOf(button->statusLabel), c.colour, what);
        EXPECT_EQ(button->nameLabel->GetAlpha(), c.nameAlpha) << what;
    }
    // The colours are those of the class, not of the label's defaults.
    ExpectColour(ResearchItemButton::kInProgressColour, te::Color{1.0f, 1.0f, 0.6f, 1.0f}, "in progress");
    ExpectColour(ResearchItemButton::kDoneColour, te::Color{0.6f, 1.0f, 0.6f, 1.0f}, "done");
    ExpectColour(ResearchItemButton::kNotStartedColour, te::Color{1.0f, 0.6f, 0.6f, 1.0f}, "not started");

    // A state outside the known ones changes nothing; a missing record is reported.
    button->ShowResearch(Record(static_cast<ResearchState>(7), 55));
    // These are the text and brightness of the last case in the table, untouched by the unknown
    // state.
    EXPECT_EQ(TextOf(button->statusLabel), "100%");
    EXPECT_EQ(button->nameLabel->GetAlpha(), 0.4f);
    LogCapture capture;
    button->ShowResearch(nullptr);
    EXPECT_TRUE(capture.Contains("ResearchItemButton on \"Armour\" has no research record to show")) << capture.Text();
    // The missing record is reported before anything is written, so the button goes on showing the
    // previous one.
    EXPECT_EQ(TextOf(button->statusLabel), "100%");
}

TEST_F(ResearchComponentTest, AResearchButtonShowsTheLookOfItsSelectionOnlyWhileShown)
{
    ResearchItemButton* button = Button();
    // The flags come in this order: normal look, selected look, name, status, extra element. The
    // first two are never both set.
    auto all = [&] {
        return ShownOf({button->normalLook, button->selectedLook, button->nameLabel, button->statusLabel,
                        button->extraElement});
    };
    // The choice is made before the button is shown and has to decide which look appears then.
    button->SetSelected(true);
    button->SetVisible(true);
    EXPECT_EQ(all(), (Shown{false, true, true, true, true}));
    button->SetVisible(false);
    EXPECT_EQ(all(), (Shown{false, false, false, false, false}));
    button->SetSelected(false);
    // Deselecting has just brought up the normal look, so the button is hidden once more to get
    // back to nothing shown.
    button->SetVisible(false);
    EXPECT_EQ(all(), (Shown{false, false, false, false, false}));
    // Selecting swaps the looks whatever the button's own visibility.
    button->SetSelected(true);
    // The selected look comes up alone. The labels and the extra element follow the button's
    // visibility and stay hidden.
    EXPECT_EQ(all(), (Shown{false, true, false, false, false}));
    button->SetVisible(true);
    button->SetSelected(false);
    EXPECT_EQ(all(), (Shown{true, false, true, true, true}));
}

TEST_F(ResearchComponentTest, AResearchButtonWithoutItsLabelsReportsThemAndKeepsWorking)
{
    ResearchItemButton* button = Button();
    // Two of the five parts are taken away; the others stay wired to show that the calls get past
    // the gaps.
    button->statusLabel = nullptr;
    button->nameLabel = nullptr;
    LogCapture capture;
    button->ShowResearch(Record(ResearchState::InProgress, 30));
    button->SetStatusText(osk::NewString("Locked"));
    button->SetVisible(true);
    EXPECT_TRUE(capture.Contains("ResearchItemButton on \"Armour\" has no statusLabel")) << capture.Text();
    EXPECT_TRUE(capture.Contains("ResearchItemButton on \"Armour\" has no nameLabel")) << capture.Text();
    // SetVisible has to carry on after each missing label, or the extra element would stay hidden.
    EXPECT_EQ(ShownOf({button->normalLook, button->extraElement}), (Shown{true, true}));

    // A label whose object has no font builds nothing but keeps the text.
    button->statusLabel = Label("Fontless", nullptr, false);
    button->ShowResearch(Record(ResearchState::Done, 100));
    // The text is stored on the label apart from its mesh, so it can be read back although no quad
    // was built.
    EXPECT_EQ(TextOf(button->statusLabel), ResearchItemButton::kDoneText);
    EXPECT_EQ(QuadsOf(button->statusLabel), 0);
}

TEST_F(ResearchComponentTest, AValueLabelFillsItsPatternAndRefusesPatternsThatCannotTakeANumber)
{
    auto* value = Widget<Game::ValueLabel>("Credits", "ValueLabel");
    value->label = Label("Text");
    // Nothing has set the pattern yet, so the component brings its own default.
    ASSERT_NE(value->pattern, nullptr);
    EXPECT_EQ(osk::ToUtf8(value->pattern), Game::ValueLabel::kDefaultPattern);
    // The order of the cases matters, because a refused pattern must leave the label as it was:
    // the four failing ones expect the 2147483647 of the last success. They have an index with no
    // argument, a brace left open, an unknown format letter and no pattern at all. In the last
    // case doubled braces print as single ones, so "{{{0}}}" with 3 gives "{3}".
    struct Case
    {
        const char* pattern; // null: none
        int32_t value;
        const char* text;    // what the label shows after it
        const char* logged;  // the error, or null for none
    } cases[] = {
        {"{0}", 42, "42", nullptr},
        {"{0}", -7, "-7", nullptr},
        {"x{0} credits", 1250, "x1250 credits", nullptr},
        {"{0:N0}", 1234567, "1,234,567", nullptr},
        {"{0}", 2147483647, "2147483647", nullptr},
        {"{1}", 5, "2147483647", "cannot fill its pattern \"{1}\" with 5"},
        {"{0", 5, "2147483647", "cannot fill its pattern \"{0\" with 5"},
        {"{0:Q}", 5, "2147483647", "cannot fill its pattern \"{0:Q}\" with 5"},
        {nullptr, 5, "2147483647", "ValueLabel on \"Credits\" has no pattern; the text is left as it was"},
        {"{{{0}}}", 3, "{3}", nullptr},
    };
    for (const Case& c : cases)
    {
        value->pattern = c.pattern != nullptr ? osk::NewString(c.pattern) : nullptr;
        // A new capture for each case keeps earlier errors out of it, so a case that should
        // succeed can demand an empty log.
        LogCapture capture;
        value->SetValue(c.value);
        const std::string what = std::string(c.pattern != nullptr ? c.pattern : "<none>") + " " + std::to_string(c.value);
        EXPECT_EQ(TextOf(value->label), c.text) << what;
        // For "x1250 credits" this is 12: thirteen characters less the space.
        EXPECT_EQ(QuadsOf(value->label), Printed(c.text)) << what;
        if (c.logged != nullptr)
            EXPECT_TRUE(capture.Contains(c.logged)) << what << ": " << capture.Text();
        else
            EXPECT_EQ(capture.Text(), "") << what;
    }
    value->pattern = osk::NewString("{0}");
    // With a good pattern but no label, the number itself goes into the error, so the lost value
    // can be read from the log.
    value->label = nullptr;
    LogCapture capture;
    value->SetValue(9);
    EXPECT_TRUE(capture.Contains("ValueLabel on \"Credits\" has no label to show 9 on")) << capture.Text();
}

TEST_F(ResearchComponentTest, AnElementSelectorShowsOnlyItsSelectedChildEvenWhenSelectedWhileHidden)
{
    // The selector has four entries of which the second is empty, so index 1 is valid for the
    // array but leads to no element.
    auto* selector = MakeElement<Game::ElementSelector>("Tier", "ElementSelector");
    std::vector<UiElement*> children = {Element("One", TransformOf(selector)), nullptr,
                                        Element("Three", TransformOf(selector)),
                                        Element("Four", TransformOf(selector))};
    selector->children = osk::NewArray(UiElement::GetClass(), static_cast<int64_t>(children.size()));
    for (size_t k = 0; k < children.size(); ++k)
        osk::ArrayElements<UiElement*>(selector->children)[k] = children[k];
    // The empty entry is left out here, so the three flags stand for indexes 0, 2 and 3.
    auto shown = [&] { return ShownOf({children[0], children[2], children[3]}); };

    // The field is written directly, without Select, to show that becoming visible applies
    // whatever is selected at that time.
    selector->selected = 2;
    SetVisible(selector, true);
    EXPECT_EQ(shown(), (Shown{false, true, false}));
    EXPECT_TRUE(IsShown(selector));
    SetVisible(selector, false);
    EXPECT_EQ(shown(), (Shown{false, false, false}));
    EXPECT_FALSE(IsShown(selector));
    selector->Select(3); // hidden: the chosen child shows anyway
    EXPECT_EQ(shown(), (Shown{false, false, true}));
    // Selecting shows the child but leaves the selector's own visibility alone.
    EXPECT_FALSE(IsShown(selector));
    SetVisible(selector, true);
    EXPECT_EQ(shown(), (Shown{false, false, true}));
    // The empty entry and indexes outside the children show none, and are kept.
    for (int32_t index : {1, 4, -1})
    {
        // Index 1 is the empty entry, 4 is one past the last and -1 lies before the first. All
        // three hide the child that was showing.
        selector->Select(index);
        EXPECT_EQ(shown(), (Shown{false, false, false})) << index;
        // The index is stored as given, neither clamped nor reset.
        EXPECT_EQ(selector->selected, index);
    }
    // Even without an array both showing and selecting must go through, and the selector's own
    // visibility still changes.
    selector->children = nullptr;
    SetVisible(selector, true);
    selector->Select(0);
    EXPECT_TRUE(IsShown(selector));
}

TEST_F(ResearchComponentTest, AStaticTargetAnswersTheTargetQueriesLikeAUnit)
{
    ::GameObject& wallObject = *MakeGameObject("Wall");
    // The wall is a plain component and the mech a combat unit. Both are asked through ITarget
    // alone, as code that aims at targets would do.
    auto* wall = AddGame<Game::StaticTarget>(wallObject, "StaticTarget");
    te::GameObject::set_layer(te::Component::get_gameObject(wall), 13);
    SetTag(wallObject, "Player");
    ::GameObject& mechObject = *MakeGameObject("Mech");
    auto* mech = AddTestScript<gametests::Unit>(mechObject, "Unit");
    mech->subKind = 4;
    te::GameObject::set_layer(te::Component::get_gameObject(mech), 18);
    SetTag(mechObject, "Respawn");

    struct Case
    {
        osk::Object* object;
        int32_t layer;
        const char* tag;
        int32_t subKind;
    } cases[] = {{wall, 13, "Player", -1}, {mech, 18, "Respawn", 4}};
    for (const Case& c : cases)
    {
        // IsInstance gives null for an object that does not implement the interface, so the
        // assertion also proves that both classes do. The calls below then go to the object's own
        // version of each query.
        auto* target = static_cast<Game::ITarget*>(osk::IsInstance(c.object, Game::ITarget::GetClass()));
        ASSERT_NE(target, nullptr) << c.tag;
        EXPECT_EQ(osk::CallVirtual<&Game::ITarget::GetLayer>(target), c.layer);
        EXPECT_EQ(osk::ToUtf8(osk::CallVirtual<&Game::ITarget::GetTag>(target)), c.tag);
        // The cast from the plain object holds because both entries of the table are components.
        EXPECT_EQ(osk::CallVirtual<&Game::ITarget::GetTransform>(target),
                  te::Component::get_transform(static_cast<te::Component*>(c.object)));
        EXPECT_EQ(osk::CallVirtual<&Game::ITarget::GetSubKind>(target), c.subKind);
    }
    // The wall answered -1 above because its field starts that way; once the field is set, the
    // query follows it.
    wall->subKind = 2;
    EXPECT_EQ(osk::CallVirtual<&Game::ITarget::GetSubKind>(static_cast<Game::ITarget*>(
                  osk::IsInstance(wall, Game::ITarget::GetClass()))),
              2);
}

TEST_F(ResearchComponentTest, APingPongDriverRaisesAndLowersItsProgressOnGameTime)
{
    auto* driver = Widget<Game::ProgressPingPong>("Pulse", "ProgressPingPong");
    driver->target = AddTestScript<gametests::RecordingProgress>(*MakeGameObject("Ring"), "RecordingProgress");
    // Per frame, the fraction is the game time folded into 0..1..0 over two seconds.
    bool rose = false;
    bool fell = false;
    // A start value below 0 marks that there is no earlier fraction yet, so the first frame counts
    // neither as a rise nor as a fall.
    float previous = -1.0f;
    for (int frame = 0; frame < 120; ++frame)
    {
        const float fraction = FrameFraction();
        // The time is read after the frame has run, so it is the same game time the driver used.
        const float time = te::Time::get_time();
        const float folded = std::fmod(time, 2.0f);
        // The first second rises and the next one falls: a time of 1.5 gives 2 - 1.5 = 0.5, and
        // 2.25 folds to 0.25 and rises again. A frame without a fraction gives NaN and fails here
        // too.
        ASSERT_NEAR(fraction, folded <= 1.0f ? folded : 2.0f - folded, 1e-4f) << "time " << time;
        ASSERT_GE(fraction, 0.0f);
        ASSERT_LE(fraction, 1.0f);
        rose = rose || (previous >= 0.0f && fraction > previous);
        fell = fell || (previous >= 0.0f && fraction < previous);
        previous = fraction;
    }
    EXPECT_TRUE(rose);
    EXPECT_TRUE(fell);
    // A paused game holds the fraction.
    te::Time::set_timeScale(0.0f);
    const float held = FrameFraction();
    // The driver still reports while the game is paused. Had it gone silent, both values would be
    // NaN and would not compare equal.
    EXPECT_EQ(FrameFraction(), held);
    // The time scale is global, so it is put back for whatever runs next.
    te::Time::set_timeScale(1.0f);

    // Without a target the driver reports it once and does nothing.
    driver->target = nullptr;
    LogCapture capture;
    EXPECT_TRUE(std::isnan(FrameFraction()));
    // With the frame above this makes four frames without a target, enough for a report made in
    // each of them to be noticed.
    RunFrames(3);
    const std::string missing = "ProgressPingPong on \"Pulse\" has no target to drive";
    const std::string text = capture.Text();
    EXPECT_NE(text.find(missing), std::string::npos) << text;
    // The second search starts one character after the first match, so it finds the message only
    // if it was logged again.
    EXPECT_EQ(text.find(missing, text.find(missing) + 1), std::string::npos) << text;
}

TEST_F(ResearchComponentTest, ARemovalWatcherSwitchesItsTargetOffWhenTheUnitLeavesPlay)
{
    auto* unit = AddTestScript<gametests::Unit>(*MakeGameObject("Mech"), "Unit");
    auto* watcher = Widget<Game::RemovalWatcher>("Watcher", "RemovalWatcher");
    // Both fields are set before the first frame, because the watcher looks for its unit when it
    // starts.
    watcher->unit = unit;
    watcher->target = AddTestScript<gametests::SwitchedLamp>(*MakeGameObject("Lamp"), "SwitchedLamp");
    // This frame lets the watcher start and begin to listen. Starting alone must not switch the
    // lamp.
    RunFrame();
    EXPECT_EQ(gametests::TakeLog(), Lines{});
    // No frame is run between the removal and the check, so the lamp is switched within this call.
    osk::CallVirtual<&Game::CombatUnit::RemoveFromPlay>(static_cast<Game::CombatUnit*>(unit));
    // The switch the lamp adds, not the operation it overrides nor the one after the switch.
    EXPECT_EQ(gametests::TakeLog(), Lines{"lit 0"});

    // Targets without a one-flag switch are reported and left alone.
    struct Case
    {
        const char* className;
        const char* logged;
    } cases[] = {
        {"LevelDial", "the target's class GameTests.LevelDial adds SetLevel, which does not take one flag"},
        {"PlainMarker", "the target's class GameTests.PlainMarker adds no virtual operation"},
    };
    // The watcher and its unit are kept and only the target changes: the watcher reads its target
    // when the unit leaves, not when it starts. The same unit can be removed again for each case.
    for (const Case& c : cases)
    {
        // The script is added through a template, so the C++ type has to be chosen here to match
        // the class name in the table.
        if (std::string(c.className) == "LevelDial")
            watcher->target = AddTestScript<gametests::LevelDial>(*MakeGameObject("Dial"), c.className);
        else
            watcher->target = AddTestScript<gametests::PlainMarker>(*MakeGameObject("Marker"), c.className);
        LogCapture capture;
        osk::CallVirtual<&Game::CombatUnit::RemoveFromPlay>(static_cast<Game::CombatUnit*>(unit));
        EXPECT_TRUE(capture.Contains(c.logged)) << capture.Text();
        // A target that does not fit is reported but none of its operations is called, not even
        // the SetLit that LevelDial has in second place.
        EXPECT_EQ(gametests::TakeLog(), Lines{}) << c.className;
    }
    watcher->target = nullptr;
    {
        LogCapture capture;
        osk::CallVirtual<&Game::CombatUnit::RemoveFromPlay>(static_cast<Game::CombatUnit*>(unit));
        EXPECT_TRUE(capture.Contains("RemovalWatcher on \"Watcher\" has no target to switch off")) << capture.Text();
    }

    // Without a unit there is nothing to hear; it is reported when the watcher starts.
    auto* idle = Widget<Game::RemovalWatcher>("Idle", "RemovalWatcher");
    idle->target = AddTestScript<gametests::SwitchedLamp>(*MakeGameObject("Lamp"), "SwitchedLamp");
    // The capture has to be in place before the watcher's first frame, since that is when the
    // missing unit is reported.
    LogCapture capture;
    RunFrame();
    EXPECT_TRUE(capture.Contains("RemovalWatcher on \"Idle\" has no unit to watch")) << capture.Text();
    // The lamp is wired but must stay as it is: a missing unit does not count as one that has left
    // play.
    EXPECT_EQ(gametests::TakeLog(), Lines{});
}
} // namespace
