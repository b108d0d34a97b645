/*
 * Defines the two static probe events and the engine-called methods that raise them, then declares
 * both to the script runtime. Each call passes its arguments unchanged to one event, and no state
 * is kept besides the events' subscribers.
 */
#include "ScriptApi/CoreModule/ReflectionProbe.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
osk::Event<ReflectionProbe*, ReflectionProbeEvent> ReflectionProbe::reflectionProbeChanged;
osk::Event<Cubemap*> ReflectionProbe::defaultReflectionSet;

void ReflectionProbe::CallReflectionProbeEvent(ReflectionProbe* probe, ReflectionProbeEvent probeEvent)
{
    reflectionProbeChanged.Raise(probe, probeEvent);
}

void ReflectionProbe::CallSetDefaultReflection(Cubemap* defaultReflectionCubemap)
{
    defaultReflectionSet.Raise(defaultReflectionCubemap);
}

OSK_DEFINE_ENUM(ReflectionProbeEvent, kCoreModuleImageName, "TevraEngine")
{
    // The C++ enum stands at namespace level; this nesting places its script class inside
    // ReflectionProbe.
    d.NestedIn<ReflectionProbe>();
    OSK_ENUM_VALUE(ReflectionProbeAdded);
    OSK_ENUM_VALUE(ReflectionProbeRemoved);
}

OSK_DEFINE_CLASS(ReflectionProbe, kCoreModuleImageName, "TevraEngine")
{
    d.Sealed();
    OSK_FIELD(reflectionProbeChanged);
    OSK_FIELD(defaultReflectionSet);
    // Private on the script side: the engine finds these methods by name, while scripts only
    // subscribe to the events.
    OSK_METHOD(CallReflectionProbeEvent, osk::kPrivate, "probe", "probeEvent");
    OSK_METHOD(CallSetDefaultReflection, osk::kPrivate, "defaultReflectionCubemap");
}
} // namespace TevraEngine
