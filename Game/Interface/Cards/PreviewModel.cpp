/*
 * Supplies the models that cards display and the swap by which a card changes from one to another.
 * A copy is taken from a prefab through the pool, then posed, activated and greyed by its users,
 * while Update keeps it turning. SwapPreview neither creates nor releases models; it only switches
 * them on and off, so their owner must keep them.
 */
#include "Game/Interface/Cards/PreviewModel.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Common/SceneLookups.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Time.h"

namespace Game
{
namespace te = TevraEngine;

void PreviewModel::Ctor()
{
    BehaviourBase::Ctor();
}

PreviewModel* PreviewModel::SpawnCopy(te::Vector3 position, te::Quaternion rotation)
{
    return SpawnPooled<PreviewModel>(this, position, rotation);
}

void PreviewModel::SetPose(te::Vector3 position, te::Quaternion rotation)
{
    SetPosition(position);
    SetRotation(rotation);
}

// Detail and body are handled separately, so a model lacking one of the renderers still greys the
// other.
void PreviewModel::SetGreyed(bool greyed)
{
    if (te::Object::op_Implicit(detailRenderer.Get()))
        te::Renderer::set_enabled(detailRenderer, !greyed);
    if (te::Object::op_Implicit(bodyRenderer.Get()))
        te::Renderer::set_material(bodyRenderer, greyed ? greyMaterial.Get() : normalMaterial.Get());
}

void PreviewModel::Update()
{
    if (te::Object::op_Implicit(spinTransform.Get()))
        te::Transform::Rotate(spinTransform, te::Vector3::op_Multiply(spin, te::Time::get_deltaTime()), 1);
}

PreviewModel* SwapPreview(PreviewModel* current, PreviewModel* model, te::Vector3 position, te::Quaternion rotation)
{
    // Also covers two nulls. The early return leaves pose and activity untouched, so an inactive
    // model stays inactive when it is set again.
    if (current == model)
        return current;
    if (te::Object::op_Implicit(current))
        osk::CallVirtual<&BehaviourBase::SetActive>(current, false);
    if (te::Object::op_Implicit(model))
    {
        model->SetPose(position, rotation);
        osk::CallVirtual<&BehaviourBase::SetActive>(model, true);
    }
    // The caller must keep this as its new current, null included; otherwise the next swap would
    // deactivate the wrong model and leave this one active.
    return model;
}

OSK_DEFINE_CLASS(PreviewModel, kGameImageName, kGameNamespace)
{
    OSK_FIELD(spinTransform);
    OSK_FIELD(bodyRenderer);
    OSK_FIELD(detailRenderer);
    OSK_FIELD(spin);
    OSK_FIELD(normalMaterial);
    OSK_FIELD(greyMaterial);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(SpawnCopy, "position", "rotation");
    OSK_METHOD(SetPose, "position", "rotation");
    OSK_METHOD(SetGreyed, "greyed");
    OSK_MESSAGE(Update);
}
} // namespace Game
