/*
 * Carries script curve calls to a native AnimationCurve. Creation hands the script side a raw
 * owning pointer, later calls recover the curve from the receiver, and destruction takes the
 * pointer back.
 */
#include "Runtime/Export/Math/AnimationCurveBindings.h"
#include "Runtime/Export/Scripting/NativeRecordArgument.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Scripting/Marshalling/ValueArrayMarshaller.h"
#include "Runtime/Scripting/ScriptingNativeRelease.h"

namespace
{
void DeleteCurve(void* curve)
{
    delete static_cast<AnimationCurve*>(curve);
}
} // namespace

void* AnimationCurve_Internal_Create(osk::Array* keys)
{
    ValueArrayCopyMarshaller<Keyframe> keyframes(keys);
    AnimationCurve* curve = new AnimationCurve();
    const dynamic_array<Keyframe>& array = keyframes.GetArray();
    if (!array.empty())
        curve->Assign(array.begin(), array.end());
    return curve;
}

void AnimationCurve_Internal_Destroy(void* curve)
{
    // The delete goes over as a callback instead of running here, because the caller may be the
    // finaliser.
    ReleaseOnMainThread(&DeleteCurve, curve);
}

ScriptingBool AnimationCurve_Internal_Equals(osk::Object* self, void* other)
{
    // The receiver is resolved before other is looked at, so a missing curve raises even when
    // other is null.
    AnimationCurve* curve = NativeRecordOrThrow<AnimationCurve>(self);
    if (curve == other)
        return 1;
    if (other == nullptr)
        return 0;
    return *curve == *static_cast<AnimationCurve*>(other) ? 1 : 0;
}

float AnimationCurve_Evaluate(osk::Object* self, float time)
{
    return NativeRecordOrThrow<AnimationCurve>(self)->Evaluate(time);
}

int32_t AnimationCurve_get_length(osk::Object* self)
{
    return static_cast<int32_t>(NativeRecordOrThrow<AnimationCurve>(self)->GetKeyCount());
}
