// Conversion of the particle value types to their script forms. The script objects own their
// native copies the way the script constructors make them (plain new), so that their finalisers
// free them.
#include "Modules/ParticleSystem/ScriptMinMaxValues.h"
#include "Modules/ParticleSystem/MinMaxCurve.h"
#include "Modules/ParticleSystem/MinMaxGradient.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

namespace
{
// A new script object of klass whose first field holds native; null (and native freed) when the
// class is not loaded.
template <class Native>
osk::Object* WrapNative(ScriptingClassPtr klass, Native* native)
{
    ScriptingObjectPtr object = klass != nullptr ? Scripting::NewObject(klass) : SCRIPTING_NULL;
    if (object == SCRIPTING_NULL)
    {
        delete native;
        return nullptr;
    }
    *reinterpret_cast<Native**>(reinterpret_cast<char*>(object.Get()) + osk::kObjectHeaderSize) = native;
    return object.Get();
}

osk::Object* NewScriptCurve(const AnimationCurve& source)
{
    return WrapNative(GetCoreScriptingClasses().animationCurve, new AnimationCurve(source));
}

osk::Object* NewScriptGradient(const Gradient& source)
{
    return WrapNative(GetCoreScriptingClasses().gradient, new Gradient(source));
}
} // namespace

ScriptMinMaxCurve MinMaxCurve::ConvertToScript() const
{
    ScriptMinMaxCurve out{};
    out.mode = minMaxState;
    switch (minMaxState)
    {
        case kMinMaxStateScalar:
            out.curveMultiplier = 1.0f;
            out.constantMax = scalar;
            break;
        case kMinMaxStateTwoScalars:
            out.curveMultiplier = 1.0f;
            out.constantMin = minScalar;
            out.constantMax = scalar;
            break;
        case kMinMaxStateCurve:
        case kMinMaxStateTwoCurves:
        {
            out.curveMultiplier = scalar;
            // A curve the value never needed yet reads as the flat curve it would be given.
            MinMaxCurve filled(*this);
            out.curveMax = NewScriptCurve(filled.GetMaxCurve().curve);
            if (minMaxState == kMinMaxStateTwoCurves)
                out.curveMin = NewScriptCurve(filled.GetMinCurve().curve);
            break;
        }
        default:
            break;
    }
    return out;
}

ScriptMinMaxGradient MinMaxGradient::ConvertToScript() const
{
    ScriptMinMaxGradient out{};
    out.mode = minMaxState;
    static const Gradient kDefault;
    switch (minMaxState)
    {
        case kMinMaxGradientColor:
            out.colorMax = maxColor;
            break;
        case kMinMaxGradientTwoColors:
            out.colorMin = minColor;
            out.colorMax = maxColor;
            break;
        case kMinMaxGradientGradient:
        case kMinMaxGradientRandomColor:
            out.gradientMax = NewScriptGradient(maxGradient != nullptr ? *maxGradient : kDefault);
            break;
        case kMinMaxGradientTwoGradients:
            out.gradientMin = NewScriptGradient(minGradient != nullptr ? *minGradient : kDefault);
            out.gradientMax = NewScriptGradient(maxGradient != nullptr ? *maxGradient : kDefault);
            break;
        default:
            break;
    }
    return out;
}
