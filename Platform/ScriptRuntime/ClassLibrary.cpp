#include "Platform/ScriptRuntime/ClassLibraryParts.h"
#include "Platform/ScriptRuntime/Collections.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"

namespace osk
{
void DefineCorlibImage(Image& image)
{
    DefineCorlibCoreClasses(image);
    DefineCorlibCollections(image);
    DefineCorlibText(image);
}
} // namespace osk
