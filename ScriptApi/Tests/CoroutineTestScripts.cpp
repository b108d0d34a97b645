/*
 * Plays lists of steps as script enumerators and writes each step and behaviour message to one
 * shared log, so that a test can compare the exact order of events. AddProgram stores a list and
 * answers its number, which reaches a Routine directly through NewRoutine or through the walk,
 * rest and start numbers that the behaviour methods read when called. A Routine keeps just that
 * number and looks its list up again in each MoveNext. The programs, log, numbers and held handle
 * are statics shared by every behaviour, and the free Reset puts them back to their initial state.
 */
#include "ScriptApi/Tests/CoroutineTestScripts.h"
#include <cstdio>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/GCHandles.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/WaitInstructions.h"

namespace coroutinetests
{
struct Routine : osk::Object
{
    OSK_CLASS(osk::Object);
    osk::Ref<osk::Object> current;
    osk::Ref<TevraEngine::ScriptBehaviour> owner;
    // An index into s_Programs and not a pointer, because adding a program may move the stored
    // lists.
    int32_t program;
    // Index of the step that the coming MoveNext runs, starting from 0.
    int32_t next;

    bool MoveNext();
    osk::Object* get_Current();
    void Reset();
};

struct Runner : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);
    void Update();
    void LateUpdate();
    void FixedUpdate();
    void Tick();
    // Script enumerators (Routine objects), as compiled script code returns them.
    osk::Object* Walk();
    osk::Object* Rest(float seconds);
};

struct StartRunner : Runner
{
    OSK_CLASS(Runner);
    osk::Object* Start();
};

namespace
{
std::vector<std::vector<Step>> s_Programs;
std::vector<std::string> s_Log;
int32_t s_WalkProgram = -1;
int32_t s_RestProgram = -1;
int32_t s_StartProgram = -1;
// A handle of 0 means that nothing is held.
uint32_t s_HeldHandle = 0;

// Fits the wait types whose constructor takes the object alone; WaitForSeconds also needs its
// duration, so MoveNext builds it by hand.
template <class T>
osk::Object* NewWait()
{
    T* wait = static_cast<T*>(osk::AllocateObject(T::GetClass()));
    T::Ctor(wait);
    return wait;
}
} // namespace

// A program needs no End step: with two Null steps the first two calls answer true, and the third
// finds next at 2, logs nothing and answers false.
bool Routine::MoveNext()
{
    // An unset program number is -1, so a routine made from it ends at its first call without
    // logging.
    if (program < 0 || static_cast<size_t>(program) >= s_Programs.size())
        return false;
    const std::vector<Step>& steps = s_Programs[static_cast<size_t>(program)];
    if (next < 0 || static_cast<size_t>(next) >= steps.size())
        return false;
    // A copy: an action may add programs.
    const Step step = steps[static_cast<size_t>(next++)];
    s_Log.push_back(step.text);
    // next has already moved on here, and the step still makes its yield afterwards even if the
    // action stopped this coroutine.
    if (step.action)
        step.action(owner.Get());
    osk::Object* yielded = nullptr;
    switch (step.yield)
    {
        case Yield::Null: break;
        case Yield::Seconds:
        {
            auto* wait =
                static_cast<TevraEngine::WaitForSeconds*>(osk::AllocateObject(TevraEngine::WaitForSeconds::GetClass()));
            TevraEngine::WaitForSeconds::Ctor(wait, step.seconds);
            yielded = wait;
            break;
        }
        case Yield::FixedUpdate: yielded = NewWait<TevraEngine::WaitForFixedUpdate>(); break;
        case Yield::EndOfFrame: yielded = NewWait<TevraEngine::WaitForEndOfFrame>(); break;
        // The nested routine begins at its own step 0 and passes the same behaviour to its
        // actions.
        case Yield::Nested: yielded = NewRoutine(step.nested, owner.Get()); break;
        case Yield::Held: yielded = osk::GetHandleTarget(s_HeldHandle); break;
        case Yield::Number:
        {
            const int32_t value = 7;
            yielded = osk::Box(osk::Corlib().int32, &value);
            break;
        }
        // Raising leaves MoveNext here, so no break is needed; current keeps the previous step's
        // value.
        case Yield::Throw: osk::RaiseInvalidOperationException("routine failed");
        // Returns before current is assigned, so the last yielded object stays readable.
        case Yield::End: return false;
    }
    current = yielded;
    return true;
}

