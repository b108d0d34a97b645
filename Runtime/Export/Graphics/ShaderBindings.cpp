/*
 * Wraps the raw script string, null included, for the shared property name lookup.
 */
#include "Runtime/Export/Graphics/ShaderBindings.h"
#include "Runtime/Export/Graphics/ScriptingStringToPropertyID.h"

int32_t Shader_PropertyToID(osk::String* name)
{
    ScriptingStringPtr reference(name);
    return ScriptingStringToPropertyID(reference);
}
