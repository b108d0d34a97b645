/*
 * Derives each camera's state from a stored index and an active flag. Both entry points end in
 * SelectCamera, the one place that switches cameras, so an index chosen while the switcher is off
 * takes effect when it is turned on.
 */
#include "Game/Interface/Elements/CameraSwitcher.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
osk::Class* CameraObjectArrayClass()
{
    return osk::GetArrayClass(te::GameObject::GetClass(), 1);
}
} // namespace

void CameraSwitcher::Ctor()
{
    te::ScriptBehaviour::Ctor(this);
}

void CameraSwitcher::SelectCamera(int32_t index)
{
    selected = index;
    for (uint64_t i = 0; cameras != nullptr && i < cameras->length; ++i)
    {
        te::GameObject* camera = osk::ArrayElements<te::GameObject*>(cameras)[i];
        // Every present entry is written on each call: with three cameras, index 1 and the flag
        // on, the states become off, on, off. Index -1 matches none.
        if (te::Object::op_Implicit(camera))
            te::GameObject::SetActive(camera, active && static_cast<int64_t>(i) == index);
    }
}

void CameraSwitcher::SetActive(bool on)
{
    // Stored first because SelectCamera reads it; otherwise the cameras would follow the previous
    // state.
    active = on;
    // Selecting again with the flag off deactivates every camera.
    SelectCamera(selected);
    if (te::Object::op_Implicit(companion.Get()))
        te::Behaviour::set_enabled(companion, on);
}

OSK_DEFINE_CLASS(CameraSwitcher, kGameImageName, kGameNamespace)
{
    OSK_FIELD(cameras, osk::TypeIs(&CameraObjectArrayClass));
    OSK_FIELD(companion);
    OSK_FIELD(selected);
    OSK_FIELD(active, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(SelectCamera, "index");
    OSK_METHOD(SetActive, "on");
}
} // namespace Game
