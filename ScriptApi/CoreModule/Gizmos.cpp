/*
 * Passes debug drawing requests straight to the engine and declares the class to scripts. Nothing
 * is kept between calls on this side, the colour included, which goes to the engine by a call of
 * its own.
 */
#include "ScriptApi/CoreModule/Gizmos.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
namespace
{
// The engine entries take each struct by address, shown by the & in the text, while floats go by
// value.
InternalCall<void (*)(const void*, const void*)>
    s_DrawLine("TevraEngine.Gizmos::DrawLine_Injected(TevraEngine.Vector3&,TevraEngine.Vector3&)");
InternalCall<void (*)(const void*, float)>
    s_DrawWireSphere("TevraEngine.Gizmos::DrawWireSphere_Injected(TevraEngine.Vector3&,System.Single)");
InternalCall<void (*)(const void*, float)>
    s_DrawSphere("TevraEngine.Gizmos::DrawSphere_Injected(TevraEngine.Vector3&,System.Single)");
InternalCall<void (*)(const void*, const void*)>
    s_DrawWireCube("TevraEngine.Gizmos::DrawWireCube_Injected(TevraEngine.Vector3&,TevraEngine.Vector3&)");
InternalCall<void (*)(const void*)> s_SetColor("TevraEngine.Gizmos::set_color_Injected(TevraEngine.Color&)");
} // namespace

void Gizmos::DrawLine(Vector3 from, Vector3 to)
{
    // from and to are this function's own copies, so their addresses hold only until the call
    // returns.
    s_DrawLine.Resolve()(&from, &to);
}

void Gizmos::DrawWireSphere(Vector3 center, float radius)
{
    s_DrawWireSphere.Resolve()(&center, radius);
}

void Gizmos::DrawSphere(Vector3 center, float radius)
{
    s_DrawSphere.Resolve()(&center, radius);
}

void Gizmos::DrawWireCube(Vector3 center, Vector3 size)
{
    s_DrawWireCube.Resolve()(&center, &size);
}

void Gizmos::set_color(Color value)
{
    s_SetColor.Resolve()(&value);
}

// No method is marked kReceiverFirst, since all of them are static for scripts.
OSK_DEFINE_CLASS(Gizmos, kCoreModuleImageName, "TevraEngine")
{
    d.Sealed();
    OSK_METHOD(DrawLine, "from", "to");
    OSK_METHOD(DrawWireSphere, "center", "radius");
    OSK_METHOD(DrawSphere, "center", "radius");
    OSK_METHOD(DrawWireCube, "center", "size");
    OSK_METHOD(set_color, "value");
}
} // namespace TevraEngine