osk::Object* Routine::get_Current()
{
    return current;
}

void Routine::Reset()
{
    osk::RaiseSystemException("System.NotSupportedException", "Routines cannot be reset");
}

void Runner::Update()
{
    s_Log.push_back("Update");
}
void Runner::LateUpdate()
{
    s_Log.push_back("LateUpdate");
}
void Runner::FixedUpdate()
{
    s_Log.push_back("FixedUpdate");
}
void Runner::Tick()
{
    s_Log.push_back("Tick");
}
osk::Object* Runner::Walk()
{
    return NewRoutine(s_WalkProgram, this);
}
// The cast drops any fraction, so 3.0 is logged as "Rest 3".
osk::Object* Runner::Rest(float seconds)
{
    s_Log.push_back("Rest " + std::to_string(static_cast<int>(seconds)));
    return NewRoutine(s_RestProgram, this);
}
osk::Object* StartRunner::Start()
{
    s_Log.push_back("Start");
    return NewRoutine(s_StartProgram, this);
}

OSK_DEFINE_CLASS(Routine, TevraEngine::kCoreModuleImageName, kNamespace)
{
    d.Implements<osk::IEnumerator>();
    OSK_FIELD(current, osk::kPrivate);
    OSK_FIELD(owner, osk::kPrivate);
    OSK_FIELD(program, osk::kPrivate);
    OSK_FIELD(next, osk::kPrivate);
    OSK_METHOD(MoveNext, osk::kVirtual);
    OSK_METHOD(get_Current, osk::kVirtual);
    OSK_METHOD(Reset, osk::kVirtual);
}

OSK_DEFINE_CLASS(Runner, TevraEngine::kCoreModuleImageName, kNamespace)
{
    // The C++ methods return a plain osk::Object*, so this option supplies IEnumerator as the type
    // of Walk and Rest.
    const osk::MemberOption enumerator = osk::TypeIs(&osk::IEnumerator::GetClass);
    OSK_MESSAGE(Update);
    OSK_MESSAGE(LateUpdate);
    OSK_MESSAGE(FixedUpdate);
    OSK_METHOD(Tick, osk::kPrivate);
    OSK_METHOD(Walk, osk::kPrivate, enumerator);
    OSK_METHOD(Rest, "seconds", osk::kPrivate, enumerator);
}

OSK_DEFINE_CLASS(StartRunner, TevraEngine::kCoreModuleImageName, kNamespace)
{
    // Start returning a script enumerator, as compiled script code has it (not a C++ coroutine).
    OSK_METHOD(Start, osk::kPrivate, osk::TypeIs(&osk::IEnumerator::GetClass));
}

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

// Runs no step and doesn't check the number; both are left to the first MoveNext.
osk::Object* NewRoutine(int32_t program, TevraEngine::ScriptBehaviour* owner)
{
    Routine* routine = static_cast<Routine*>(osk::AllocateObject(Routine::GetClass()));
    routine->owner = owner;
    routine->program = program;
    routine->next = 0;
    return routine;
}

// The old handle is freed before it is replaced, so at most one is owned; passing null just
// releases it.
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

// Numbering starts again from 0, so a Routine kept across this call would play whichever new
// program takes its number.
void Reset()
{
    s_Programs.clear();
    s_Log.clear();
    s_WalkProgram = s_RestProgram = s_StartProgram = -1;
    SetHeldObject(nullptr);
}
} // namespace coroutinetests
