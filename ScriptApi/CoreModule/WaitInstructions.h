#pragma once
// What a coroutine yields to wait for time or for a point of the frame: TevraEngine.WaitForSeconds
// (the seconds, on the scaled game clock), TevraEngine.WaitForFixedUpdate (the next fixed step)
// and TevraEngine.WaitForEndOfFrame (the end of the current frame). The engine reads the class of
// the yielded object and, for seconds, its first field; the objects do nothing themselves.
//
//   yield return new WaitForSeconds(0.5f);
#include "ScriptApi/CoreModule/YieldInstruction.h"

namespace TevraEngine
{
struct WaitForSeconds : YieldInstruction
{
    float m_Seconds;

    static osk::Class* GetClass();
    static void Ctor(WaitForSeconds* self, float seconds);
};
OSK_SCRIPT_CLASS(WaitForSeconds);

struct WaitForFixedUpdate : YieldInstruction
{
    static osk::Class* GetClass();
    static void Ctor(WaitForFixedUpdate* self);
};
OSK_SCRIPT_CLASS(WaitForFixedUpdate);

struct WaitForEndOfFrame : YieldInstruction
{
    static osk::Class* GetClass();
    static void Ctor(WaitForEndOfFrame* self);
};
OSK_SCRIPT_CLASS(WaitForEndOfFrame);

// Defined by the yield instructions' part, right after TevraEngine.YieldInstruction.
void DefineWaitInstructions(osk::Image& image, osk::Class* yieldInstruction);
} // namespace TevraEngine
