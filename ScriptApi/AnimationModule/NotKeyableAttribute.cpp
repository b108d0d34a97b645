// TevraEngine.Animations.NotKeyableAttribute: marks a script field that animation curves may not
// drive. Sealed and without data; what it means is its presence.
#include "Platform/ScriptRuntime/Attribute.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/AnimationModule/AnimationModuleImage.h"

namespace TevraEngine
{
namespace Animations
{
struct NotKeyableAttribute : osk::Attribute
{
    OSK_CLASS(osk::Attribute);
    static void Ctor(NotKeyableAttribute*) {}
};

OSK_DEFINE_CLASS(NotKeyableAttribute, kAnimationModuleImageName, "TevraEngine.Animations")
{
    d.Sealed();
    OSK_METHOD_NAMED(".ctor", Ctor, osk::kReceiverFirst);
}
} // namespace Animations
} // namespace TevraEngine
