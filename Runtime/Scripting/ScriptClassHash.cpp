#include "Runtime/Scripting/ScriptClassHash.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"
#include "Runtime/Serialize/TypeTreeCache.h"

namespace
{
void ClassNames(ScriptingClassPtr klass, const char*& imageName, const char*& classNamespace, const char*& className)
{
    imageName = Scripting::GetClassAssemblyName(klass);
    classNamespace = Scripting::GetClassNamespace(klass);
    className = Scripting::GetClassName(klass);
}
} // namespace

uint64_t GetScriptClassHash(ScriptingClassPtr klass)
{
    return GetScriptClassHash(klass, &ClassNames);
}
