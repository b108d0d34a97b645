// Indicator widgets that write on labels: the captioned toggle whose state picks its look even
// while hidden, the option selector framed by its label, count and resource badges that show
// numbers on real text meshes and arrange their backs by mode, and the widget whose label is drawn
// on a layer of its own; missing parts are reported and skipped.
#include <gtest/gtest.h>
#include <climits>
#include <string>
#include <vector>
#include "Game/Interface/Widgets/UiCaptionedToggle.h"
#include "Game/Interface/Widgets/UiCountBadge.h"
#include "Game/Interface/Widgets/UiLabelledOptionSelector.h"
#include "Game/Interface/Text/UiLayeredLabelWidget.h"
#include "Game/Interface/Meshes/UiQuad.h"
#include "Game/Interface/Widgets/UiResourceBadge.h"
#include "Game/Tests/Fixtures/LabelWidgetFixture.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/Graphics/Renderers/Renderer.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/CoreModule/Texture.h"

namespace
{
namespace te = TevraEngine;
using Game::UiElement;
using Game::UiLabel;

// Each test builds a widget through the base fixture, assigns its parts by hand as plain fields,
// calls the widget and compares which parts are shown, listed in a fixed order. The tests for
// missing parts set the field to null first and open a LogCapture after that, so the captured text
// belongs to the calls that follow. Image and NewTexture supply what the icon tests need, because
// a texture can be read back only from an image that has a material.
class LabelWidgetsTest : public LabelWidgetTest
{
protected:
    static osk::String* Text(const char* utf8) { return osk::NewString(utf8); }
    // An image with a quad picture and a material of its own, and a texture to put on it.
    Game::UiImage* Image(const char* name)
    {
        ::GameObject& object = *MakeGameObject(name);
        // The quad added below builds its mesh into this filter; without one the build is refused
        // with an error.
        AddComponent(object, "MeshFilter");
        auto& renderer = *static_cast<::Renderer*>(AddComponent(object, "MeshRenderer"));
        AddGame<Game::UiQuad>(object, "UiQuad");
        auto* image = AddGame<Game::UiImage>(object, "UiImage");
        te::GameObject::set_layer(te::Component::get_gameObject(image), Game::kInterfaceLayer);
        ::Material* material = ::Material::CreateMaterial(FindShaderByName("Standard"), 0);
        // The material is made in code and no game object stands for it, so its ID is recorded
        // with the fixture's other created objects.
        m_Created.push_back(material->GetInstanceID());
        renderer.SetMaterial(material);
        return image;
    }
    te::Texture* NewTexture()
    {
        ::Texture2D* texture = CreateObjectFromCode<::Texture2D>();
        m_Created.push_back(texture->GetInstanceID());
        return Wrap<te::Texture>(texture);
    }
    // The interface camera looks along +z, so a smaller z lies nearer to it: an element at -0.1 is
    // drawn in front of one at 0.1.
    static float DepthZ(UiElement* element) { return element->GetLocalPosition().z; }
};

TEST_F(LabelWidgetsTest, ACaptionedToggleShowsTheLookOfItsStateEvenWhileHidden)
{
    auto* toggle = Widget<Game::UiCaptionedToggle>("Music", "UiCaptionedToggle");
    toggle->offElement = Element("Off");
    toggle->onElement = Element("On");
    toggle->captionLabel = Label("Caption");
    // The lambda reads the toggle's fields at each call, in the order off, on, caption, which is
    // the order of Step::parts.
    auto all = [&] { return ShownOf({toggle->offElement, toggle->onElement, toggle->captionLabel}); };
    toggle->SetCaption(Text("Music"));
    EXPECT_EQ(TextOf(toggle->captionLabel), "Music");
    // One quad per letter: "Music" has five.
    EXPECT_EQ(QuadsOf(toggle->captionLabel), 5);

    // The steps run in sequence on one toggle, so each row depends on those before it and rows
    // can't be reordered. For example, the caption hidden in the fourth row is still hidden after
    // the toggle is hidden and shown again, and returns only when the eighth row clears the flag.
    struct Step
    {
        // The text picks the setter in the loop below; a word that matches none of the first three
        // branches ends in SetCaptionHidden.
        const char* call;
        bool value;
        Shown parts; // off, on, caption
    } steps[] = {
        {"shown", false, {false, false, false}},
        {"state", true, {false, true, false}}, // hidden, yet the on look shows
        {"shown", true, {false, true, true}},
        {"caption hidden", true, {false, true, false}},
        {"on", false, {true, false, false}},
        {"shown", false, {false, false, false}},
        {"shown", true, {true, false, false}}, // the caption stays hidden
        {"caption hidden", false, {true, false, true}},
        {"state", true, {false, true, true}},
    };
    for (const Step& step : steps)
    {
        const std::string call = step.call;
        if (call == "shown")
            toggle->SetShown(step.value);
        else if (call == "state")
            toggle->SetState(step.value);
        else if (call == "on")
            toggle->SetOn(step.value);
        else
            toggle->SetCaptionHidden(step.value);
        EXPECT_EQ(all(), step.parts) << call << " " << step.value;
    }
    // The last "state" row passed true and the last "caption hidden" row false; hiding and showing
    // in between must not overwrite either field.
    EXPECT_TRUE(toggle->state);
    EXPECT_FALSE(toggle->captionHidden);

    toggle->captionLabel = nullptr;
    LogCapture capture;
    // The two calls report the missing label in different words, "to write on" and "to show", so
    // each is checked by its own message.
    toggle->SetCaption(Text("Sound"));
    toggle->SetShown(true);
    EXPECT_TRUE(capture.Contains("UiCaptionedToggle on \"Music\" has no captionLabel to write on")) << capture.Text();
    EXPECT_TRUE(capture.Contains("UiCaptionedToggle on \"Music\" has no captionLabel to show")) << capture.Text();
    // The missing caption doesn't stop the rest of the update: the state is still true, so the on
    // look stays visible.
    EXPECT_EQ(ShownOf({toggle->offElement, toggle->onElement}), (Shown{false, true}));
}

TEST_F(LabelWidgetsTest, ALabelledOptionSelectorShowsOneOptionAndItsLabelWhileShown)
{
    auto* selector = Widget<Game::UiLabelledOptionSelector>("Speed", "UiLabelledOptionSelector");
    ASSERT_NE(selector->options, nullptr);
    // The widget brings its own array of three slots. The loop below fills the slots instead of
    // replacing the array, so the length has to be right before indexes 0 to 2 are written.
    ASSERT_EQ(selector->options->length, 3u);
    std::vector<UiElement*> options = {Element("Slow"), Element("Normal"), Element("Fast")};
    for (size_t k = 0; k < 3; ++k)
        osk::ArrayElements<UiElement*>(selector->options)[k] = options[k];
    selector->label = Label("Title");
    auto shown = [&] { return ShownOf({options[0], options[1], options[2], selector->label}); };

    selector->SetText(Text("Speed"));
    EXPECT_EQ(osk::ToUtf8(selector->GetText()), "Speed");
    EXPECT_EQ(QuadsOf(selector->label), 5);
    selector->SetShown(true);
    selector->Select(1);
    EXPECT_EQ(shown(), (Shown{false, true, false, true}));
    selector->SetShown(false);
    EXPECT_EQ(shown(), (Shown{false, false, false, false}));
    // Hiding clears the picture but not the choice, which is what lets a later SetShown(true)
    // restore it.
    EXPECT_EQ(selector->selected, 1);
    // The flag true stands for index 2, as the next SetShown shows: "Fast" appears, not the
    // "Normal" that was selected before.
    selector->SelectFromFlag(true); // hidden: stored, nothing shown
    EXPECT_EQ(shown(), (Shown{false, false, false, false}));
    selector->SetShown(true);
    EXPECT_EQ(shown(), (Shown{false, false, true, true}));
    selector->SelectOption(0);
    EXPECT_EQ(shown(), (Shown{true, false, false, true}));
    // The valid indexes are 0 to 2. An index of 3 is accepted without matching an option, so the
    // previously shown option goes away as well.
    selector->Select(3); // past the options: none shown, the label still
    EXPECT_EQ(shown(), (Shown{false, false, false, true}));

    // Without a label the text is the fixed one and setting it does nothing.
    selector->label = nullptr;
    LogCapture capture;
    selector->SetText(Text("Lost"));
    EXPECT_EQ(osk::ToUtf8(selector->GetText()), Game::UiLabelledOptionSelector::kNoLabelText);
    // Text calls on a selector without a label are silent, unlike the visibility update below,
    // which does report it.
    EXPECT_EQ(capture.Text(), "");
    // The selector is still shown, so Select refreshes at once: it switches to option 2 and also
    // tries to show the label, which gives the report.
    selector->Select(2);
    EXPECT_TRUE(capture.Contains("UiLabelledOptionSelector on \"Speed\" has no label to show")) << capture.Text();
    EXPECT_EQ(ShownOf({options[0], options[1], options[2]}), (Shown{false, false, true}));
}

TEST_F(LabelWidgetsTest, ACountBadgeShowsTheDecimalTextOfItsValueAndTakesAnIcon)
{
    auto* badge = Widget<Game::UiCountBadge>("Units", "UiCountBadge");
    badge->valueLabel = Label("Count");
    // The cases cover zero, one digit, a sign, a number that must appear without a thousands
    // separator, and both ends of the int32_t range. INT_MIN has no positive counterpart in 32
    // bits, so text made by negating the value first would fail on it.
    struct Case
    {
        int32_t value;
        const char* text;
    } cases[] = {{0, "0"}, {7, "7"}, {-3, "-3"}, {1250, "1250"}, {INT_MAX, "2147483647"}, {INT_MIN, "-2147483648"}};
    for (const Case& c : cases)
    {
        badge->SetValue(c.value);
        EXPECT_EQ(TextOf(badge->valueLabel), c.text) << c.value;
        // The minus sign takes a quad too: -3 gives 2 quads and INT_MIN gives 11.
        EXPECT_EQ(QuadsOf(badge->valueLabel), static_cast<int>(std::string(c.text).size())) << c.value;
    }
    badge->icon = Image("Icon");
    te::Texture* texture = NewTexture();
    badge->SetIcon(texture);
    EXPECT_EQ(badge->icon->GetTexture(), texture);

    badge->valueLabel = nullptr;
    badge->icon = nullptr;
    LogCapture capture;
    // The report includes the value that could not be shown, here 4.
    badge->SetValue(4);
    badge->SetIcon(texture);
    EXPECT_TRUE(capture.Contains("UiCountBadge on \"Units\" has no valueLabel to show 4 on")) << capture.Text();
    EXPECT_TRUE(capture.Contains("UiCountBadge on \"Units\" has no icon to set the texture of")) << capture.Text();
}

TEST_F(LabelWidgetsTest, AResourceBadgeArrangesItsBackByModeAndHidesEverythingWhenHidden)
{
    auto* badge = Widget<Game::UiResourceBadge>("Ore", "UiResourceBadge");
    badge->backElement = Element("Back");
    badge->frontElement = Element("Front");
    badge->icon = Image("Icon");
    badge->title = Label("Title");
    badge->extra = Element("Extra");
    // The amount is a widget of its own with its own label. The badge passes the number on and the
    // pattern shapes it: 250 put into "x{0}" reads "x250", four quads.
    auto* amount = Widget<Game::ValueLabel>("Amount", "ValueLabel");
    amount->label = Label("AmountText");
    amount->pattern = Text("x{0}");
    badge->amount = amount;
    auto all = [&] {
        return ShownOf({badge->backElement, badge->frontElement, badge->icon, badge->title, amount->label,
                        badge->extra});
    };

    badge->SetTitle(Text("Ore"));
    badge->SetAmount(250);
    EXPECT_EQ(TextOf(badge->title), "Ore");
    EXPECT_EQ(TextOf(amount->label), "x250");
    EXPECT_EQ(QuadsOf(amount->label), 4);
    te::Texture* texture = NewTexture();
    badge->SetIcon(texture);
    EXPECT_EQ(badge->icon->GetTexture(), texture);

    // Mode 0 puts the back at -0.1, modes 1 and 2 at 0.1, and mode 2 also hides the amount. Mode 0
    // comes again at the end to prove that the back and the amount return after mode 2.
    struct Case
    {
        int32_t mode;
        float backZ;
        bool amountShown;
    } cases[] = {{0, -0.1f, true}, {1, 0.1f, true}, {2, 0.1f, false}, {0, -0.1f, true}};
    for (const Case& c : cases)
    {
        // The field is written directly, so it is the following Show that has to read the mode and
        // arrange the parts.
        badge->mode = c.mode;
        badge->Show(true);
        // The front element stays hidden in these modes because the badge is not highlighted.
        EXPECT_EQ(all(), (Shown{true, false, true, true, c.amountShown, true})) << c.mode;
        EXPECT_FLOAT_EQ(DepthZ(badge->backElement), c.backZ) << c.mode;
        // The depth is the local z in hundredths: -0.1 gives -10 and 0.1 gives 10.
        EXPECT_EQ(badge->backElement->GetDepth(), c.mode == 0 ? -10 : 10);
    }
    // Another mode is stored and changes nothing else.
    badge->SetMode(5);
    EXPECT_EQ(badge->mode, 5);
    // The -0.1 is left over from the last case, mode 0; mode 5 has no arrangement of its own.
    EXPECT_FLOAT_EQ(DepthZ(badge->backElement), -0.1f);
    EXPECT_EQ(all(), (Shown{true, false, true, true, true, true}));

    // Highlighting swaps the two pictures, so the front replaces the back instead of joining it.
    badge->SetHighlighted(true);
    EXPECT_EQ(ShownOf({badge->backElement, badge->frontElement}), (Shown{false, true}));
    badge->Show(false);
    EXPECT_EQ(all(), (Shown{false, false, false, false, false, false}));
    EXPECT_EQ(badge->mode, 5);

    // The extra element is optional; the others are reported when missing.
    badge->extra = nullptr;
    badge->mode = 2;
    {
        LogCapture capture;
        badge->Show(true);
        EXPECT_EQ(capture.Text(), "");
        // The back is visible and the front hidden although the badge was highlighted before it
        // was hidden: the highlight does not survive. The amount is hidden because of mode 2, not
        // because it is missing.
        EXPECT_EQ(ShownOf({badge->backElement, badge->frontElement, badge->icon, badge->title, amount->label}),
                  (Shown{true, false, true, true, false}));
    }
    badge->amount = nullptr;
    badge->title = nullptr;
    LogCapture capture;
    badge->Show(true);
    badge->SetAmount(3);
    badge->SetTitle(Text("Gas"));
    EXPECT_TRUE(capture.Contains("UiResourceBadge on \"Ore\" has no amount to show")) << capture.Text();
    EXPECT_TRUE(capture.Contains("UiResourceBadge on \"Ore\" has no amount to show 3 on")) << capture.Text();
    EXPECT_TRUE(capture.Contains("UiResourceBadge on \"Ore\" has no title to write on")) << capture.Text();
    // The parts that are still assigned stay visible beside the missing title and amount.
    EXPECT_EQ(ShownOf({badge->backElement, badge->icon}), (Shown{true, true}));
}

TEST_F(LabelWidgetsTest, ALayeredLabelWidgetMovesItsLabelToItsOwnLayerWhenShown)
{
    auto* widget = MakeElement<Game::UiLayeredLabelWidget>("Banner", "UiLayeredLabelWidget");
    // The back and the label are both children of the widget, so hiding or showing the widget has
    // to reach them. The back serves as the ordinary child to compare the label with.
    UiElement* back = Element("Back", TransformOf(widget));
    widget->label = Label("Line", TransformOf(widget));
    widget->SetText(Text("WIN"));
    EXPECT_EQ(TextOf(widget->label), "WIN");
    EXPECT_EQ(QuadsOf(widget->label), 3);

    SetVisible(widget, false);
    // While hidden, the label shares the common hidden layer; its own layer applies only when it
    // is shown.
    EXPECT_EQ(LayerOf(widget->label), Game::kHiddenInterfaceLayer);
    EXPECT_EQ(ShownOf({widget, back, widget->label}), (Shown{false, false, false}));
    SetVisible(widget, true);
    EXPECT_EQ(LayerOf(widget->label), Game::kLayeredLabelLayer);
    // Only the label goes to the separate layer. Moving the whole hierarchy there would take the
    // back along.
    EXPECT_EQ(LayerOf(back), Game::kInterfaceLayer);
    EXPECT_EQ(ShownOf({widget, back, widget->label}), (Shown{true, true, true}));

    widget->label = nullptr;
    LogCapture capture;
    SetVisible(widget, false);
    widget->SetText(Text("LOSE"));
    EXPECT_TRUE(capture.Contains("UiLayeredLabelWidget on \"Banner\" has no label to hide")) << capture.Text();
    EXPECT_TRUE(capture.Contains("UiLayeredLabelWidget on \"Banner\" has no label to write on")) << capture.Text();
    // The report about the label does not keep the other children from being hidden.
    EXPECT_FALSE(IsShown(back));
}
} // namespace
