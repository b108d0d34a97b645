#include "Runtime/Export/Math/GradientBindings.h"
#include "Runtime/Export/Scripting/NativeRecordArgument.h"
#include "Runtime/Math/Gradient.h"

namespace GradientScripting
{
Gradient* Init()
{
    return new Gradient();
}

// Called from the script object's finaliser, on the finaliser thread: the record is plain memory
// that only its script object reaches (line and trail renderers copy gradients into their own
// parameters), so it is freed right there.
void Cleanup(Gradient* gradient)
{
    delete gradient;
}

bool Equals(const Gradient* a, const Gradient* b)
{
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
