#pragma once
// TevraEngine.Rigidbody: the script side of rigid bodies, the other party of collisions. It adds
// no field: the native body is reached through the object's native pointer.
#include "ScriptApi/CoreModule/Component.h"

namespace TevraEngine
{
struct Rigidbody : Component
{
    OSK_CLASS(Component);
};
} // namespace TevraEngine
