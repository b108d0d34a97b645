/*
 * Shows at most one model from each of two arrays and turns them while the stand is enabled.
 * ShowFirst and ShowSecond record the wanted id even when disabled, and SetEnabled(true) later
 * shows the recorded pair. Locking is separate: it changes a model's look by id, whether or not
 * that model is the one shown.
 */
#include "Game/Screens/Build/PartPreviewStand.h"
#include <string>
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Time.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
osk::Class* ModelArrayClass()
{
    return osk::GetArrayClass(PartPreviewModel::GetClass(), 1);
}

int64_t CountOf(osk::Array* models)
{
    return models != nullptr ? static_cast<int64_t>(models->length) : 0;
}

// Gives null for an id outside the array, an empty slot or a destroyed model, so callers need just
// one test.
PartPreviewModel* ModelAt(osk::Array* models, int64_t index)
{
    if (index < 0 || index >= CountOf(models))
        return nullptr;
    PartPreviewModel* model = osk::ArrayElements<PartPreviewModel*>(models)[index];
    return te::Object::op_Implicit(model) ? model : nullptr;
}

// Visits every model, so the previous one is hidden as the new one appears. An index without a
// model, such as the -1 from HideAll, hides them all.
void ShowOnly(osk::Array* models, int64_t index, bool shown)
{
    for (int64_t j = 0; j < CountOf(models); ++j)
        if (PartPreviewModel* model = ModelAt(models, j))
            model->SetShown(shown && j == index);
}

void Lock(PartPreviewStand* stand, osk::Array* models, const char* which, int32_t id, bool locked)
{
    PartPreviewModel* model = ModelAt(models, id);
    if (model == nullptr)
    {
        te::Debug::LogError(osk::NewString("PartPreviewStand " + osk::ToUtf8(te::Object::get_name(stand)) + " has no " +
                                           which + " model for part " + std::to_string(id)));
        return;
    }
    model->SetLocked(locked);
}
} // namespace

void PartPreviewStand::Ctor()
{
    te::ScriptBehaviour::Ctor(this);
}

void PartPreviewStand::SetEnabled(bool on)
{
    // Set before the Show calls, which read it: with the old false value they would hide the very
    // models being turned on.
    enabled = on;
    if (on)
    {
        ShowSecond(shownSecond);
        ShowFirst(shownFirst);
    }
    else
    {
        HideAll();
    }
    if (te::Object::op_Implicit(companion.Get()))
        te::Behaviour::set_enabled(companion, on);
}

void PartPreviewStand::ShowFirst(int32_t id)
{
    shownFirst = id;
    ShowOnly(firstModels, id, enabled);
}

void PartPreviewStand::ShowSecond(int32_t id)
{
    shownSecond = id;
    ShowOnly(secondModels, id, enabled);
}

void PartPreviewStand::SetFirstLocked(int32_t id, bool locked)
{
    Lock(this, firstModels, "first", id, locked);
}

void PartPreviewStand::SetSecondLocked(int32_t id, bool locked)
{
    Lock(this, secondModels, "second", id, locked);
}

// Leaves shownFirst and shownSecond alone, so enabling the stand again brings back the same pair.
void PartPreviewStand::HideAll()
{
    ShowOnly(firstModels, -1, false);
    ShowOnly(secondModels, -1, false);
}

void PartPreviewStand::Update()
{
    // Scaling by the frame time keeps the speed independent of frame rate: 90 degrees per second
    // over a 0.02 second frame turns 1.8 degrees.
    if (enabled && te::Object::op_Implicit(turntable.Get()))
        te::Transform::Rotate(turntable, te::Vector3::op_Multiply(rotationSpeed, te::Time::get_deltaTime()), 1);
}

OSK_DEFINE_CLASS(PartPreviewStand, kGameImageName, kGameNamespace)
{
    OSK_FIELD(firstModels, osk::TypeIs(&ModelArrayClass));
    OSK_FIELD(secondModels, osk::TypeIs(&ModelArrayClass));
    OSK_FIELD(companion);
    OSK_FIELD(shownSecond);
    OSK_FIELD(shownFirst);
    OSK_FIELD(turntable);
    OSK_FIELD(rotationSpeed);
    OSK_FIELD(enabled, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(SetEnabled, "on");
    OSK_METHOD(ShowFirst, "id");
    OSK_METHOD(ShowSecond, "id");
    OSK_METHOD(SetFirstLocked, "id", "locked");
    OSK_METHOD(SetSecondLocked, "id", "locked");
    OSK_METHOD(HideAll);
    OSK_MESSAGE(Update);
}
} // namespace Game
