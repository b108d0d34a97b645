/*
 * Starts a builder for a TevraEngine class with no instance data beyond osk::Object's, which the
 * caller completes.
 */
#include "ScriptApi/CoreModule/StaticClass.h"

namespace TevraEngine
{
osk::ClassBuilder StaticClassBuilder(osk::Image& image, const char* name)
{
    osk::ClassBuilder builder(image, "TevraEngine", name, sizeof(osk::Object));
    builder.Sealed().Abstract();
    return builder;
}
} // namespace TevraEngine
