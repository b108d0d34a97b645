// Indicator widgets: two-state icons, option and list selectors that keep their selection while
// hidden, pips and pip bars that keep their value, centred icon rows, switch badges, elements
// that switch their object's activity, and the option companion.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Game/Interface/Widgets/IOptionCompanion.h"
#include "Game/Interface/Elements/UiActiveElement.h"
#include "Game/Interface/Widgets/UiIconRow.h"
#include "Game/Interface/Widgets/UiListSelector.h"
#include "Game/Interface/Widgets/UiOptionSelector.h"
#include "Game/Interface/Widgets/UiPipBar.h"
#include "Game/Interface/Widgets/UiSwitchBadge.h"
#include "Game/Interface/Widgets/UiToggleIcon.h"
#include "Game/Tests/Fixtures/InterfaceFixture.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/CoreModule/Object.h"

namespace gametests
{
// GameTests.OptionFollower: an option companion that logs "option <n>", "flag set" and
// "flag cleared".
struct OptionFollower : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);
    // Each method writes one line to the shared log, which TakeLog hands to the test, so both the
    // calls and their order can be compared.
    void SetOptionState(int32_t option) { Log().push_back("option " + std::to_string(option)); }
    void OnFlagSet() { Log().push_back("flag set"); }
    void OnFlagCleared() { Log().push_back("flag cleared"); }
};

// GameTests.NotAFollower: a behaviour of another kind.
struct NotAFollower : TevraEngine::ScriptBehaviour
{
    // It implements no companion interface, which makes it the wrong kind of object to hand to an
    // option selector.
    OSK_CLASS(TevraEngine::ScriptBehaviour);
};

OSK_DEFINE_CLASS(OptionFollower, kImageName, kNamespace)
{
    // Declaring the interface is what sets this class apart from NotAFollower; the selector test
    // expects calls to reach the one and a report for the other.
    d.Implements<Game::IOptionCompanion>();
    OSK_METHOD(SetOptionState, "option", osk::kVirtual);
    OSK_METHOD(OnFlagSet, osk::kVirtual);
    OSK_METHOD(OnFlagCleared, osk::kVirtual);
}

OSK_DEFINE_CLASS(NotAFollower, kImageName, kNamespace) {}
} // namespace gametests

