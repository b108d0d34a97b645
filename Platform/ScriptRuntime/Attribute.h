#pragma once
// System.Attribute as a C++ type: the parent a declared attribute class names in OSK_CLASS. It
// holds nothing beyond the object header.
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace osk
{
struct Attribute : Object
{
};
OSK_SCRIPT_CLASS(Attribute);
} // namespace osk
