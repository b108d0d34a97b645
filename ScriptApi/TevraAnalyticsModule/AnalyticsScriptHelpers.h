#pragma once
// The analytics module's script classes that the engine's table looks up and that hold no
// members yet: TevraEngine.Analytics.ContinuousEvent, the static door of script-side continuous
// event collectors, and TevraEngine.RemoteConfigSettingsHelper with its nested value Tag, the
// kind of a remote configuration value as a 32-bit code.
#include <cstdint>
#include "Platform/ScriptRuntime/ClassDeclaration.h"

namespace TevraEngine
{
namespace Analytics
{
struct ContinuousEvent : osk::Object
{
    OSK_CLASS(osk::Object);
};
} // namespace Analytics

struct RemoteConfigSettingsHelper : osk::Object
{
    OSK_CLASS(osk::Object);

    struct Tag
    {
        OSK_STRUCT;
        int32_t value__;
    };
};
} // namespace TevraEngine
