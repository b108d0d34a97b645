/*
 * Keeps a selected index and a shown flag, and derives from the two which model is active.
 * SetShown and Select may come in either order: a selection made while hidden is stored and
 * appears on the next showing. The selected model's transform is cached on selection, so the
 * per-frame spin need not search the array.
 */
#include "Game/Interface/Cards/ModelCarousel.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Time.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
osk::Class* GameObjectArrayClass()
{
    return osk::GetArrayClass(te::GameObject::GetClass(), 1);
}
} // namespace

void ModelCarousel::Ctor()
{
    te::ScriptBehaviour::Ctor(this);
}

void ModelCarousel::SetShown(bool value)
{
    // Must be stored before Select runs, because Select reads it to decide whether the chosen
    // model becomes active.
    shown = value;
    if (value)
        Select(selected);
    else
        HideAll();
    if (te::Object::op_Implicit(companion.Get()))
        te::Behaviour::set_enabled(companion, value);
}

void ModelCarousel::Select(int32_t index)
{
    selected = index;
    // A missing array counts as empty. The signed count lets a negative index compare as an
    // ordinary mismatch.
    const int64_t count = models != nullptr ? static_cast<int64_t>(models->length) : 0;
    for (int64_t i = 0; i < count; ++i)
    {
        te::GameObject* model = osk::ArrayElements<te::GameObject*>(models)[i];
        if (!te::Object::op_Implicit(model))
            continue;
        if (i == index)
        {
            // Cached even while hidden, so Spin has its target as soon as the carousel is shown.
            // An empty entry at the selected index is skipped above and leaves the earlier
            // transform in place.
            selectedTransform = te::GameObject::get_transform(model);
            te::GameObject::SetActive(model, shown);
        }
        else
        {
            te::GameObject::SetActive(model, false);
        }
    }
}

void ModelCarousel::HideAll()
{
    const uint64_t count = models != nullptr ? models->length : 0;
    for (uint64_t i = 0; i < count; ++i)
    {
        te::GameObject* model = osk::ArrayElements<te::GameObject*>(models)[i];
        if (te::Object::op_Implicit(model))
            te::GameObject::SetActive(model, false);
    }
}

void ModelCarousel::Spin()
{
    if (!shown || !te::Object::op_Implicit(selectedTransform.Get()))
        return;
    // Scaling by the frame time makes the speed independent of frame rate: 90 degrees per second
    // over a 0.02 second frame turns the model by 1.8 degrees.
    te::Transform::Rotate(selectedTransform, te::Vector3::op_Multiply(spin, te::Time::get_deltaTime()), 1);
}

void ModelCarousel::Update()
{
    Spin();
}

OSK_DEFINE_CLASS(ModelCarousel, kGameImageName, kGameNamespace)
{
    OSK_FIELD(models, osk::TypeIs(&GameObjectArrayClass));
    OSK_FIELD(companion);
    OSK_FIELD(selected);
    OSK_FIELD(spin);
    OSK_FIELD(shown, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(selectedTransform, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(SetShown, "value");
    OSK_METHOD(Select, "index");
    OSK_METHOD(HideAll);
    OSK_METHOD(Spin);
    OSK_MESSAGE(Update);
}
} // namespace Game
