/*
 * Builds scene objects in code, each step resting on the one before: a named, placed game object
 * first, then a world picker with its slots on such an object, then a screen that holds the
 * picker. The caller supplies the interface camera's transform, which becomes the picker's parent.
 */
#include "Game/Tests/PlayerScripts/ProbeScene.h"
#include "Game/Interface/PickSlot.h"
#include "Game/Interface/UiElement.h"
#include "Platform/ScriptRuntime/StringUtilities.h"

namespace te = TevraEngine;

te::GameObject* NewProbeObject(const char* name, te::Vector3 position, int32_t layer, const char* tag)
{
    // Allocation and construction are separate steps: the named constructor has to run before the
    // layer, the tag and the transform are touched.
    auto* object = static_cast<te::GameObject*>(osk::AllocateObject(te::GameObject::GetClass()));
    te::GameObject::CtorWithName(object, osk::NewString(name));
    te::GameObject::set_layer(object, layer);
    if (tag != nullptr)
        te::GameObject::set_tag(object, osk::NewString(tag));
    te::Transform::set_position(te::GameObject::get_transform(object), position);
    return object;
}

Game::WorldPicker* NewWorldPicker(const char* name, te::Transform* interfaceCamera, float z)
{
    te::GameObject* object = NewProbeObject(name, te::Vector3{}, Game::kInterfaceLayer, nullptr);
    // The parent comes first, so that z below is a depth in the camera's own space and not a world
    // coordinate.
    te::Transform::SetParent(te::GameObject::get_transform(object), interfaceCamera, false);
    te::Transform::set_localPosition(te::GameObject::get_transform(object), te::Vector3{0.0f, 0.0f, z});
    auto* picker = te::GameObject::AddComponent<Game::WorldPicker>(object);
    picker->width = 100000.0f;
    picker->height = 100000.0f;
    picker->maxDistance = 100.0f;
    // -1 has every bit set, so no layer is masked out.
    picker->overlapMask = -1;
    picker->rayMask = -1;
    picker->overlapRadius = 0.5f;
    // A new array of references holds nulls, so each of the two entries gets a slot object of its
    // own.
    picker->slots = osk::NewArray(Game::PickSlot::GetClass(), 2);
    for (int i = 0; i < 2; ++i)
        osk::ArrayElements<Game::PickSlot*>(picker->slots)[i] =
            static_cast<Game::PickSlot*>(osk::AllocateObject(Game::PickSlot::GetClass()));
    return picker;
}

Game::InMatchScreen* AddInMatchScreen(te::Transform* interfaceCamera)
{
    te::GameObject* screenObject = NewProbeObject("In-Match Screen", te::Vector3{}, 0, nullptr);
    auto* screen = te::GameObject::AddComponent<Game::InMatchScreen>(screenObject);
    screen->picker = NewWorldPicker("World Picker", interfaceCamera, -0.5f);
    return screen;
}
