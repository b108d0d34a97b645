#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"

namespace TevraEngine
{
namespace
{
// Each area's definition, in the order the module is built: bases and named classes first.
// Every function adds its classes to the image and may look up classes of the areas before it.
void DefineCoreModule(osk::Image& image)
{
    (void)image;
}

osk::ImageRegistration s_CoreModule(kCoreModuleImageName, &DefineCoreModule);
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
