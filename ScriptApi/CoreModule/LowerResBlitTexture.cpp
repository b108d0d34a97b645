// TevraEngine.LowerResBlitTexture: a class that exists for its one empty method, which the engine
// looks up by name so that the class is kept in every build.
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/Object.h"

namespace TevraEngine
{
namespace
{
void LowerResBlitTextureDontStripMe(Object*) {}

void DefineLowerResBlitTexture(osk::Image& image)
{
    osk::ClassBuilder(image, "TevraEngine", "LowerResBlitTexture", sizeof(Object))
        .Parent(Object::GetClass())
        .Sealed()
        .Method("LowerResBlitTextureDontStripMe", &osk::InstanceInvoker<&LowerResBlitTextureDontStripMe>::Invoke,
                osk::ByVal(osk::Corlib().voidClass), {}, osk::kMethodAttributePrivate)
        .Done();
}
osk::ImageRegistration s_LowerResBlitTexturePart(kCoreModuleImageName, &DefineLowerResBlitTexture,
                                                 kCoreModuleAssetsPart);
} // namespace
} // namespace TevraEngine
