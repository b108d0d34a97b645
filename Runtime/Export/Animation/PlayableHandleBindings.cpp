/*
 * Answers validity and type queries on a playable handle, turning a failure the type query reports
 * into a script exception.
 */
#include "Runtime/Export/Animation/PlayableHandleBindings.h"
#include "Runtime/Director/Core/PlayableHandleScripting.h"
#include "Runtime/Scripting/Scripting.h"

ScriptingBool PlayableHandle_IsValid_Injected(void* self)
{
    return PlayableHandleScripting::IsValid(*static_cast<const HPlayable*>(Scripting::RaiseIfNull(self))) ? 1 : 0;
}

osk::Object* PlayableHandle_GetPlayableType_Injected(void* self)
{
    ScriptingExceptionPtr exception = SCRIPTING_NULL;
    // The address goes in without RaiseIfNull because the query reports a null handle through the
    // exception argument, which must be checked before type is used.
    ScriptingObjectPtr type = PlayableHandleScripting::GetPlayableType(static_cast<const HPlayable*>(self), &exception);
    if (exception != SCRIPTING_NULL)
        Scripting::RaiseException(exception);
    return type.Get();
}
