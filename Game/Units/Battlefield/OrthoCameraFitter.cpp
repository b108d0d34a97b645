/*
 * Works out one orthographic size from the screen's shape and gives it to each live camera in the
 * array. Fit reads the screen only when called, so a later change of screen size shows after
 * another call. Without a size range it changes nothing.
 */
#include "Game/Units/Battlefield/OrthoCameraFitter.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Screen.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
osk::Class* CameraArrayClass()
{
    return osk::GetArrayClass(te::Camera::GetClass(), 1);
}
} // namespace

void OrthoCameraFitter::Ctor()
{
    te::ScriptBehaviour::Ctor(this);
    sizeRange = FloatRange::New(320.0f, 384.0f);
    referenceWidth = 1136;
}

void OrthoCameraFitter::Fit()
{
    const float width = static_cast<float>(te::Screen::get_width());
    float h = static_cast<float>(te::Screen::get_height());
    // A screen without size yet has no shape to fit to.
    if (!(width > 0.0f) || !(h > 0.0f) || sizeRange == nullptr)
        return;
    // Wider screens are scaled down to the reference width with their shape kept: 2048 x 1536
    // becomes 1136 x 852, whose half, 426, is then limited to 384 by the default range.
    if (static_cast<float>(referenceWidth) < width)
        h = static_cast<float>(referenceWidth) / (width / h);
    const float size = sizeRange->Clamp(h * 0.5f);
    // A null array gives no passes.
    for (int64_t i = 0; cameras != nullptr && i < static_cast<int64_t>(cameras->length); ++i)
    {
        te::Camera* camera = osk::ArrayElements<te::Camera*>(cameras)[i];
        if (te::Object::op_Implicit(camera))
            te::Camera::set_orthographicSize(camera, size);
    }
}

void OrthoCameraFitter::Start()
{
    Fit();
}

OSK_DEFINE_CLASS(OrthoCameraFitter, kGameImageName, kGameNamespace)
{
    OSK_FIELD(cameras, osk::TypeIs(&CameraArrayClass));
    OSK_FIELD(sizeRange);
    OSK_FIELD(referenceWidth);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Fit);
    OSK_MESSAGE(Start);
}
} // namespace Game
