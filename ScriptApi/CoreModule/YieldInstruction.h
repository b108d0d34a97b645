#pragma once
// TevraEngine.YieldInstruction: the base class of the objects a coroutine yields to wait for
// something (an operation, another coroutine, time, the next fixed step or the end of a frame).
// It has no fields; its constructor only runs the base object constructor.
#include "Platform/ScriptRuntime/ScriptClass.h"

namespace TevraEngine
{
struct YieldInstruction : osk::Object
{
    // Null before the core module is defined.
    static osk::Class* GetClass();
    static void Ctor(YieldInstruction* self);
};
OSK_SCRIPT_CLASS(YieldInstruction);
} // namespace TevraEngine
