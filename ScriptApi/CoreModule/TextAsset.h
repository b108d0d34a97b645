#pragma once
// TevraEngine.TextAsset: an asset holding text, read as a new string on every request.
#include "ScriptApi/CoreModule/Object.h"

namespace TevraEngine
{
struct TextAsset : Object
{
    static osk::Class* GetClass();

    // The asset's text; a destroyed asset raises NullReferenceException.
    static osk::String* get_text(TextAsset* self);
    static osk::String* ToString(TextAsset* self);
};
OSK_SCRIPT_CLASS(TextAsset);
} // namespace TevraEngine
