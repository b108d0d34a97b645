/*
 * Shows a number against a stored maximum in one label. SetMaximum only stores its figure and
 * SetValue redraws, so a new limit becomes visible at the next SetValue call; set the maximum
 * first when both change.
 */
#include "Game/Screens/Build/SupplyScreen.h"
#include "Game/Interface/Elements/ObjectPresence.h"
#include "Game/Interface/Elements/ScreenNavigator.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Common/PatternText.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
void SupplyScreen::Ctor()
{
    UiScreen::Ctor();
    format = osk::NewString(kDefaultFormat);
    maximum = 0;
}

SupplyScreen* SupplyScreen::Find()
{
    return TevraEngine::Object::FindObjectOfType<SupplyScreen>();
}

void SupplyScreen::SetMaximum(int32_t value)
{
    maximum = value;
}

void SupplyScreen::SetValue(int32_t value)
{
    if (!IsPresent(countLabel))
        return;
    // With the default format, a value of 12 and a maximum of 50 give 12/50. A null result leaves
    // the label's old text.
    if (osk::String* text = FillPattern(this, "SupplyScreen", format, {value, maximum}))
        countLabel->SetText(text);
}

OSK_DEFINE_CLASS(SupplyScreen, kGameImageName, kGameNamespace)
{
    OSK_FIELD(countLabel);
    OSK_FIELD(format);
    OSK_FIELD(maximum);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Find);
    OSK_METHOD(SetMaximum, "value");
    OSK_METHOD(SetValue, "value");
}
} // namespace Game
