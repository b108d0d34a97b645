// TevraEngine.LowerResBlitTexture: a class that exists for its one empty method, which the engine
// looks up by name so that the class is kept in every build.
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/Object.h"

namespace TevraEngine
{
struct LowerResBlitTexture : Object
{
    OSK_CLASS(Object);
    void LowerResBlitTextureDontStripMe() {}
};

OSK_DEFINE_CLASS(LowerResBlitTexture, kCoreModuleImageName, "TevraEngine")
{
    d.Sealed();
    OSK_METHOD(LowerResBlitTextureDontStripMe, osk::kPrivate);
}
} // namespace TevraEngine
