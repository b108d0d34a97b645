#include "ScriptApi/CoreModule/YieldInstruction.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/Coroutine.h"
#include "ScriptApi/CoreModule/WaitInstructions.h"

namespace TevraEngine
{
namespace
{
osk::Class* s_YieldInstructionClass = nullptr;

void DefineYieldInstruction(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    s_YieldInstructionClass =
        osk::ClassBuilder(image, "TevraEngine", "YieldInstruction", sizeof(YieldInstruction))
            .Method(".ctor", &osk::InstanceInvoker<&YieldInstruction::Ctor>::Invoke, osk::ByVal(c.voidClass), {})
            .Done();
    // Its engine-made subclasses: the object classes name the coroutine in their methods.
    DefineCoroutineClass(image, s_YieldInstructionClass);
    DefineWaitInstructions(image, s_YieldInstructionClass);
}
// Just before the object classes: classes of that part (and later ones) derive from it.
osk::ImageRegistration s_YieldInstructionPart(kCoreModuleImageName, &DefineYieldInstruction,
                                              kCoreModuleObjectsPart - 1);
} // namespace

osk::Class* YieldInstruction::GetClass()
{
    return s_YieldInstructionClass;
}

// The base object constructor does nothing.
void YieldInstruction::Ctor(YieldInstruction*) {}
} // namespace TevraEngine
