#pragma once
// What a coroutine yields to wait for time or for a point of the frame: TevraEngine.WaitForSeconds
// (the seconds, on the scaled game clock), TevraEngine.WaitForFixedUpdate (the next fixed step)
// and TevraEngine.WaitForEndOfFrame (the end of the current frame). The engine reads the class of
// the yielded object and, for seconds, its first field; the objects do nothing themselves.
//
//   co_yield TevraEngine::WaitForSeconds::New(0.5f);
#include "ScriptApi/CoreModule/YieldInstruction.h"

namespace TevraEngine
{
struct WaitForSeconds : YieldInstruction
{
    OSK_CLASS(YieldInstruction);
    float m_Seconds;

    static WaitForSeconds* New(float seconds);
    static void Ctor(WaitForSeconds* self, float seconds);
};

struct WaitForFixedUpdate : YieldInstruction
{
    OSK_CLASS(YieldInstruction);
    static WaitForFixedUpdate* New();
    static void Ctor(WaitForFixedUpdate* self);
};

struct WaitForEndOfFrame : YieldInstruction
{
    OSK_CLASS(YieldInstruction);
    static WaitForEndOfFrame* New();
    static void Ctor(WaitForEndOfFrame* self);
};
} // namespace TevraEngine
