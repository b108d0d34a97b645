/*
 * Turns a script string and a script type into a ResourcesScripting::Load call and raises the
 * exception that call reports.
 */
#include "Runtime/Export/Scripting/ResourcesBindings.h"
#include "Runtime/Export/Scripting/ResourcesScripting.h"
#include "Runtime/Scripting/Marshalling/ScriptingStringMarshaller.h"
#include "Runtime/Scripting/Scripting.h"

osk::Object* Resources_Load(osk::String* path, osk::Object* systemTypeInstance)
{
    // Load itself answers a null type with null, so the argument exception comes from this check
    // alone.
    if (systemTypeInstance == nullptr)
        Scripting::RaiseException(Scripting::CreateArgumentNullException("systemTypeInstance"));
    ScriptingStringMarshaller pathText;
    pathText.Init(path);
    ScriptingExceptionPtr exception = SCRIPTING_NULL;
    ScriptingObjectPtr result = ResourcesScripting::Load(pathText.GetUtf8OrNull(), systemTypeInstance, &exception);
    if (exception != nullptr)
        Scripting::RaiseException(exception);
    return result.Get();
}
