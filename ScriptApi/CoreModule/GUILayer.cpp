/*
 * Forwards hit tests to the engine and registers the two component classes; both HitTest overloads
 * end in the same internal call.
 */
#include "ScriptApi/CoreModule/GUILayer.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
namespace
{
InternalCall<osk::Object* (*)(osk::Object*, const void*)>
    s_HitTest("TevraEngine.GUILayer::HitTest_Injected(TevraEngine.Vector2&)");
} // namespace

GUIElement* GUILayer::HitTest(GUILayer* self, Vector2 screenPosition)
{
    // The engine gets the address of the by-value parameter, which is valid only until this
    // function returns.
    return static_cast<GUIElement*>(s_HitTest.Resolve()(self, &screenPosition));
}

GUIElement* GUILayer::HitTestVector3(GUILayer* self, Vector3 screenPosition)
{
    return HitTest(self, Vector2::FromVector3(screenPosition));
}

OSK_DEFINE_CLASS(GUIElement, kCoreModuleImageName, "TevraEngine") {}

OSK_DEFINE_CLASS(GUILayer, kCoreModuleImageName, "TevraEngine")
{
    d.Sealed();
    OSK_METHOD(HitTest, "screenPosition", osk::kReceiverFirst);
    // Registered as a second HitTest, told apart by its parameter type.
    OSK_METHOD_NAMED("HitTest", HitTestVector3, "screenPosition", osk::kReceiverFirst);
}
} // namespace TevraEngine
