/*
 * Registers the two options with the script runtime by name and offers the resulting class through
 * a plain function for other code.
 */
#include "ScriptApi/CoreModule/SendMessageOptions.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
OSK_DEFINE_ENUM(SendMessageOptions, kCoreModuleImageName, "TevraEngine")
{
    OSK_ENUM_VALUE(RequireReceiver);
    OSK_ENUM_VALUE(DontRequireReceiver);
}

osk::Class* GetSendMessageOptionsClass()
{
    return osk::ClassOf<SendMessageOptions>();
}
} // namespace TevraEngine
