#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"

namespace TevraEngine
{
namespace
{
// The module is an image of its own whatever parts its areas add.
void DefineCoreModuleImage(osk::Image&) {}
osk::ImageRegistration s_CoreModuleImage(kCoreModuleImageName, &DefineCoreModuleImage, 0);
} // namespace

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
