// The notifications the system hands the application, as scripts see them: a local notification
// and a remote one.
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
namespace
{
void DefineIosNotifications(osk::Image& image)
{
    for (const char* name : {"LocalNotification", "RemoteNotification"})
        osk::ClassBuilder(image, "TevraEngine.iOS", name, sizeof(osk::Object)).Sealed().Done();
}
osk::ImageRegistration s_IosNotificationsPart(kCoreModuleImageName, &DefineIosNotifications, kCoreModuleValueTypesPart);
} // namespace
} // namespace TevraEngine
