#include "Platform/ScriptRuntime/ClassLibraryParts.h"
#include "Platform/ScriptRuntime/Collections.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"

namespace osk
{
// Defined beside the coroutine enumerator, a class of the library that registers itself.
extern const int kRoutineEnumeratorLinked;

Class* ExceptionClassFor(Image& image, const char* namespaze, const char* name)
{
    return ClassBuilder(image, namespaze, name, sizeof(Exception)).Parent(Corlib().systemException).Done();
}

void DefineCorlibImage(Image& image)
{
    DefineCorlibCoreClasses(image);
    DefineCorlibCollections(image);
    DefineCorlibText(image);
    DefineCorlibReflection(image);
    DefineCorlibUri(image);
    DefineCorlibRegex(image);
    DefineCorlibIO(image);
    // A real read, so that the linker keeps the enumerator's registration in every program.
    static_cast<void>(*static_cast<const volatile int*>(&kRoutineEnumeratorLinked));
}
} // namespace osk
