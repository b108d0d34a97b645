/*
 * Gives script code the renderer properties and forwards each to the engine. Every getter or
 * setter resolves an InternalCall declared at the top by its script signature and passes the
 * receiver as first argument, so no renderer state is cached here. The public material accessors
 * go through the private GetMaterial and SetMaterial, which alone make the engine calls. The
 * OSK_DEFINE_CLASS blocks at the end publish the methods to the script runtime under their script
 * parameter names.
 */
#include "ScriptApi/CoreModule/Renderer.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
namespace
{
// The quoted signatures list script parameters only; the receiver is the extra leading
// osk::Object* in the function pointer type. Signature and pointer type have to change together,
// since the compiler cannot compare a string with a type.
InternalCall<osk::Object* (*)(osk::Object*)> s_GetMaterial("TevraEngine.Renderer::GetMaterial()");
InternalCall<void (*)(osk::Object*, osk::Object*)> s_SetMaterial("TevraEngine.Renderer::SetMaterial(TevraEngine.Material)");
InternalCall<InternalBool (*)(osk::Object*)> s_GetEnabled("TevraEngine.Renderer::get_enabled()");
InternalCall<void (*)(osk::Object*, InternalBool)> s_SetEnabled("TevraEngine.Renderer::set_enabled(System.Boolean)");
InternalCall<InternalBool (*)(osk::Object*)> s_GetIsVisible("TevraEngine.Renderer::get_isVisible()");
InternalCall<float (*)(osk::Object*)> s_GetTime("TevraEngine.TrailRenderer::get_time()");
InternalCall<void (*)(osk::Object*, int32_t, const void*)>
    s_SetPosition("TevraEngine.LineRenderer::SetPosition_Injected(System.Int32,TevraEngine.Vector3&)");
} // namespace

bool Renderer::get_enabled(Renderer* self)
{
    // Booleans cross the engine boundary as InternalBool, so they are compared with zero on the
    // way in and go through ToInternalBool on the way out.
    return s_GetEnabled.Resolve()(self) != 0;
}

void Renderer::set_enabled(Renderer* self, bool value)
{
    s_SetEnabled.Resolve()(self, ToInternalBool(value));
}

bool Renderer::get_isVisible(Renderer* self)
{
    return s_GetIsVisible.Resolve()(self) != 0;
}

Material* Renderer::GetMaterial(Renderer* self)
{
    return static_cast<Material*>(s_GetMaterial.Resolve()(self));
}

Material* Renderer::get_material(Renderer* self)
{
    return GetMaterial(self);
}

void Renderer::SetMaterial(Renderer* self, Material* material)
{
    s_SetMaterial.Resolve()(self, material);
}

void Renderer::set_material(Renderer* self, Material* value)
{
    SetMaterial(self, value);
}

void MeshRenderer::DontStripMeshRenderer(MeshRenderer*) {}

void LineRenderer::SetPosition(LineRenderer* self, int32_t index, Vector3 position)
{
    // The engine side takes the vector by reference (the & in the signature), so the address of
    // this by-value copy is passed; it is valid only until the call returns.
    s_SetPosition.Resolve()(self, index, &position);
}

float TrailRenderer::get_time(TrailRenderer* self)
{
    return s_GetTime.Resolve()(self);
}

OSK_DEFINE_CLASS(Renderer, kCoreModuleImageName, "TevraEngine")
{
    using osk::kReceiverFirst;
    OSK_METHOD(get_enabled, kReceiverFirst);
    OSK_METHOD(set_enabled, "value", kReceiverFirst);
    OSK_METHOD(get_isVisible, kReceiverFirst);
    OSK_METHOD(GetMaterial, kReceiverFirst, osk::kPrivate);
    OSK_METHOD(get_material, kReceiverFirst);
    OSK_METHOD(SetMaterial, "m", kReceiverFirst, osk::kPrivate);
    OSK_METHOD(set_material, "value", kReceiverFirst);
}

OSK_DEFINE_CLASS(MeshRenderer, kCoreModuleImageName, "TevraEngine")
{
    d.Sealed();
    OSK_METHOD(DontStripMeshRenderer, osk::kReceiverFirst, osk::kPrivate);
}

OSK_DEFINE_CLASS(LineRenderer, kCoreModuleImageName, "TevraEngine")
{
    OSK_METHOD(SetPosition, "index", "position", osk::kReceiverFirst);
}

OSK_DEFINE_CLASS(TrailRenderer, kCoreModuleImageName, "TevraEngine")
{
    d.Sealed();
    OSK_METHOD(get_time, osk::kReceiverFirst);
}
} // namespace TevraEngine
