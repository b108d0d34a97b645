#include "ScriptApi/Tests/CoroutineTestScripts.h"
#include <cstdio>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/GCHandles.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/WaitInstructions.h"

namespace coroutinetests
{
namespace
{
struct Routine : osk::Object
{
    osk::Object* current;
    TevraEngine::ScriptBehaviour* owner;
    int32_t program;
    int32_t next;
};
OSK_SCRIPT_CLASS(Routine);

struct Runner : TevraEngine::ScriptBehaviour
{
};
OSK_SCRIPT_CLASS(Runner);

std::vector<std::vector<Step>> s_Programs;
std::vector<std::string> s_Log;
int32_t s_WalkProgram = -1;
int32_t s_RestProgram = -1;
int32_t s_StartProgram = -1;
uint32_t s_HeldHandle = 0;
osk::Class* s_RoutineClass = nullptr;

template <class T>
osk::Object* NewWait()
{
    T* wait = static_cast<T*>(osk::AllocateObject(T::GetClass()));
    T::Ctor(wait);
    return wait;
}

bool MoveNext(Routine* self)
{
    if (self->program < 0 || static_cast<size_t>(self->program) >= s_Programs.size())
        return false;
    const std::vector<Step>& steps = s_Programs[static_cast<size_t>(self->program)];
    if (self->next < 0 || static_cast<size_t>(self->next) >= steps.size())
        return false;
    // A copy: an action may add programs.
    const Step step = steps[static_cast<size_t>(self->next++)];
    s_Log.push_back(step.text);
    if (step.action)
        step.action(self->owner);
    osk::Object* current = nullptr;
    switch (step.yield)
    {
        case Yield::Null: break;
        case Yield::Seconds:
        {
            auto* wait =
                static_cast<TevraEngine::WaitForSeconds*>(osk::AllocateObject(TevraEngine::WaitForSeconds::GetClass()));
            TevraEngine::WaitForSeconds::Ctor(wait, step.seconds);
            current = wait;
            break;
        }
        case Yield::FixedUpdate: current = NewWait<TevraEngine::WaitForFixedUpdate>(); break;
        case Yield::EndOfFrame: current = NewWait<TevraEngine::WaitForEndOfFrame>(); break;
        case Yield::Nested: current = NewRoutine(step.nested, self->owner); break;
        case Yield::Held: current = osk::GetHandleTarget(s_HeldHandle); break;
        case Yield::Number:
        {
            const int32_t value = 7;
            current = osk::Box(osk::Corlib().int32, &value);
            break;
        }
        case Yield::Throw: osk::RaiseInvalidOperationException("routine failed");
        case Yield::End: return false;
    }
    osk::StoreReference(&self->current, current);
    return true;
}

osk::Object* Current(Routine* self)
{
    return self->current;
}

void ResetRoutine(Routine*)
{
    osk::RaiseSystemException("System.NotSupportedException", "Routines cannot be reset");
}

void RunnerUpdate(Runner*)
{
    s_Log.push_back("Update");
}
void RunnerLateUpdate(Runner*)
{
    s_Log.push_back("LateUpdate");
}
void RunnerFixedUpdate(Runner*)
{
    s_Log.push_back("FixedUpdate");
}
osk::Object* RunnerWalk(Runner* self)
{
    return NewRoutine(s_WalkProgram, self);
}
osk::Object* RunnerRest(Runner* self, float seconds)
{
    s_Log.push_back("Rest " + std::to_string(static_cast<int>(seconds)));
    return NewRoutine(s_RestProgram, self);
}
osk::Object* StartRunnerStart(Runner* self)
{
    s_Log.push_back("Start");
    return NewRoutine(s_StartProgram, self);
}

void DefineCoroutineTestClasses(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    osk::Class* enumerator = osk::FindClass(osk::FindImage(osk::kCorlibImageName), "System.Collections", "IEnumerator");
    constexpr uint16_t kPublicVirtual = osk::kMethodAttributePublic | osk::kMethodAttributeVirtual;
    const osk::Type* voidType = osk::ByVal(c.voidClass);
    const osk::Type* enumeratorType = osk::ByVal(enumerator);
    s_RoutineClass =
        osk::ClassBuilder(image, kNamespace, "Routine", sizeof(Routine))
            .Implements(enumerator)
            .Field("current", osk::ByVal(c.object), osk::OffsetOf(&Routine::current), osk::kFieldAttributePrivate)
            .Field("owner", osk::ByVal(TevraEngine::ScriptBehaviour::GetClass()), osk::OffsetOf(&Routine::owner),
                   osk::kFieldAttributePrivate)
            .Field("program", osk::ByVal(c.int32), osk::OffsetOf(&Routine::program), osk::kFieldAttributePrivate)
            .Field("next", osk::ByVal(c.int32), osk::OffsetOf(&Routine::next), osk::kFieldAttributePrivate)
            .Method("MoveNext", &osk::InstanceInvoker<&MoveNext>::Invoke, osk::ByVal(c.boolean), {}, kPublicVirtual)
            .Method("get_Current", &osk::InstanceInvoker<&Current>::Invoke, osk::ByVal(c.object), {}, kPublicVirtual)
            .Method("Reset", &osk::InstanceInvoker<&ResetRoutine>::Invoke, voidType, {}, kPublicVirtual)
            .Done();
    osk::Class* runner =
        osk::ClassBuilder(image, kNamespace, "Runner", sizeof(Runner))
            .Parent(TevraEngine::ScriptBehaviour::GetClass())
            .Method("Update", &osk::InstanceInvoker<&RunnerUpdate>::Invoke, voidType, {}, osk::kMethodAttributePrivate)
            .Method("LateUpdate", &osk::InstanceInvoker<&RunnerLateUpdate>::Invoke, voidType, {},
                    osk::kMethodAttributePrivate)
            .Method("FixedUpdate", &osk::InstanceInvoker<&RunnerFixedUpdate>::Invoke, voidType, {},
                    osk::kMethodAttributePrivate)
            .Method("Walk", &osk::InstanceInvoker<&RunnerWalk>::Invoke, enumeratorType, {},
                    osk::kMethodAttributePrivate)
            .Method("Rest", &osk::InstanceInvoker<&RunnerRest>::Invoke, enumeratorType,
                    {{"seconds", osk::ByVal(c.single)}}, osk::kMethodAttributePrivate)
            .Done();
    osk::ClassBuilder(image, kNamespace, "StartRunner", sizeof(Runner))
        .Parent(runner)
        .Method("Start", &osk::InstanceInvoker<&StartRunnerStart>::Invoke, enumeratorType, {},
                osk::kMethodAttributePrivate)
        .Done();
}
// After the core module's own parts: the classes derive from its ScriptBehaviour.
osk::ImageRegistration s_CoroutineTestClasses(TevraEngine::kCoreModuleImageName, &DefineCoroutineTestClasses, 500);
} // namespace

int32_t AddProgram(std::vector<Step> steps)
{
    s_Programs.push_back(std::move(steps));
    return static_cast<int32_t>(s_Programs.size() - 1);
}

void SetWalkProgram(int32_t program)
{
    s_WalkProgram = program;
}

void SetRestProgram(int32_t program)
{
    s_RestProgram = program;
}

void SetStartProgram(int32_t program)
{
    s_StartProgram = program;
}

osk::Object* NewRoutine(int32_t program, TevraEngine::ScriptBehaviour* owner)
{
    Routine* routine = static_cast<Routine*>(osk::AllocateObject(s_RoutineClass));
    osk::StoreReference(&routine->owner, owner);
    routine->program = program;
    routine->next = 0;
    return routine;
}

void SetHeldObject(osk::Object* object)
{
    if (s_HeldHandle != 0)
        osk::FreeHandle(s_HeldHandle);
    s_HeldHandle = object != nullptr ? osk::NewStrongHandle(object) : 0;
}

std::vector<std::string>& Log()
{
    return s_Log;
}

void Reset()
{
    s_Programs.clear();
    s_Log.clear();
    s_WalkProgram = s_RestProgram = s_StartProgram = -1;
    SetHeldObject(nullptr);
}
} // namespace coroutinetests
