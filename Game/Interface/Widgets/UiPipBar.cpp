/*
 * Turns a count into on and off values for an array of pips, and applies it again after each
 * visibility change.
 */
#include "Game/Interface/Widgets/UiPipBar.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
osk::Class* PipArrayClass()
{
    return osk::GetArrayClass(UiPip::GetClass(), 1);
}

void UiPipBar::SetValue(int32_t count)
{
    value = count;
    if (pips == nullptr)
        return;
    UiPip** pip = osk::ArrayElements<UiPip*>(pips);
    for (int64_t i = 0; i < static_cast<int64_t>(pips->length); ++i)
    {
        if (TevraEngine::Object::op_Inequality(pip[i], nullptr))
            pip[i]->SetOn(i < count);
    }
}

void UiPipBar::SetVisible(bool visible)
{
    UiWidget::SetVisible(visible);
    SetValue(value);
}

OSK_DEFINE_CLASS(UiPipBar, kGameImageName, kGameNamespace)
{
    OSK_FIELD(pips, osk::TypeIs(&PipArrayClass));
    OSK_FIELD(value);
    OSK_METHOD(SetValue, "count");
    OSK_METHOD(SetVisible, "visible", osk::kVirtual);
}
} // namespace Game
