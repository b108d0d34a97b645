// TevraEngine.PreloadData: the script class of the asset that lists what a shared-assets file
// preloads. Script code does nothing with it; its one empty method is looked up by name at start,
// which keeps the class in every build.
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/Object.h"

namespace TevraEngine
{
struct PreloadData : Object
{
    OSK_CLASS(Object);
    static void PreloadDataDontStripMe() {}
};

OSK_DEFINE_CLASS(PreloadData, kCoreModuleImageName, "TevraEngine")
{
    d.Sealed();
    OSK_METHOD(PreloadDataDontStripMe, osk::kPrivate);
}
} // namespace TevraEngine
