#include "Platform/ScriptRuntime/ClassLibraryParts.h"
#include "Platform/ScriptRuntime/Collections.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"

namespace osk
{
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
}
} // namespace osk
