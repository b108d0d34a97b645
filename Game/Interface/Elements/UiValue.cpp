/*
 * Stores the number as given, without limits; both accessors are registered as virtual for kinds
 * to override.
 */
#include "Game/Interface/Elements/UiValue.h"
#include "Game/Units/Common/GameImage.h"

namespace Game
{
void UiValue::SetValue(float x)
{
    value = x;
}

float UiValue::GetValue()
{
    return value;
}

OSK_DEFINE_CLASS(UiValue, kGameImageName, kGameNamespace)
{
    OSK_FIELD(value);
    OSK_METHOD(SetValue, "x", osk::kVirtual);
    OSK_METHOD(GetValue, osk::kVirtual);
}
} // namespace Game
