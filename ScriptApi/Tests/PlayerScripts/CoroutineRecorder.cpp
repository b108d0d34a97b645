#include "ScriptApi/Tests/PlayerScripts/CoroutineRecorder.h"
#include <cstdio>
#include <string>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"
#include "ScriptApi/CoreModule/WaitInstructions.h"
#include "ScriptApi/Tests/PlayerScripts/PlayerTestScripts.h"

namespace PlayerTests
{
struct CoroutineRecorder : TevraEngine::ScriptBehaviour
{
    int32_t updates;
    int32_t fixedUpdates;
};
OSK_SCRIPT_CLASS(CoroutineRecorder);

// The Start coroutine: what it yields after each printed step.
struct CoroutineSteps : osk::Object
{
    CoroutineRecorder* owner;
    osk::Object* current;
    int32_t step;
};
OSK_SCRIPT_CLASS(CoroutineSteps);

namespace
{
constexpr int kRecordedFrames = 5;
osk::Class* s_StepsClass = nullptr;

void Print(CoroutineRecorder* self, const std::string& what)
{
    TevraEngine::GameObject* gameObject = TevraEngine::Component::get_gameObject(self);
    const std::string name =
        gameObject != nullptr ? osk::ToUtf8(TevraEngine::Object::get_name(gameObject)) : std::string("(none)");
    std::printf("%s CoroutineRecorder %s\n", name.c_str(), what.c_str());
    std::fflush(stdout);
}

template <class T>
T* NewWait()
{
    return static_cast<T*>(osk::AllocateObject(T::GetClass()));
}

bool MoveNext(CoroutineSteps* self)
{
    osk::Object* current = nullptr;
    switch (self->step++)
    {
        case 0: Print(self->owner, "begins"); break;
        case 1:
        {
            Print(self->owner, "after null");
            auto* wait = NewWait<TevraEngine::WaitForSeconds>();
            TevraEngine::WaitForSeconds::Ctor(wait, 0.05f);
            current = wait;
            break;
        }
        case 2:
        {
            Print(self->owner, "after seconds");
            auto* wait = NewWait<TevraEngine::WaitForFixedUpdate>();
            TevraEngine::WaitForFixedUpdate::Ctor(wait);
            current = wait;
            break;
        }
        case 3: Print(self->owner, "after fixed update"); return false;
        default: return false;
    }
    osk::StoreReference(&self->current, current);
    return true;
}

osk::Object* Current(CoroutineSteps* self)
{
    return self->current;
}

void ResetSteps(CoroutineSteps*)
{
    osk::RaiseSystemException("System.NotSupportedException", "The steps cannot be reset");
}

osk::Object* Start(CoroutineRecorder* self)
{
    auto* steps = static_cast<CoroutineSteps*>(osk::AllocateObject(s_StepsClass));
    osk::StoreReference(&steps->owner, self);
    return steps;
}

void Update(CoroutineRecorder* self)
{
    if (self->updates < kRecordedFrames)
        Print(self, "Update " + std::to_string(++self->updates));
}

void FixedUpdate(CoroutineRecorder* self)
{
    if (self->fixedUpdates < kRecordedFrames)
        Print(self, "FixedUpdate " + std::to_string(++self->fixedUpdates));
}

void DefineCoroutineRecorder(osk::Image& image)
{
    osk::RequireImage(TevraEngine::kCoreModuleImageName);
    const osk::CorlibClasses& c = osk::Corlib();
    osk::Class* enumerator = osk::FindClass(osk::FindImage(osk::kCorlibImageName), "System.Collections", "IEnumerator");
    constexpr uint16_t kPublicVirtual = osk::kMethodAttributePublic | osk::kMethodAttributeVirtual;
    const osk::Type* voidType = osk::ByVal(c.voidClass);
    osk::Class* recorder =
        osk::ClassBuilder(image, kPlayerTestScriptsNamespace, kCoroutineRecorderClass, sizeof(CoroutineRecorder))
            .Parent(TevraEngine::ScriptBehaviour::GetClass())
            .Field("updates", osk::ByVal(c.int32), osk::OffsetOf(&CoroutineRecorder::updates),
                   osk::kFieldAttributePrivate)
            .Field("fixedUpdates", osk::ByVal(c.int32), osk::OffsetOf(&CoroutineRecorder::fixedUpdates),
                   osk::kFieldAttributePrivate)
            .Method("Start", &osk::InstanceInvoker<&Start>::Invoke, osk::ByVal(enumerator), {},
                    osk::kMethodAttributePrivate)
            .Method("Update", &osk::InstanceInvoker<&Update>::Invoke, voidType, {}, osk::kMethodAttributePrivate)
            .Method("FixedUpdate", &osk::InstanceInvoker<&FixedUpdate>::Invoke, voidType, {},
                    osk::kMethodAttributePrivate)
            .Done();
    s_StepsClass =
        osk::ClassBuilder(image, kPlayerTestScriptsNamespace, "CoroutineSteps", sizeof(CoroutineSteps))
            .Implements(enumerator)
            .Field("owner", osk::ByVal(recorder), osk::OffsetOf(&CoroutineSteps::owner), osk::kFieldAttributePrivate)
            .Field("current", osk::ByVal(c.object), osk::OffsetOf(&CoroutineSteps::current),
                   osk::kFieldAttributePrivate)
            .Field("step", osk::ByVal(c.int32), osk::OffsetOf(&CoroutineSteps::step), osk::kFieldAttributePrivate)
            .Method("MoveNext", &osk::InstanceInvoker<&MoveNext>::Invoke, osk::ByVal(c.boolean), {}, kPublicVirtual)
            .Method("get_Current", &osk::InstanceInvoker<&Current>::Invoke, osk::ByVal(c.object), {}, kPublicVirtual)
            .Method("Reset", &osk::InstanceInvoker<&ResetSteps>::Invoke, voidType, {}, kPublicVirtual)
            .Done();
}
// After the image's first part.
osk::ImageRegistration s_CoroutineRecorderPart(kPlayerTestScriptsImage, &DefineCoroutineRecorder, 100);
} // namespace
} // namespace PlayerTests
