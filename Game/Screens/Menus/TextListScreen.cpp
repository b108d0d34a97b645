/*
 * Writes texts into a title label and a fixed array of line labels, one text per call. Neither
 * setter clears the other lines, so an earlier text stays until it is overwritten.
 */
#include "Game/Screens/Menus/TextListScreen.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
osk::Class* LabelArrayClass()
{
    return osk::GetArrayClass(UiLabel::GetClass(), 1);
}
} // namespace

void TextListScreen::Ctor()
{
    UiScreen::Ctor();
}

void TextListScreen::SetTitle(osk::String* text)
{
    if (te::Object::op_Implicit(titleLabel.Get()))
        titleLabel->SetText(text);
}

void TextListScreen::SetLine(int32_t index, osk::String* text)
{
    // With 4 labels, indices 0 to 3 pass. The cast only matches the type of length, as negative
    // values are already out.
    if (lineLabels == nullptr || index < 0 || static_cast<uint64_t>(index) >= lineLabels->length)
        return;
    UiLabel* label = osk::ArrayElements<UiLabel*>(lineLabels)[index];
    if (te::Object::op_Implicit(label))
        label->SetText(text);
}

OSK_DEFINE_CLASS(TextListScreen, kGameImageName, kGameNamespace)
{
    OSK_FIELD(titleLabel);
    OSK_FIELD(lineLabels, osk::TypeIs(&LabelArrayClass));
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(SetTitle, "text");
    OSK_METHOD(SetLine, "index", "text");
}
} // namespace Game
