#pragma once
// Game.TextWord: glyphs set side by side from x = 0, and their total width.
#include "Game/Interface/Text/Glyph.h"
#include "Platform/ScriptRuntime/Collections.h"

namespace Game
{
struct TextWord : osk::Object
{
    OSK_CLASS(osk::Object);

    osk::Ref<osk::ListObject> glyphs; // List<Glyph>
    float width;

    void Ctor();
    static TextWord* New();
    // Moves the glyph to the word's right end, then appends it.
    void AddGlyph(Glyph glyph);
    void Offset(TevraEngine::Vector3 offset);
    void Reset();
    // The first glyph's height; 0 for an empty word.
    float GetHeight();
    int32_t GetGlyphCount();
    Glyph& GlyphAt(int32_t index);

    static osk::Class* ListClass(); // List<TextWord>
};
} // namespace Game
