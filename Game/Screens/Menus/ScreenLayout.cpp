/*
 * Locates the tagged view object for static callers and, at start, gathers the cameras in its
 * hierarchy. The array is a snapshot: a camera added later appears in it only after another
 * CollectChildren call.
 */
#include "Game/Screens/Menus/ScreenLayout.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

void ScreenLayout::Ctor()
{
    BehaviourBase::Ctor();
}

ScreenLayout* ScreenLayout::FindTaggedComponent()
{
    te::GameObject* tagged = te::GameObject::FindGameObjectWithTag(osk::NewString(kTag));
    if (!te::Object::op_Implicit(tagged))
        return nullptr;
    ScreenLayout* layout = te::GameObject::GetComponent<ScreenLayout>(tagged);
    // Gives a plain nullptr for whatever the engine counts as gone, so callers can use an ordinary
    // null test.
    return te::Object::op_Implicit(layout) ? layout : nullptr;
}

void ScreenLayout::CollectChildren()
{
    cameras = te::Component::GetComponentsInChildren<te::Camera>(this, true);
}

void ScreenLayout::Start()
{
    CollectChildren();
}

OSK_DEFINE_CLASS(ScreenLayout, kGameImageName, kGameNamespace)
{
    OSK_FIELD(cameras);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(FindTaggedComponent);
    OSK_METHOD(CollectChildren);
    OSK_METHOD(Start);
}
} // namespace Game
