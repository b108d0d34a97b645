/*
 * Registers a sealed script class without methods, so it serves as a typed handle.
 */
#include "ScriptApi/CoreModule/SpriteAtlas.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
OSK_DEFINE_CLASS(SpriteAtlas, kCoreModuleImageName, "TevraEngine.U2D")
{
    d.Sealed();
}
} // namespace TevraEngine
