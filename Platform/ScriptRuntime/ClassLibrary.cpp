#include "Platform/ScriptRuntime/ClassLibraryParts.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"

namespace osk
{
void DefineCorlibImage(Image& image)
{
    DefineCorlibCoreClasses(image);
}
} // namespace osk
