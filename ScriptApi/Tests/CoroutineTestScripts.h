#pragma once
// Script classes for the coroutine tests, added to the core module image (namespace
// "CoroutineTests"):
//
//   Routine      a script enumerator that plays a program: each MoveNext runs the next step
//                (appends its text to the log, runs its action, then yields what the step says)
//   Runner       a behaviour logging "Update", "LateUpdate" and "FixedUpdate"; its "Walk()"
//                returns a Routine of the walk program, "Rest(Single)" one of the rest program
//   StartRunner  a behaviour whose Start returns a Routine of the start program
#include <functional>
#include <string>
#include <vector>
#include "ScriptApi/CoreModule/ScriptBehaviour.h"

namespace coroutinetests
{
inline constexpr const char* kNamespace = "CoroutineTests";

enum class Yield
{
    Null,
    Seconds,
    FixedUpdate,
    EndOfFrame,
    Nested, // a new Routine of another program
    Held,   // the object held by SetHeldObject (a Coroutine object, ...)
    Number, // a boxed 32-bit integer: anything unknown resumes next frame
    Throw,  // raises InvalidOperationException("routine failed")
    End,    // MoveNext answers false
};

struct Step
{
    std::string text;
    Yield yield = Yield::Null;
    float seconds = 0.0f;
    int32_t nested = -1; // program of a nested Routine
    // Runs after the text is logged, before the yield is made; receives the behaviour.
    std::function<void(TevraEngine::ScriptBehaviour* owner)> action;
};

// Programs live until Reset. Answers the program's number.
int32_t AddProgram(std::vector<Step> steps);
void SetWalkProgram(int32_t program);
void SetRestProgram(int32_t program);
void SetStartProgram(int32_t program);
// A new Routine playing the program for that behaviour.
osk::Object* NewRoutine(int32_t program, TevraEngine::ScriptBehaviour* owner);
// What a Held step yields; kept through a strong handle until Reset.
void SetHeldObject(osk::Object* object);

std::vector<std::string>& Log();
// Forgets programs, the held object and the log.
void Reset();
} // namespace coroutinetests
