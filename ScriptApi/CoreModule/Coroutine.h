#pragma once
// TevraEngine.Coroutine: the script face of a running coroutine of a behaviour. The engine makes
// these objects itself (without running the constructor) and stores the address of its coroutine
// record in the pointer; the finalizer hands the record back to the engine, which frees it once
// the coroutine has also ended.
#include <cstdint>
#include "ScriptApi/CoreModule/YieldInstruction.h"

namespace TevraEngine
{
struct Coroutine : YieldInstruction
{
    OSK_CLASS(YieldInstruction);
    intptr_t m_Ptr;

    static void Ctor(Coroutine* self);
    static void Finalize(osk::Object* self);
    // The bare extern of "TevraEngine.Coroutine::ReleaseCoroutine(System.IntPtr)".
    static void ReleaseCoroutine(intptr_t ptr);
};
} // namespace TevraEngine
