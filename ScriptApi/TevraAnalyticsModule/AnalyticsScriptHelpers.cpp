/*
 * Registers two static classes without members, and the nested value type Tag, under the analytics
 * module's image name.
 */
#include "ScriptApi/TevraAnalyticsModule/AnalyticsScriptHelpers.h"
#include "ScriptApi/TevraAnalyticsModule/TevraAnalyticsModuleImage.h"

namespace TevraEngine
{
namespace Analytics
{
OSK_DEFINE_CLASS(ContinuousEvent, kTevraAnalyticsModuleImageName, "TevraEngine.Analytics")
{
    d.StaticClass();
}
} // namespace Analytics

OSK_DEFINE_CLASS(RemoteConfigSettingsHelper, kTevraAnalyticsModuleImageName, "TevraEngine")
{
    d.StaticClass();
}

using RemoteConfigSettingsHelperTag = RemoteConfigSettingsHelper::Tag;
// The alias gives the macro one plain identifier for the nested type, while scripts see the name
// "Tag".
OSK_DEFINE_NAMED_CLASS(RemoteConfigSettingsHelperTag, "Tag", kTevraAnalyticsModuleImageName, "TevraEngine")
{
    d.NestedIn<RemoteConfigSettingsHelper>();
    OSK_FIELD(value__, osk::kPrivate);
}
} // namespace TevraEngine
