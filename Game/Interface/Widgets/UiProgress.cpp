/*
 * Stores a number and drives the fill bar with it. Calls that need the bar go through GetBar, so a
 * missing bar is handled there and the value is still stored.
 */
#include "Game/Interface/Widgets/UiProgress.h"
#include "Game/Interface/Elements/MissingPart.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

void UiProgress::Ctor()
{
    BehaviourBase::Ctor();
    // Reads as full until a value is set; the bar itself is not touched here.
    value = 1.0f;
}

UiFillBar* UiProgress::GetBar()
{
    return OwnComponent<UiFillBar>(bar, this, "UiProgress", "fill bar on its object to show its value with");
}

void UiProgress::SetValue(float x)
{
    value = x;
    // After SetValue(1.5) the bar is filled to 1 while GetValue answers 1.5.
    if (UiFillBar* fillBar = GetBar())
        fillBar->SetFill(te::Mathf::Clamp01(x));
}

float UiProgress::GetValue()
{
    return value;
}

float UiProgress::GetAlpha()
{
    UiFillBar* fillBar = GetBar();
    // Without a bar the answer is 0, the same as for a fully transparent one.
    return fillBar != nullptr ? osk::CallVirtual<&UiMeshElement::GetAlpha>(static_cast<UiMeshElement*>(fillBar)) : 0.0f;
}

void UiProgress::SetAlpha(float alpha)
{
    if (UiFillBar* fillBar = GetBar())
        osk::CallVirtual<&UiMeshElement::SetAlpha>(static_cast<UiMeshElement*>(fillBar), alpha);
}

OSK_DEFINE_CLASS(UiProgress, kGameImageName, kGameNamespace)
{
    // A cache that GetBar fills on demand, not something to set in the scene.
    OSK_FIELD(bar, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(GetBar);
    OSK_METHOD(SetValue, "x", osk::kVirtual);
    OSK_METHOD(GetValue, osk::kVirtual);
    OSK_METHOD(GetAlpha);
    OSK_METHOD(SetAlpha, "value");
}
} // namespace Game
