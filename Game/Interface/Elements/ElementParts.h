#pragma once
// The shared steps of widgets made of interface elements: showing a part that may be missing,
// showing a part a widget needs (a missing one is reported, not touched), and showing exactly
// one element of a set. Showing is the element's own SetVisible; missing means none or
// destroyed.
#include <cstdint>
#include "Game/Interface/Elements/UiElement.h"
#include "Platform/ScriptRuntime/Collections.h"

namespace Game
{
// Nothing when the element is missing.
void ShowIfPresent(UiElement* element, bool shown);
// A missing part is skipped with an error naming the widget's kind, its object and the part.
void ShowPart(TevraEngine::Component* widget, const char* kind, const char* part, UiElement* element, bool shown);
// Element k of the array (UiElement[]) or list (List<UiElement>) is shown iff shown and
// k == index; missing entries are skipped. With shown false every element is hidden.
void ShowOnlyAt(osk::Array* elements, int32_t index, bool shown);
void ShowOnlyAt(osk::ListObject* elements, int32_t index, bool shown);
// The element's own IsVisible; false when it is missing.
bool IsShown(UiElement* element);
// The UiElement[] and List<UiElement> classes, for declaring fields of elements.
osk::Class* ElementArrayClass();
osk::Class* ElementListClass();
} // namespace Game
