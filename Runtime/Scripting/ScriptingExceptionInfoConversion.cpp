/*
 * Turns an engine-side error description into a script exception object, with one class made on a
 * path of its own.
 */
#include "Runtime/Scripting/ScriptingExceptionInfoConversion.h"
#include <cstring>
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/Scripting.h"

namespace Scripting
{
ScriptingExceptionPtr CreateExceptionFromInfo(const ScriptingExceptionInfo& info)
{
    if (info.className == nullptr)
        return SCRIPTING_NULL;
    const char* namespaze = info.classNamespace != nullptr ? info.classNamespace : "";
    if (strcmp(namespaze, "TevraEngine") == 0 && strcmp(info.className, "TevraException") == 0)
        return CreateTevraException("%s", info.message.c_str());
    // The message is passed through "%s" so that a percent sign in it is not read as a format.
    return CreateException(namespaze, info.className, "%s", info.message.c_str());
}
} // namespace Scripting
