#pragma once
// TevraEngine.YieldInstruction: the base class of the objects a coroutine yields to wait for
// something (an operation, another coroutine, time, the next fixed step or the end of a frame).
// It has no fields; its constructor only runs the base object constructor.
#include "Platform/ScriptRuntime/ClassDeclaration.h"

namespace TevraEngine
{
struct YieldInstruction : osk::Object
{
    OSK_CLASS(osk::Object);
    static void Ctor(YieldInstruction* self);
};
} // namespace TevraEngine
