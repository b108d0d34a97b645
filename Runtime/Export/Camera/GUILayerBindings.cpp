/*
 * Resolves the script layer to its native object, reads the screen point out of script memory and
 * hands back the script wrapper of whatever the layer's hit test finds.
 */
#include "Runtime/Export/Camera/GUILayerBindings.h"
#include <cstring>
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Scripting/ScriptingObjectArgument.h"
#include "Runtime/Scripting/ScriptingWrapperCreation.h"

osk::Object* GUILayer_HitTest_Injected(osk::Object* self, const void* screenPosition)
{
    GUILayer& layer = *ScriptingObjectArgument<GUILayer>(self).GetNativeObjectOrThrow();
    if (screenPosition == nullptr)
        osk::RaiseNullReferenceException();
    float point[2];
    // Copied byte for byte, so the script address needs no particular alignment for float.
    std::memcpy(point, screenPosition, sizeof(point));
    return Scripting::GetOrCreateScriptingWrapper(layer.HitTest(Vector2f(point[0], point[1]))).Get();
}
