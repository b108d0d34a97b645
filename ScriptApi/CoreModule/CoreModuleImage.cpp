#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"

namespace TevraEngine
{
osk::Image* GetCoreModuleImage()
{
    return osk::FindImage(kCoreModuleImageName);
}

osk::Class* GetCoreModuleClass(const char* namespaze, const char* name)
{
    osk::Image* image = GetCoreModuleImage();
    return image != nullptr ? osk::FindClass(image, namespaze, name) : nullptr;
}
} // namespace TevraEngine
