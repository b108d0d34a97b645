/*
 * Copies the orthographic size of the camera beside the source component to this object's own
 * camera on every engine update.
 */
#include "Game/Interface/Elements/OrthoSizeFollower.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

void OrthoSizeFollower::Ctor()
{
    te::ScriptBehaviour::Ctor(this);
}

void OrthoSizeFollower::Follow()
{
    // Returns without logging, since this runs each frame and would repeat the message.
    if (!te::Object::op_Implicit(ownCamera.Get()) || !te::Object::op_Implicit(source.Get()))
        return;
    // Looked up on each call, so a camera replaced on the source's object is picked up.
    te::Camera* followed = te::Component::GetComponent<te::Camera>(source.Get());
    if (te::Object::op_Implicit(followed))
        te::Camera::set_orthographicSize(ownCamera, te::Camera::get_orthographicSize(followed));
}

void OrthoSizeFollower::Update()
{
    Follow();
}

OSK_DEFINE_CLASS(OrthoSizeFollower, kGameImageName, kGameNamespace)
{
    OSK_FIELD(ownCamera);
    OSK_FIELD(source);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Follow);
    OSK_MESSAGE(Update);
}
} // namespace Game
