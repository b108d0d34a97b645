/*
 * Tints a scaffold by build progress, moves its cranes and switches the layer of its rendered
 * objects. Awake gathers the objects that SetLayer later works on, while Start initialises the
 * cranes and fetches the material that SetProgress tints. The caller supplies the progress, but
 * the cranes run on frame time.
 */
#include "Game/Units/Structures/ScaffoldPart.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Common/TintMaterial.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Time.h"

namespace Game
{
namespace te = TevraEngine;

void ScaffoldPart::Ctor()
{
    AnimatedPart::Ctor();
}

void ScaffoldPart::Awake()
{
    CollectRenderers();
}

void ScaffoldPart::Start()
{
    Prepare();
}

// Stores the renderers' game objects rather than the renderers, because the layer is set on the
// object. Objects added below the scaffold later are not covered until this runs again.
void ScaffoldPart::CollectRenderers()
{
    osk::Array* renderers = te::Component::GetComponentsInChildren<te::Renderer>(this);
    const uint64_t count = renderers != nullptr ? renderers->length : 0;
    osk::Array* objects = osk::NewArray(te::GameObject::GetClass(), count);
    for (uint64_t i = 0; i < count; ++i)
    {
        auto* renderer = static_cast<te::Renderer*>(osk::ArrayElements<osk::Object*>(renderers)[i]);
        osk::SetArrayElement(objects, i, te::Component::get_gameObject(renderer));
    }
    layerObjects = objects;
}

void ScaffoldPart::Prepare()
{
    // Cranes are initialised before the renderer check, so a scaffold without a tint renderer
    // still gets working cranes.
    if (cranes != nullptr)
    {
        for (uint64_t i = 0; i < cranes->length; ++i)
        {
            auto* crane = static_cast<CraneArm*>(osk::ArrayElements<osk::Object*>(cranes)[i]);
            if (crane != nullptr)
                crane->Init();
        }
    }
    if (!te::Object::op_Implicit(tintRenderer))
        return;
    // Kept in a field so that SetProgress can tint it without asking the renderer each time.
    tintMaterial = te::Renderer::get_material(tintRenderer);
    te::Renderer::set_material(tintRenderer, tintMaterial);
}

// Neither override passes the call on to AnimatedPart.
void ScaffoldPart::Activate() {}

void ScaffoldPart::Deactivate() {}

// A progress of 0.25 gives a tint a quarter of the way from startColour to endColour. The cranes
// advance by the frame's delta time on each call, so a second call in the same frame would move
// them twice as far.
void ScaffoldPart::SetProgress(float progress)
{
    SetTint(tintMaterial, te::Color::Lerp(startColour, endColour, progress));
    if (cranes == nullptr)
        return;
    const float step = te::Time::get_deltaTime();
    for (uint64_t i = 0; i < cranes->length; ++i)
    {
        auto* crane = static_cast<CraneArm*>(osk::ArrayElements<osk::Object*>(cranes)[i]);
        if (crane != nullptr)
            crane->Update(step);
    }
}

void ScaffoldPart::SetLayer(int32_t layer)
{
    // Before the renderers are collected there is no list, and the call leaves the layers as they
    // are.
    if (layerObjects == nullptr)
        return;
    for (uint64_t i = 0; i < layerObjects->length; ++i)
    {
        auto* object = static_cast<te::GameObject*>(osk::ArrayElements<osk::Object*>(layerObjects)[i]);
        // An object may have been destroyed since it was collected, so each one is checked before
        // use.
        if (te::Object::op_Implicit(object))
            te::GameObject::set_layer(object, layer);
    }
}

osk::Class* ScaffoldPart::CraneArrayClass()
{
    return osk::GetArrayClass(CraneArm::GetClass(), 1);
}

osk::Class* ScaffoldPart::GameObjectArrayClass()
{
    return osk::GetArrayClass(te::GameObject::GetClass(), 1);
}

OSK_DEFINE_CLASS(ScaffoldPart, kGameImageName, kGameNamespace)
{
    OSK_FIELD(tintRenderer);
    OSK_FIELD(layerObjects, osk::kNotSerialized, osk::TypeIs(&ScaffoldPart::GameObjectArrayClass));
    OSK_FIELD(cranes, osk::TypeIs(&ScaffoldPart::CraneArrayClass));
    OSK_FIELD(startColour);
    OSK_FIELD(endColour);
    OSK_FIELD(tintMaterial, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Awake);
    OSK_MESSAGE(Start);
    OSK_METHOD(CollectRenderers);
    OSK_METHOD(Prepare);
    OSK_METHOD(Activate, osk::kVirtual);
    OSK_METHOD(Deactivate, osk::kVirtual);
    OSK_METHOD(SetProgress, "progress");
    OSK_METHOD(SetLayer, "layer");
}
} // namespace Game
