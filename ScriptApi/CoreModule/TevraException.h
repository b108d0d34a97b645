#pragma once
// TevraEngine.TevraException: the engine's own script exception. Its constructor runs the base
// exception constructor with the message (a fixed one when none is given) and sets the result
// code to 0x80004003.
#include <cstdint>
#include "Platform/ScriptRuntime/ClassLibrary.h"

namespace TevraEngine
{
inline constexpr int32_t kTevraExceptionResult = static_cast<int32_t>(0x80004003u);
// The message of an engine exception made without one.
inline constexpr const char* kTevraExceptionDefaultMessage = "An engine error occurred.";

struct TevraException : osk::Exception
{
    OSK_CLASS(osk::Exception);
    int32_t m_HResult;

    static void Ctor(TevraException* self, osk::String* message);
    static void CtorDefault(TevraException* self);
};
} // namespace TevraEngine
