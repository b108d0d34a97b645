#include "ScriptApi/CoreModule/Texture.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
OSK_DEFINE_CLASS(Texture, kCoreModuleImageName, "TevraEngine")
{
    d.Abstract();
}

OSK_DEFINE_CLASS(Texture2D, kCoreModuleImageName, "TevraEngine")
{
    d.Sealed();
}
} // namespace TevraEngine
