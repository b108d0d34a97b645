// The notifications the system hands the application, as scripts see them: a local notification
// and a remote one.
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
namespace iOS
{
struct LocalNotification : osk::Object
{
    OSK_CLASS(osk::Object);
};

struct RemoteNotification : osk::Object
{
    OSK_CLASS(osk::Object);
};

OSK_DEFINE_CLASS(LocalNotification, kCoreModuleImageName, "TevraEngine.iOS")
{
    d.Sealed();
}

OSK_DEFINE_CLASS(RemoteNotification, kCoreModuleImageName, "TevraEngine.iOS")
{
    d.Sealed();
}
} // namespace iOS
} // namespace TevraEngine
