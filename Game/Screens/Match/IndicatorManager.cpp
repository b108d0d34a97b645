#include "Game/Screens/Match/IndicatorManager.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Screen.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
osk::Class* TargetListClass()
{
    return osk::GetListClass(IndicatorTarget::GetClass());
}
} // namespace

void IndicatorManager::Ctor()
{
    BehaviourBase::Ctor();
    targets = osk::NewList(TargetListClass());
}

IndicatorManager* IndicatorManager::Instance()
{
    IndicatorManager* manager = te::Object::FindObjectOfType<IndicatorManager>();
    return te::Object::op_Implicit(manager) ? manager : nullptr;
}

void IndicatorManager::Start()
{
    Setup();
}

void IndicatorManager::Setup()
{
    worldCamera = te::Camera::get_main();
    screenWidth = static_cast<float>(te::Screen::get_width());
    screenHeight = static_cast<float>(te::Screen::get_height());
    const float visibleHeight =
        te::Object::op_Implicit(interfaceCamera.Get()) ? 2.0f * te::Camera::get_orthographicSize(interfaceCamera) : 0.0f;
    const float visibleWidth = screenHeight > 0.0f ? screenWidth / screenHeight * visibleHeight : 0.0f;
    halfWidth = visibleWidth / 2.0f - margin;
    halfHeight = visibleHeight / 2.0f - margin;
    screenRect = te::Rect{0.0f, 0.0f, screenWidth, screenHeight};
    anchor = ScreenLayout::FindTaggedComponent();
}

void IndicatorManager::LateUpdate()
{
    UpdateIndicators();
}

bool IndicatorManager::IsOnScreen(te::Vector3 point)
{
    if (!te::Object::op_Implicit(worldCamera.Get()))
        return false;
    const te::Vector3 s = te::Camera::WorldToScreenPoint(worldCamera, point);
    return s.x >= screenRect.x && s.x < screenRect.x + screenRect.width && s.y >= screenRect.y &&
           s.y < screenRect.y + screenRect.height;
}

te::Vector3 IndicatorManager::EdgeOffset(float dx, float dz, float halfW, float halfH)
{
    // The ray from the middle at the direction's slope meets a side edge when the slope times the
    // half width stays within the half height, the top or bottom edge otherwise; the signs of the
    // direction choose which. The slope is taken as a ratio rather than through the tangent of an
    // angle in degrees: at exactly 90 and 180 degrees the float tangent can come out with the
    // wrong sign and put a marker for a target straight above on the bottom edge, or for one
    // straight to the left on the right edge.
    const float ax = te::Mathf::Abs(dx);
    const float az = te::Mathf::Abs(dz);
    if (ax < 1e-15f && az < 1e-15f)
        return te::Vector3{halfW, 0.0f, 0.0f};
    const bool side = az * halfW <= halfH * ax;
    const float x = side ? halfW : halfH * ax / az;
    const float y = side ? halfW * az / ax : halfH;
    return te::Vector3{x * te::Mathf::Sign(dx), y * te::Mathf::Sign(dz), 0.0f};
}

void IndicatorManager::UpdateIndicators()
{
    if (!osk::CallVirtual<&UiElement::IsVisible>(static_cast<UiElement*>(this)))
        return;
    const te::Vector3 from = te::Object::op_Implicit(anchor.Get()) ? anchor->GetPosition() : te::Vector3{};
    // Targets may leave the list while they are told; the walk goes over the list as it began.
    const int32_t count = targets->size;
    osk::Array* snapshot = osk::NewArray(IndicatorTarget::GetClass(), count);
    for (int32_t i = 0; i < count; ++i)
        osk::SetArrayElement(snapshot, i, *static_cast<IndicatorTarget**>(osk::ListElementAddress(targets, i)));
    for (int32_t i = 0; i < count; ++i)
    {
        IndicatorTarget* target = osk::ArrayElements<IndicatorTarget*>(snapshot)[i];
        if (!te::Object::op_Implicit(target))
            continue;
        const te::Vector3 p = osk::CallVirtual<&IndicatorTarget::GetTrackedPosition>(target);
        if (IsOnScreen(p))
        {
            osk::CallVirtual<&IndicatorTarget::SetOnScreen>(target, true);
            continue;
        }
        osk::CallVirtual<&IndicatorTarget::SetOnScreen>(target, false);
        const te::Vector3 d = te::Vector3::Normalize(te::Vector3::op_Subtraction(p, from));
        const te::Vector3 direction{d.x, d.z, 0.0f};
        osk::CallVirtual<&IndicatorTarget::Place>(target, EdgeOffset(d.x, d.z, halfWidth, halfHeight), direction);
    }
}

void IndicatorManager::Register(IndicatorTarget* target)
{
    osk::ListAdd(targets, &target);
}

void IndicatorManager::Unregister(IndicatorTarget* target)
{
    for (int32_t i = 0; i < targets->size; ++i)
        if (*static_cast<IndicatorTarget**>(osk::ListElementAddress(targets, i)) == target)
        {
            osk::ListRemoveAt(targets, i);
            return;
        }
}

OSK_DEFINE_CLASS(IndicatorManager, kGameImageName, kGameNamespace)
{
    OSK_FIELD(interfaceCamera);
    OSK_FIELD(margin);
    OSK_FIELD(halfWidth, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(halfHeight, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(screenWidth, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(screenHeight, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(screenRect, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(targets, osk::kPrivate, osk::kNotSerialized, osk::TypeIs(&TargetListClass));
    OSK_FIELD(worldCamera, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(anchor, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Instance);
    OSK_MESSAGE(Start);
    OSK_METHOD(Setup);
    OSK_MESSAGE(LateUpdate);
    OSK_METHOD(UpdateIndicators);
    OSK_METHOD(IsOnScreen, "point");
    OSK_METHOD(Register, "target");
    OSK_METHOD(Unregister, "target");
    OSK_METHOD(EdgeOffset, "dx", "dz", "halfWidth", "halfHeight");
}
} // namespace Game
