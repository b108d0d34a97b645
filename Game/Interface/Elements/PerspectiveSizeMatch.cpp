/*
 * Converts a rectangle in interface units into shares of the interface camera's view, then sizes
 * the target to the same shares of what the perspective camera sees at this object's depth. The
 * fit runs once from Start; later changes to either camera, the depth or the rectangle need
 * another call to Fit.
 */
#include "Game/Interface/Elements/PerspectiveSizeMatch.h"
#include <cmath>
#include <string>
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
constexpr float kDegreesToRadians = 0.017453292f;

void Refuse(PerspectiveSizeMatch* self, const char* why)
{
    te::Debug::LogError(osk::NewString("PerspectiveSizeMatch on \"" + osk::ToUtf8(te::Object::get_name(self)) +
                                       "\" cannot fit: " + why));
}
} // namespace

void PerspectiveSizeMatch::Fit()
{
    if (!te::Object::op_Implicit(perspectiveCamera) || !te::Object::op_Implicit(interfaceCamera))
        return Refuse(this, "a camera is missing");
    if (!te::Object::op_Implicit(target))
        return Refuse(this, "it has no target");
    const float interfaceSize = te::Camera::get_orthographicSize(interfaceCamera);
    const float interfaceAspect = te::Camera::get_aspect(interfaceCamera);
    const float shownWidth = 2.0f * interfaceSize * interfaceAspect;
    const float shownHeight = 2.0f * interfaceSize;
    // Written as a negated test so that NaN is refused too. It also keeps zero out of the
    // divisions below.
    if (!(shownWidth > 0.0f && shownHeight > 0.0f && std::isfinite(shownWidth) && std::isfinite(shownHeight)))
        return Refuse(this, "the interface camera shows no area");
    const float fx = width / shownWidth;
    const float fy = height / shownHeight;
    const float distance = GetLocalPosition().z;
    // A view's height at a distance is 2 · distance · tan(half the field of view). At distance 10
    // and 90 degrees that is 20.
    const float visibleHeight =
        2.0f * distance * te::Mathf::Tan(te::Camera::get_fieldOfView(perspectiveCamera) * 0.5f * kDegreesToRadians);
    const float aspect = te::Camera::get_aspect(perspectiveCamera);
    // Continuing with a perspective aspect of 2: a 10 × 5 rectangle on an interface view of 20 ×
    // 10 gives shares of 0.5 each, so the target becomes 20 × 10.
    osk::CallVirtual<&UiMeshElement::SetSize>(static_cast<UiMeshElement*>(target),
                                              te::Vector2{visibleHeight * aspect * fx, visibleHeight * fy});
}

void PerspectiveSizeMatch::Start()
{
    Fit();
}

OSK_DEFINE_CLASS(PerspectiveSizeMatch, kGameImageName, kGameNamespace)
{
    OSK_FIELD(perspectiveCamera);
    OSK_FIELD(interfaceCamera);
    OSK_FIELD(target);
    OSK_FIELD(width);
    OSK_FIELD(height);
    OSK_METHOD(Fit);
    OSK_MESSAGE(Start);
}
} // namespace Game
