/*
 * Hands a text asset's stored bytes to script as a new string, after checking that their count
 * fits the 32-bit length the string call takes.
 */
#include "Runtime/Export/Scripting/TextAssetBindings.h"
#include <limits>
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Managed/TextAsset.h"
#include "Runtime/Scripting/ScriptingObjectArgument.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

osk::String* TextAsset_get_text(osk::Object* self)
{
    const TextAsset& asset = *ScriptingObjectArgument<TextAsset>(self).GetNativeObjectOrThrow();
    const core::string& text = asset.GetScript();
    // A script string holds at most a 32-bit count of units.
    if (text.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
    {
        TEVRA_LOG_ERROR_OBJECT(asset.GetInstanceID(), "The text of '%s' is too long for a script string",
                               asset.GetName());
        return Scripting::NewStringUtf8("").Get();
    }
    // The narrowing cast cannot overflow after the check above, and passing the length avoids a
    // search for a terminator.
    return Scripting::NewStringUtf8WithLength(text.data(), static_cast<int32_t>(text.size())).Get();
}
