/*
 * Creates, frees and compares the native gradient behind a script gradient. Init hands out a heap
 * object owned by the caller, which must go back through Cleanup exactly once so that it is
 * deleted on the main thread.
 */
#include "Runtime/Export/GradientBindings.h"
#include "Runtime/Export/NativeRecordArgument.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Scripting/ScriptingNativeRelease.h"

namespace
{
void DeleteGradient(void* gradient)
{
    delete static_cast<Gradient*>(gradient);
}
} // namespace

namespace GradientScripting
{
Gradient* Init()
{
    return new Gradient();
}

void Cleanup(Gradient* gradient)
{
    ReleaseOnMainThread(&DeleteGradient, gradient);
}

bool Equals(const Gradient* a, const Gradient* b)
{
    // Identity is tested first, which also makes two nulls equal; after that, a single null means
    // unequal.
    if (a == b)
        return true;
    if (a == nullptr || b == nullptr)
        return false;
    return *a == *b;
}
} // namespace GradientScripting

void* Gradient_Init()
{
    return GradientScripting::Init();
}

void Gradient_Cleanup(osk::Object* self)
{
    GradientScripting::Cleanup(NativeRecordOrThrow<Gradient>(self));
}

ScriptingBool Gradient_Internal_Equals(osk::Object* self, void* other)
{
    return GradientScripting::Equals(NativeRecordOrThrow<Gradient>(self), static_cast<Gradient*>(other)) ? 1 : 0;
}
