#pragma once
// TevraEngine.TextAsset: an asset holding text, read as a new string on every request.
#include "ScriptApi/CoreModule/Object.h"

namespace TevraEngine
{
struct TextAsset : Object
{
    OSK_CLASS(Object);

    // The asset's text; a destroyed asset raises NullReferenceException.
    static osk::String* get_text(TextAsset* self);
    static osk::String* ToString(TextAsset* self);
};
} // namespace TevraEngine
