#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/CoreModule/CoreObjectClasses.h"

namespace TevraEngine
{
osk::Class* Transform::GetClass()
{
    return GetCoreObjectClasses().transform;
}
} // namespace TevraEngine
