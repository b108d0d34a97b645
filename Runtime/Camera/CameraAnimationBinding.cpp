/*
 * Lets the animation system read and write a camera's field of view and focal length by property
 * name. One binding object fills its table with getter and setter functions when it is
 * constructed. Registering hands that object to the animation interface and keeps the pointer,
 * which unregistering deletes and clears. The accessors receive a plain Object and cast it without
 * a check, so the binding must be used on cameras only.
 */
#include "Runtime/Camera/CameraAnimationBinding.h"
#include <cmath>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Animation/AnimationBinding.h"
#include "Runtime/Animation/IAnimation.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Animation/GenericPropertyBinding.h"
#include "Runtime/Animation/PropertyTableBinding.h"
#include "Runtime/Camera/Camera.h"

namespace
{
Camera& AsAnimatedCamera(Object& target)
{
    return static_cast<Camera&>(target);
}

bool CameraBindingIsPhysical(const Camera& camera)
{
    return camera.GetProjectionMatrixMode() == Camera::kProjectionMatrixModePhysicalPropertiesBased;
}

float GetCameraFieldOfView(Object& target)
{
    const Camera& camera = AsAnimatedCamera(target);
    // The angle spans the sensor's height: height 24 and focal length 50 give 2 * atan(12 / 50),
    // about 27 degrees. A focal length of zero or less falls back to the stored field of view
    // instead of dividing by it.
    if (CameraBindingIsPhysical(camera) && camera.GetFocalLength() > 0.0f)
        return 2.0f * std::atan(camera.GetSensorSize().y * 0.5f / camera.GetFocalLength()) * (180.0f / 3.14159265358979f);
    return camera.GetFov();
}

void SetCameraFieldOfView(Object& target, float value)
{
    Camera& camera = AsAnimatedCamera(target);
    // A physical camera's field of view follows its lens.
    if (!CameraBindingIsPhysical(camera))
        camera.SetFov(value);
}

float GetCameraFocalLength(Object& target)
{
    return AsAnimatedCamera(target).GetFocalLength();
}

void SetCameraFocalLength(Object& target, float value)
{
    AsAnimatedCamera(target).SetFocalLength(value);
}

class CameraPropertyBinding : public PropertyTableBinding<Camera>
{
public:
    CameraPropertyBinding()
    {
        m_Table.Register("field of view", kGenericPropertyFloat, &GetCameraFieldOfView, &SetCameraFieldOfView);
        m_Table.Register("m_FocalLength", kGenericPropertyFloat, &GetCameraFocalLength, &SetCameraFocalLength);
    }
};

// Non-null while a binding exists; both functions below test it to tell whether there is work to
// do.
CameraPropertyBinding* s_CameraBinding = nullptr;
} // namespace

void RegisterCameraAnimationBindings()
{
    IAnimation* animation = GetAnimationInterface();
    if (animation == nullptr || s_CameraBinding != nullptr)
        return;
    s_CameraBinding = TEVRA_NEW(CameraPropertyBinding, kMemAnimation)();
    animation->RegisterBinding(TypeOf<Camera>(), kCameraPropertyBinding, s_CameraBinding);
}

void UnregisterCameraAnimationBindings()
{
    if (s_CameraBinding == nullptr)
        return;
    TEVRA_DELETE(s_CameraBinding, kMemAnimation);
    s_CameraBinding = nullptr;
}

IAnimationBinding* GetCameraAnimationBinding()
{
    return s_CameraBinding;
}
