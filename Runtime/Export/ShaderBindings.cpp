/*
 * Wraps the script string and asks the shared string lookup for its property ID.
 */
#include "Runtime/Export/ShaderBindings.h"
#include "Runtime/Export/ScriptingStringToPropertyID.h"

int32_t Shader_PropertyToID(osk::String* name)
{
    ScriptingStringPtr reference(name);
    return ScriptingStringToPropertyID(reference);
}
