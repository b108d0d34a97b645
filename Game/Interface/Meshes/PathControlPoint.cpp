/*
 * Places and reads one marker of a path strip; its position and facing live in the transform, not
 * in fields. AddNext ties the parts together: it finds the strip through the parent, creates a
 * named marker ahead of this one, then copies parent, facing and step to it. PathStrip uses the
 * same Create and NameFor when it adds a point itself.
 */
#include "Game/Interface/Meshes/PathControlPoint.h"
#include <string>
#include "Game/Interface/Meshes/PathStrip.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Color.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Gizmos.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

void PathControlPoint::Ctor()
{
    te::ScriptBehaviour::Ctor(this);
    step = 1.0f;
}

PathControlPoint* PathControlPoint::Create(osk::String* name, te::Vector3 position)
{
    auto* object = static_cast<te::GameObject*>(osk::AllocateObject(te::GameObject::GetClass()));
    te::GameObject::CtorWithName(object, name);
    te::Transform::set_position(te::GameObject::get_transform(object), position);
    return te::GameObject::AddComponent<PathControlPoint>(object);
}

osk::String* PathControlPoint::NameFor(int32_t index)
{
    // The format must contain {0}: without it find gives npos and replace throws. Index 4 gives
    // "Point 4".
    std::string name = kNameFormat;
    name.replace(name.find("{0}"), 3, std::to_string(index));
    return osk::NewString(name);
}

te::Vector3 PathControlPoint::GetPosition()
{
    return te::Transform::get_position(te::Component::get_transform(this));
}

void PathControlPoint::SetPosition(te::Vector3 position)
{
    te::Transform::set_position(te::Component::get_transform(this), position);
}

te::Transform* PathControlPoint::GetParent()
{
    return te::Transform::GetParent(te::Component::get_transform(this));
}

void PathControlPoint::SetParent(te::Transform* parent)
{
    te::Transform::SetParent(te::Component::get_transform(this), parent, true);
}

te::Vector3 PathControlPoint::GetForward()
{
    return te::Transform::get_forward(te::Component::get_transform(this));
}

void PathControlPoint::SetForward(te::Vector3 forward)
{
    te::Transform::set_forward(te::Component::get_transform(this), forward);
}

PathStrip* PathControlPoint::GetOwner()
{
    // Looks no further than the direct parent, so a point nested deeper under a strip does not
    // find it.
    te::Transform* parent = GetParent();
    if (!te::Object::op_Implicit(parent))
        return nullptr;
    return te::Component::GetComponent<PathStrip>(parent);
}

PathControlPoint* PathControlPoint::AddNext()
{
    PathStrip* owner = GetOwner();
    // A point outside every strip has no numbering to continue.
    if (!te::Object::op_Implicit(owner))
        return nullptr;
    // Counted before the new object exists: with Point 0 to Point 2 in the strip, the new one
    // becomes Point 3.
    const int32_t count = static_cast<int32_t>(owner->GetControlPoints()->length);
    const te::Vector3 ahead = te::Vector3::op_Addition(GetPosition(), te::Vector3::op_Multiply(GetForward(), step));
    PathControlPoint* next = Create(NameFor(count), ahead);
    // Create has already set the world position, which this keeps. Facing and step are copied so
    // that calling AddNext on each new point continues in a straight line at even distances.
    next->SetParent(GetParent());
    next->SetForward(GetForward());
    next->step = step;
    return next;
}

void PathControlPoint::DrawGizmos()
{
    if (!showGizmos)
        return;
    te::Gizmos::set_color(te::Color{1.0f, 0.0f, 0.0f, 1.0f});
    te::Gizmos::DrawSphere(GetPosition(), 0.4f);
}

void PathControlPoint::OnDrawGizmos()
{
    DrawGizmos();
}

OSK_DEFINE_CLASS(PathControlPoint, kGameImageName, kGameNamespace)
{
    OSK_FIELD(step);
    OSK_FIELD(showGizmos);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Create, "name", "position");
    OSK_METHOD(NameFor, "index");
    OSK_METHOD(GetPosition);
    OSK_METHOD(SetPosition, "position");
    OSK_METHOD(GetParent);
    OSK_METHOD(SetParent, "parent");
    OSK_METHOD(GetForward);
    OSK_METHOD(SetForward, "forward");
    OSK_METHOD(GetOwner);
    OSK_METHOD(AddNext);
    OSK_METHOD(DrawGizmos);
    OSK_MESSAGE(OnDrawGizmos);
}
} // namespace Game
