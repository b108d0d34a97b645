#pragma once
// TevraEngine.Gradient: a script object that owns one native gradient. The constructor asks the
// engine for it, the finaliser hands it back, and two gradients compare through the engine.
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace TevraEngine
{
struct Gradient : osk::Object
{
    OSK_CLASS(osk::Object);
    // The native gradient; set by the constructor, never changed afterwards.
    void* m_NativePtr;

    static void Ctor(Gradient* self);
    // Frees the native gradient; runs on the collector's finaliser thread.
    static void Finalize(osk::Object* self);
    // With any object: false for null and for another run-time class, else as below.
    static bool Equals(Gradient* self, osk::Object* other);
    // With a gradient: the same object or native gradient, else the engine's comparison.
    static bool EqualsGradient(Gradient* self, Gradient* other);
    // The low 32 bits of the native address.
    static int32_t GetHashCode(Gradient* self);

    // The bare externs of the engine's calls.
    static void* Init();
    static void Cleanup(Gradient* self);
    static bool Internal_Equals(Gradient* self, void* other);
};
} // namespace TevraEngine
