#pragma once
// TevraEngine.Scripting.APIUpdating.MovedFromAttribute: where a class lived before it moved: its
// former class name, namespace and assembly (null for what did not change), then flags that the
// tools which update script code use.
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace osk
{
struct Class;
}

namespace TevraEngine
{
struct MovedFromAttribute : osk::Object
{
    osk::String* className;
    osk::String* nameSpace;
    osk::String* assembly;
    bool classHasChanged;
    bool nameSpaceHasChanged;
    bool assemblyHasChanged;
    bool autoUpdateAPI;

    static osk::Class* GetClass();
    // Moved from the namespace: the class name and assembly stay, and the tools may update uses
    // of the class on their own.
    static void Ctor(MovedFromAttribute* self, osk::String* sourceNamespace);
};
OSK_SCRIPT_CLASS(MovedFromAttribute);
} // namespace TevraEngine
