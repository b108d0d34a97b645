// What the tutorial shows: each step writes on its label of the tutorial panel and shows that
// label's page alone; the strength step's counter reads "<strength> / <target>" and follows the
// side's strength; a counter pattern the step cannot fill is reported and leaves the text as it
// was; the sequence hides its panel when it wakes.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Game/Battle/Commanders/TeamInfo.h"
#include "Game/Interface/Elements/UiSwitch.h"
#include "Game/Screens/Match/SideResources.h"
#include "Game/Tests/Fixtures/LabelWidgetFixture.h"
#include "Game/Units/Tutorial/BuildStep.h"
#include "Game/Units/Battlefield/ControlArea.h"
#include "Game/Units/Tutorial/StrengthStep.h"
#include "Game/Units/Tutorial/TutorialPanel.h"
#include "Game/Units/Tutorial/TutorialSequence.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace
{
namespace te = TevraEngine;
using Game::TutorialPanel;
typedef std::vector<bool> Shown;

// The labels are widgets under one page switch, so a test reads both the text a step wrote and
// which page is visible. No step is handed the panel, the side or the economy; tests call Begin by
// hand and run no frames.
class TutorialPanelTest : public LabelWidgetTest
{
protected:
    void SetUp() override
    {
        LabelWidgetTest::SetUp();
        ::GameObject& sideObject = *MakeGameObject("Blue");
        SetTag(sideObject, "Player");
        side = AddGame<Game::TeamInfo>(sideObject, "TeamInfo");
        ::GameObject& economyObject = *MakeGameObject("Economy");
        SetTag(economyObject, "Player");
        economy = AddGame<Game::SideResources>(economyObject, "SideResources");
        economy->team = side;

        panel = Widget<TutorialPanel>("Panel", "TutorialPanel");
        pages = MakeElement<Game::UiSwitch>("Pages", "UiSwitch");
        pages->children = osk::NewList(osk::GetListClass(Game::UiElement::GetClass()));
        // Page 0 shows nothing: an empty entry; then the message, the counter and the hint.
        Game::UiElement* none = nullptr;
        // ListAdd takes the address of the element, so even the null entry needs a named variable.
        // With it at index 0 the message lands on 1, the counter on 2 and the hint on 3; left out,
        // every label would move down one page number.
        osk::ListAdd(pages->children, &none);
        panel->messageLabel = Label("Message", TransformOf(pages));
        panel->counterLabel = Label("Counter", TransformOf(pages));
        panel->hintLabel = Label("Hint", TransformOf(pages));
        for (Game::UiElement* page : PageElements())
            osk::ListAdd(pages->children, &page);
        panel->pages = pages;
    }
    // Both the switch's list and PagesShown are built from this order, so position i here is page
    // i + 1 of the switch. The labels must be assigned on the panel before the first call.
    std::vector<Game::UiElement*> PageElements() const
    {
        return {panel->messageLabel.Get(), panel->counterLabel.Get(), panel->hintLabel.Get()};
    }
    // Message, counter, hint.
    Shown PagesShown() const
    {
        Shown shown;
        for (Game::UiElement* page : PageElements())
            shown.push_back(IsShown(page));
        return shown;
    }
    template <class T>
    T* Step(const char* className)
    {
        ::GameObject& object = *MakeGameObject(className);
        SetTag(object, "Player");
        return AddGame<T>(object, className);
    }
    // The value is stored before the event is raised, so a listener sees the same number whether
    // it reads the argument or asks the side.
    void Strength(int32_t value)
    {
        side->SetStrength(value);
        side->StrengthChanged.Raise(side, value);
    }

    Game::TeamInfo* side = nullptr;
    Game::SideResources* economy = nullptr;
    TutorialPanel* panel = nullptr;
    Game::UiSwitch* pages = nullptr;
};

TEST_F(TutorialPanelTest, TheStrengthCounterFollowsTheSideOnItsOwnPage)
{
    // The strength is set before Begin, so the first text shows that Begin reads the side's
    // present value, 2, without waiting for a change.
    Strength(2);
    auto* step = Step<Game::StrengthStep>("StrengthStep");
    step->targetStrength = 5;
    osk::CallVirtual<&Game::TutorialStep::Begin>(step);
    EXPECT_EQ(TextOf(panel->counterLabel), "2 / 5");
    EXPECT_EQ(PagesShown(), (Shown{false, true, false}));
    Strength(4);
    EXPECT_EQ(TextOf(panel->counterLabel), "4 / 5");
    // Reaching 5 ends the step before the counter is rewritten: the old "4 / 5" stays on the
    // label, but its page is no longer shown.
    Strength(5);
    EXPECT_EQ(TextOf(panel->counterLabel), "4 / 5") << "the last change ends the step instead";
    EXPECT_EQ(PagesShown(), (Shown{false, false, false}));
}

TEST_F(TutorialPanelTest, ACounterPatternThatCannotBeFilledIsReportedAndLeavesTheText)
{
    auto* step = Step<Game::StrengthStep>("StrengthStep");
    step->targetStrength = 3;
    // The step supplies two values, the strength as {0} and the target as {1}, so {2} has nothing
    // to take.
    step->counterPattern = osk::NewString("{0} of {1} ({2})");
    panel->counterLabel->SetText(osk::NewString("before"));
    LogCapture capture;
    osk::CallVirtual<&Game::TutorialStep::Begin>(step);
    EXPECT_EQ(TextOf(panel->counterLabel), "before");
    EXPECT_TRUE(capture.Contains("cannot fill its pattern \"{0} of {1} ({2})\" with 0, 3")) << capture.Text();
    // The pattern is read again at the next change, and the failed text did not stop the step from
    // listening. With strength 1 and target 3, {1} comes out as 3 and {0} as 1, in the pattern's
    // own order.
    step->counterPattern = osk::NewString("{1} to go, {0} now");
    Strength(1);
    EXPECT_EQ(TextOf(panel->counterLabel), "3 to go, 1 now");
}

TEST_F(TutorialPanelTest, ABuildStepShowsItsMessageAndTheSequenceHidesItsPanelWhenItWakes)
{
    auto* area = Widget<Game::ControlArea>("Empty Area", "ControlArea");
    auto* step = Step<Game::BuildStep>("BuildStep");
    step->area = area; // no sites: the step ends as it begins, its message written
    step->message = osk::NewString("Build a collector");
    osk::CallVirtual<&Game::TutorialStep::Begin>(step);
    EXPECT_EQ(TextOf(panel->messageLabel), "Build a collector");
    EXPECT_EQ(PagesShown(), (Shown{false, false, false}));
    panel->ShowPage(TutorialPanel::kMessagePage);
    EXPECT_EQ(PagesShown(), (Shown{true, false, false}));

    Game::UiElement* frame = Element("Tutorial Frame");
    ::GameObject& sequenceObject = *MakeGameObject("Tutorial");
    auto* sequence = AddGame<Game::TutorialSequence>(sequenceObject, "TutorialSequence");
    EXPECT_TRUE(IsShown(frame));
    // The field is assigned after the component was added, so adding it could not hide the frame;
    // Awake is then called by hand with the field set.
    sequence->panel = frame;
    sequence->Awake();
    EXPECT_FALSE(IsShown(frame));
}
} // namespace
