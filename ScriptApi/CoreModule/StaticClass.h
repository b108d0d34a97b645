#pragma once
// A builder for a static script class of the core module: sealed and abstract, no instances.
#include "Platform/ScriptRuntime/ClassRegistry.h"

namespace TevraEngine
{
osk::ClassBuilder StaticClassBuilder(osk::Image& image, const char* name);
}
