#include "Runtime/Export/Graphics/ScriptingStringToPropertyID.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"

int32_t ScriptingStringToPropertyID(const ScriptingStringPtr& name)
{
    if (name == nullptr)
        return FastPropertyName::kNotInitialized;
    // Before start-up the name table would keep this call's record and text for later, and both
    // are gone by then.
    if (!AreFastPropertyNamesInitialized())
        return FastPropertyName::kNotInitialized;
    const core::string text = Scripting::ScriptingStringToCoreString(name);
    FastPropertyName property;
    property.Init(text.c_str());
    return property.index;
}
