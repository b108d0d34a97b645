#pragma once
// TevraEngine.GUILayer, the camera component that answers which legacy GUI element lies under a
// screen point, and TevraEngine.GUIElement, the kind of component it answers with. Neither adds
// a field.
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/Vector2.h"
#include "ScriptApi/CoreModule/Vector3.h"

namespace TevraEngine
{
struct GUIElement : Behaviour
{
    OSK_CLASS(Behaviour);
};

struct GUILayer : Behaviour
{
    OSK_CLASS(Behaviour);

    // The topmost GUI element under the screen point (pixels from the bottom left), or null.
    static GUIElement* HitTest(GUILayer* self, Vector2 screenPosition);
    // The same with the point's z dropped.
    static GUIElement* HitTestVector3(GUILayer* self, Vector3 screenPosition);
};
} // namespace TevraEngine
