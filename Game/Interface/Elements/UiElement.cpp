/*
 * Keeps an element's layer, depth and touch registration in step with its game object. Register
 * and Unregister both look up the container on the current parent at the moment of the call and
 * store no link to it, so an element must leave its container before its parent changes. Enabling,
 * disabling and re-parenting all go through this pair.
 */
#include "Game/Interface/Elements/UiElement.h"
#include "Game/Battle/Commanders/IntConversion.h"
#include "Game/Interface/Touch/ITouchContainer.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
// The touch container on the parent object of an element that handles touches, or null.
ITouchContainer* ParentContainer(UiElement* element)
{
    // Elements that handle no touches stop here, so registering does nothing for them. Passing
    // this test is also what allows the callers to cast the element to ITouchHandler.
    if (osk::IsInstance(element, ITouchHandler::GetClass()) == nullptr)
        return nullptr;
    te::Transform* parent = element->GetParent();
    if (te::Object::op_Equality(parent, nullptr))
        return nullptr;
    return te::Component::GetComponent<ITouchContainer>(parent);
}
} // namespace

void UiElement::SetVisible(bool visible)
{
    te::GameObject::set_layer(te::Component::get_gameObject(this), visible ? kInterfaceLayer : kHiddenInterfaceLayer);
}

bool UiElement::IsVisible()
{
    return te::GameObject::get_layer(te::Component::get_gameObject(this)) != kHiddenInterfaceLayer;
}

// Rounding rather than truncating undoes small float errors, so a depth written by SetDepth reads
// back unchanged: 29 is stored as z 0.29 and returns as 29.
int32_t UiElement::GetDepth()
{
    return RoundToIntSafe(GetLocalPosition().z * 100.0f);
}

// Changes only z and leaves x and y as they are. The container is not told of the new depth.
void UiElement::SetDepth(int32_t depth)
{
    te::Vector3 position = GetLocalPosition();
    position.z = static_cast<float>(depth) / 100.0f;
    SetLocalPosition(position);
}

// Unregister has to come first, while the old parent is still in place; after the move the lookup
// would find the new parent's container and the old one would keep its entry.
void UiElement::SetParent(te::Transform* parent)
{
    Unregister();
    BehaviourBase::SetParent(parent);
    Register();
}

void UiElement::Register()
{
    if (ITouchContainer* container = ParentContainer(this))
        osk::CallVirtual<&ITouchContainer::AddHandler>(container, reinterpret_cast<ITouchHandler*>(this));
}

void UiElement::Unregister()
{
    if (ITouchContainer* container = ParentContainer(this))
        osk::CallVirtual<&ITouchContainer::RemoveHandler>(container, reinterpret_cast<ITouchHandler*>(this));
}

void UiElement::DestroySelf()
{
    // Destroying the object destroys this element with it: asking a destroyed element for its
    // object would fail.
    if (te::Object::op_Equality(this, nullptr))
        return;
    te::GameObject* gameObject = te::Component::get_gameObject(this);
    if (te::Object::op_Inequality(gameObject, nullptr))
        te::Object::Destroy(gameObject);
}

// Copies the whole game object, not just this component, and returns the element found on the
// copy.
UiElement* UiElement::CloneAt(te::Vector3 position, te::Quaternion rotation)
{
    te::GameObject* copy = te::Object::Instantiate(te::Component::get_gameObject(this), position, rotation);
    return te::GameObject::GetComponent<UiElement>(copy);
}

// An element takes touches only while enabled, and leaves its container before it is destroyed.
void UiElement::OnEnable()
{
    Register();
}

void UiElement::OnDisable()
{
    Unregister();
}

OSK_DEFINE_CLASS(UiElement, kGameImageName, kGameNamespace)
{
    OSK_METHOD(SetVisible, "visible", osk::kVirtual);
    OSK_METHOD(IsVisible, osk::kVirtual);
    OSK_METHOD(GetDepth, osk::kVirtual);
    OSK_METHOD(SetDepth, "depth");
    OSK_METHOD(SetParent, "parent");
    OSK_METHOD(Register);
    OSK_METHOD(Unregister);
    OSK_METHOD(DestroySelf);
    OSK_METHOD(CloneAt, "position", "rotation");
    OSK_MESSAGE(OnEnable);
    OSK_MESSAGE(OnDisable);
}
} // namespace Game
