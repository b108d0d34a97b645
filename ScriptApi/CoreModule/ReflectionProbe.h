#pragma once
// TevraEngine.ReflectionProbe, the script side of the reflection probe component: two static
// events that the engine raises through its calls by name, when a probe joins or leaves the
// enabled probes (reflectionProbeChanged) and when the scene's default reflection cube map is set
// (defaultReflectionSet). Handlers run in the order they subscribed; nothing runs without one.
#include <cstdint>
#include "Platform/ScriptRuntime/DeclaredEnum.h"
#include "Platform/ScriptRuntime/ScriptEvent.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/TextureKinds.h"

namespace TevraEngine
{
// What happened to a probe (the script class is nested in ReflectionProbe).
enum class ReflectionProbeEvent : int32_t
{
    ReflectionProbeAdded = 0,
    ReflectionProbeRemoved = 1,
};
OSK_ENUM(ReflectionProbeEvent);

struct ReflectionProbe : Behaviour
{
    OSK_CLASS(Behaviour);

    static osk::Event<ReflectionProbe*, ReflectionProbeEvent> reflectionProbeChanged;
    static osk::Event<Cubemap*> defaultReflectionSet;

    // Engine-called.
    static void CallReflectionProbeEvent(ReflectionProbe* probe, ReflectionProbeEvent probeEvent);
    static void CallSetDefaultReflection(Cubemap* defaultReflectionCubemap);
};
} // namespace TevraEngine