namespace
{
namespace te = TevraEngine;
using Game::UiElement;
typedef std::vector<std::string> Lines;
// A list with commas, such as Shown{true, false}, needs parentheses around it inside EXPECT_EQ,
// because the preprocessor splits macro arguments at commas within braces.
typedef std::vector<bool> Shown;

class IndicatorWidgetTest : public InterfaceTest
{
protected:
    UiElement* Element(const char* name, te::Transform* parent = nullptr)
    {
        return MakeElement<UiElement>(name, "UiElement", parent, 0.0f, 0.0f, 0.0f);
    }
    template <class T>
    T* Widget(const char* name, const char* className)
    {
        // Each widget gets an object of its own, and its name is the one that appears in reports,
        // as with "Sound" in the toggle icon test.
        return AddGame<T>(*MakeGameObject(name), className);
    }
    // Visibility is asked through virtual dispatch, so an element with its own idea of being
    // visible gives its own answer.
    static bool IsShown(UiElement* element) { return osk::CallVirtual<&UiElement::IsVisible>(element); }
    // The results come back in the order of the arguments, so the expected values must be listed
    // in that same order.
    static Shown ShownOf(std::initializer_list<UiElement*> elements)
    {
        Shown shown;
        for (UiElement* element : elements)
            shown.push_back(IsShown(element));
        return shown;
    }
    static void SetVisible(UiElement* element, bool visible)
    {
        osk::CallVirtual<&UiElement::SetVisible>(element, visible);
    }
    // A pip with both looks as its children.
    Game::UiPip* Pip(const char* name, te::Transform* parent)
    {
        auto* pip = MakeElement<Game::UiPip>(name, "UiPip", parent, 0.0f, 0.0f, 0.0f);
        // The looks are parented to the pip and also stored in its fields, so hierarchy and
        // references agree.
        pip->offElement = Element("Off", TransformOf(pip));
        pip->onElement = Element("On", TransformOf(pip));
        return pip;
    }
    static osk::Array* PipArray(const std::vector<Game::UiPip*>& pips)
    {
        // The array has the exact length of the vector, and each pip keeps its index; the bar and
        // row tests depend on that order.
        osk::Array* array = osk::NewArray(Game::UiPip::GetClass(), static_cast<int64_t>(pips.size()));
        for (size_t i = 0; i < pips.size(); ++i)
            osk::ArrayElements<Game::UiPip*>(array)[i] = pips[i];
        return array;
    }
    // Per pip, whether its on look is shown; its off look must show the opposite while the pip is
    // shown, and neither may show while it is hidden.
    static Shown OnLooks(const std::vector<Game::UiPip*>& pips)
    {
        Shown on;
        for (Game::UiPip* pip : pips)
        {
            const bool pipShown = IsShown(pip);
            // Both looks must be set here. A shown pip that is on expects its off look hidden, one
            // that is off expects it shown, and a hidden pip expects it hidden. The on look is
            // left to the caller, which compares the returned values.
            EXPECT_EQ(IsShown(pip->offElement), pipShown && !IsShown(pip->onElement));
            on.push_back(IsShown(pip->onElement));
        }
        return on;
    }
};

TEST_F(IndicatorWidgetTest, AToggleIconShowsTheLookOfItsStateOnlyWhileShown)
{
    auto* icon = Widget<Game::UiToggleIcon>("Sound", "UiToggleIcon");
    icon->offElement = Element("Off");
    icon->onElement = Element("On");
    // The steps build on each other, so their order matters. The fourth sets the state to off
    // while the icon is hidden, and the fifth shows the icon and must find that stored state.
    struct Step
    {
        bool shownCall; // SetShown, else SetState
        bool value;
        Shown looks; // off, on
    } steps[] = {
        {true, true, {true, false}},    {false, true, {false, true}}, {true, false, {false, false}},
        {false, false, {false, false}}, {true, true, {true, false}},  {false, true, {false, true}},
    };
    for (const Step& step : steps)
    {
        if (step.shownCall)
            icon->SetShown(step.value);
        else
            icon->SetState(step.value);
        EXPECT_EQ(ShownOf({icon->offElement, icon->onElement}), step.looks)
            << (step.shownCall ? "shown " : "state ") << step.value;
    }
    // A missing look is reported and skipped.
    icon->onElement = nullptr;
    // The capture has to exist before the call whose report it should catch.
    LogCapture capture;
    icon->SetState(false);
    EXPECT_TRUE(capture.Contains("UiToggleIcon on \"Sound\" has no onElement to hide; it is skipped"))
        << capture.Text();
    // The icon was shown with its on look before this, so the off look can have appeared only
    // because SetState carried on after the report.
    EXPECT_TRUE(IsShown(icon->offElement));
}

TEST_F(IndicatorWidgetTest, AnOptionSelectorKeepsItsSelectionWhileHidden)
{
    auto* selector = Widget<Game::UiOptionSelector>("Difficulty", "UiOptionSelector");
    selector->frame = Element("Frame");
    std::vector<UiElement*> options = {Element("Easy"), Element("Normal"), Element("Hard")};
    // The selector brings its own array of three. The assertion ends the test before the loop can
    // write outside an array of another length.
    ASSERT_EQ(selector->options->length, 3u);
    for (size_t k = 0; k < 3; ++k)
        osk::ArrayElements<UiElement*>(selector->options)[k] = options[k];
    // The order is easy, normal, hard and then the frame, which follows whether the selector is
    // shown and not which option is selected.
    auto shown = [&] { return ShownOf({options[0], options[1], options[2], selector->frame}); };

    selector->SetShown(true);
    selector->Select(1);
    EXPECT_EQ(shown(), (Shown{false, true, false, true}));
    selector->SetShown(false);
    EXPECT_EQ(shown(), (Shown{false, false, false, false}));
    EXPECT_EQ(selector->selected, 1);
    // A true flag selects index 2 and a false one index 0, as the checks after showing again
    // confirm; the middle option cannot be reached this way.
    selector->SelectFromFlag(true); // hidden: stored, nothing shown
    EXPECT_EQ(shown(), (Shown{false, false, false, false}));
    selector->SetShown(true);
    EXPECT_EQ(shown(), (Shown{false, false, true, true}));
    selector->SelectFromFlag(false);
    EXPECT_EQ(shown(), (Shown{true, false, false, true}));
    // A missing option is skipped; an index past the options shows none of them.
    osk::ArrayElements<UiElement*>(selector->options)[1] = nullptr;
    // No option has index 5, so the remaining ones are hidden and the empty slot passed over,
    // while the frame stays because the selector is still shown.
    selector->Select(5);
    EXPECT_EQ(shown(), (Shown{false, false, false, true}));
}

TEST_F(IndicatorWidgetTest, AnOptionSelectorHandsItsSelectionToAnEnabledCompanion)
{
    ::GameObject& object = *MakeGameObject("Quality");
    // The selector and both companions sit on the same object.
    auto* selector = AddGame<Game::UiOptionSelector>(object, "UiOptionSelector");
    selector->frame = Element("Frame");
    // Without a companion nothing is forwarded or told.
    selector->SelectAndForward(1);
    selector->NotifyCompanion(true);
    EXPECT_EQ(gametests::TakeLog(), Lines{});

    auto* follower = AddTestScript<gametests::OptionFollower>(object, "OptionFollower");
    // The companion is an ordinary field that the test fills in; nothing was forwarded while it
    // was empty.
    selector->companion = follower;
    selector->SelectAndForward(2);
    selector->NotifyCompanion(true);
    selector->NotifyCompanion(false);
    te::Behaviour::set_enabled(follower, false);
    selector->SelectAndForward(0); // disabled: not forwarded, still selected
    // The log has a single option line: the forward of 2 got through and the one of 0 did not,
    // because the follower was disabled by then. The selection still moved to 0.
    EXPECT_EQ(gametests::TakeLog(), (Lines{"option 2", "flag set", "flag cleared"}));
    EXPECT_EQ(selector->selected, 0);

    selector->companion = AddTestScript<gametests::NotAFollower>(object, "NotAFollower");
    LogCapture capture;
    // The new companion is of the wrong kind, so the selector reports it, but it selects option 1
    // all the same.
    selector->SelectAndForward(1);
    EXPECT_TRUE(capture.Contains("has a companion that is not an option companion")) << capture.Text();
    EXPECT_EQ(selector->selected, 1);
}

TEST_F(IndicatorWidgetTest, AHiddenPipKeepsItsValueAndShowsItAgain)
{
    Game::UiPip* pip = Pip("Pip", nullptr);
    SetVisible(pip, true);
    pip->SetOn(true);
    EXPECT_EQ(OnLooks({pip}), Shown{true});
    SetVisible(pip, false);
    EXPECT_EQ(ShownOf({pip->offElement, pip->onElement}), (Shown{false, false}));
    pip->SetOn(false); // hidden: stored only
    EXPECT_EQ(ShownOf({pip->offElement, pip->onElement}), (Shown{false, false}));
    // IsOn answers from the stored value, so it is right even while neither look is shown.
    EXPECT_FALSE(pip->IsOn());
    SetVisible(pip, true);
    EXPECT_EQ(ShownOf({pip->offElement, pip->onElement}), (Shown{true, false}));
    // After this call the value and the looks disagree: IsOn says true while the off look is still
    // showing.
    pip->SetOnRaw(true); // stored only, whatever is shown
    EXPECT_TRUE(pip->IsOn());
    EXPECT_EQ(ShownOf({pip->offElement, pip->onElement}), (Shown{true, false}));
    // Looks are optional.
    pip->offElement = nullptr;
    // The value is already true from SetOnRaw, so SetOn has to refresh the looks even when the
    // value does not change, and do so without an off look.
    pip->SetOn(true);
    EXPECT_TRUE(IsShown(pip->onElement));
}

TEST_F(IndicatorWidgetTest, APipBarTurnsOnItsFirstPipsAndKeepsTheValueAcrossHiding)
{
    auto* bar = MakeElement<Game::UiPipBar>("Level", "UiPipBar", nullptr, 0.0f, 0.0f, 0.0f);
    std::vector<Game::UiPip*> pips;
    for (int i = 0; i < 5; ++i)
        pips.push_back(Pip("Pip", TransformOf(bar)));
    bar->pips = PipArray(pips);
    SetVisible(bar, true);
    // A value of 2 turns on the pips with an index below 2, the first two.
    bar->SetValue(2);
    EXPECT_EQ(OnLooks(pips), (Shown{true, true, false, false, false}));
    SetVisible(bar, false);
    for (Game::UiPip* pip : pips)
        EXPECT_FALSE(IsShown(pip));
    // OnLooks also checks the off looks, so this confirms that hiding the bar left neither look of
    // a pip showing.
    EXPECT_EQ(OnLooks(pips), (Shown{false, false, false, false, false}));
    SetVisible(bar, true);
    EXPECT_EQ(OnLooks(pips), (Shown{true, true, false, false, false}));
    // Values outside 0 to 5 behave like the nearest end: 9 turns on all five pips and -1 none.
    struct Case
    {
        int32_t value;
        Shown on;
    } cases[] = {{0, {false, false, false, false, false}},
                 {5, {true, true, true, true, true}},
                 {9, {true, true, true, true, true}},
                 {-1, {false, false, false, false, false}}};
    for (const Case& c : cases)
    {
        bar->SetValue(c.value);
        EXPECT_EQ(OnLooks(pips), c.on) << c.value;
    }
}

TEST_F(IndicatorWidgetTest, AnIconRowCentresItsShownIconsAndHighlightsOne)
{
    auto* row = Widget<Game::UiIconRow>("Row", "UiIconRow");
    // With n icons shown, icon i stands at (i - (n - 1) / 2) * spacing. Three icons at 40 give
    // -40, 0 and 40.
    row->spacing = 40.0f;
    std::vector<Game::UiPip*> icons;
    for (int i = 0; i < 5; ++i)
        icons.push_back(Pip("Icon", TransformOf(row)));
    row->icons = PipArray(icons);
    row->SetCount(3);
    EXPECT_EQ(ShownOf({icons[0], icons[1], icons[2], icons[3], icons[4]}), (Shown{true, true, true, false, false}));
    const float x[3] = {-40.0f, 0.0f, 40.0f};
    // Just the three shown icons are checked; the places of the hidden ones are not part of the
    // test.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(icons[i]->GetLocalPosition().x, x[i]) << i;
    // Highlighting uses the on look of the pip: icon 1 turns on, and the other shown icons keep
    // their off look.
    row->Highlight(1);
    EXPECT_EQ(OnLooks(icons), (Shown{false, true, false, false, false}));
    // With two icons no icon sits in the middle: the places are -0.5 * 40 = -20 and 0.5 * 40 = 20,
    // so icon 0 has to move from -40.
    row->SetCount(2);
    EXPECT_FLOAT_EQ(icons[0]->GetLocalPosition().x, -20.0f);
    EXPECT_FLOAT_EQ(icons[1]->GetLocalPosition().x, 20.0f);
    // A count of zero is valid and hides the whole row, including the highlighted icon.
    row->SetCount(0);
    EXPECT_EQ(ShownOf({icons[0], icons[1], icons[2], icons[3], icons[4]}), (Shown{false, false, false, false, false}));
}

TEST_F(IndicatorWidgetTest, AListSelectorShowsItsSelectedItemOnlyWhileShown)
{
    auto* list = MakeElement<Game::UiListSelector>("List", "UiListSelector", nullptr, 0.0f, 0.0f, 0.0f);
    // The middle entry is null on purpose: the selector has to step over it when it shows or hides
    // its items.
    std::vector<UiElement*> items = {Element("A"), nullptr, Element("C")};
    for (UiElement* item : items)
        osk::ListAdd(list->items, &item);
    // Just items 0 and 2 are read, because there is no element at index 1 to ask.
    auto shown = [&] { return ShownOf({items[0], items[2]}); };
    // The list was never shown explicitly; it starts out visible, so the selection takes effect at
    // once.
    list->Select(2);
    EXPECT_EQ(shown(), (Shown{false, true}));
    SetVisible(list, false);
    EXPECT_EQ(shown(), (Shown{false, false}));
    list->Select(0); // hidden: stored, nothing shown
    EXPECT_EQ(shown(), (Shown{false, false}));
    SetVisible(list, true);
    EXPECT_EQ(shown(), (Shown{true, false}));
    EXPECT_TRUE(IsShown(list));
    list->HideAll();
    EXPECT_EQ(shown(), (Shown{false, false}));
    // HideAll hides the items but leaves the selected index as it was.
    EXPECT_EQ(list->selected, 0);
}

TEST_F(IndicatorWidgetTest, ASwitchBadgeShowsItsPlainLookAndSwitchAndSwapsLooksWhenHighlighted)
{
    auto* badge = Widget<Game::UiSwitchBadge>("Badge", "UiSwitchBadge");
    badge->first = Element("Plain");
    badge->second = Element("Bright");
    auto* levels = MakeElement<Game::UiSwitch>("Levels", "UiSwitch", nullptr, 0.0f, 0.0f, 0.0f);
    levels->children = osk::NewList(osk::GetListClass(UiElement::GetClass()));
    std::vector<UiElement*> children = {Element("One"), Element("Two")};
    for (UiElement* child : children)
        osk::ListAdd(levels->children, &child);
    // The badge does not create its switch; the test links one whose list of children is already
    // filled.
    badge->switchElement = levels;
    badge->Show(true);
    // The badge passes the index on to its switch, so the second child is shown and the first
    // hidden.
    badge->Select(1);
    EXPECT_EQ(ShownOf({badge->first, badge->second, levels, children[0], children[1]}),
              (Shown{true, false, true, false, true}));
    // Highlighting swaps the two looks: the first is hidden as the second appears, so they are
    // never both on here.
    badge->SetHighlighted(true);
    EXPECT_EQ(ShownOf({badge->first, badge->second}), (Shown{false, true}));
    badge->Show(false);
    // Hiding covers the highlighted look as well as the switch, and the switch in turn hides its
    // selected child.
    EXPECT_EQ(ShownOf({badge->first, badge->second, levels, children[1]}), (Shown{false, false, false, false}));
}

TEST_F(IndicatorWidgetTest, AnActiveElementSwitchesItsObjectWithItsVisibility)
{
    auto* element = MakeElement<Game::UiActiveElement>("Spinner", "UiActiveElement", nullptr, 0.0f, 0.0f, 0.0f);
    // The object is fetched before the element is hidden and used for both checks.
    te::GameObject* object = te::Component::get_gameObject(element);
    SetVisible(element, false);
    EXPECT_FALSE(te::GameObject::get_activeSelf(object));
    EXPECT_FALSE(IsShown(element));
    // The object is inactive at this point, so SetVisible has to work on an element whose object
    // is switched off.
    SetVisible(element, true);
    EXPECT_TRUE(te::GameObject::get_activeSelf(object));
    EXPECT_TRUE(IsShown(element));
}
} // namespace
