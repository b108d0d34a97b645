#pragma once
// Game.TextLayout: lays a text out into the lines, words and glyph quads of one reused block.
// Only the space is special: each space ends a word, and with wrap on a word that would take its
// line past the maximum width starts a new line (the spacing it adds is not counted, and a word
// wider than the maximum keeps a line of its own). Lines and words of the previous result go back
// to two pools, so laying out texts again and again makes no new objects once the largest is
// done. Characters without a cell in the font's grid are left out, with one error per layout.
#include <cstdint>
#include "Game/Interface/Text/BitmapFont.h"
#include "Game/Interface/Text/TextBlock.h"

namespace Game
{
struct TextLayout : osk::Object
{
    OSK_CLASS(osk::Object);

    osk::Ref<BitmapFont> font;
    float maximumWidth;
    float boxHeight; // kept for the editor box; the layout does not use it
    bool wrap;
    float characterSize;
    float lineSpacing;
    float wordSpacing;
    osk::Ref<TextBlock> block;         // made by the first layout
    osk::Ref<osk::ListObject> linePool; // List<TextLine>, used as a stack
    osk::Ref<osk::ListObject> wordPool; // List<TextWord>, used as a stack

    void Ctor(BitmapFont* font, bool wrap, float maximumWidth, float boxHeight, float lineSpacing, float wordSpacing,
              float characterSize);
    static TextLayout* New(BitmapFont* font, bool wrap, float maximumWidth, float boxHeight, float lineSpacing,
                           float wordSpacing, float characterSize);
    // The block of the text (null for none gives an empty block). The block is the layout's own
    // and is reused by the next call. A missing or unusable font gives an empty block, logged.
    TextBlock* Layout(osk::String* text);
    TextLine* NewLine(float spacing);
    TextWord* NewWord();
    // The glyph of grid cell index (character code minus the first character).
    Glyph MakeGlyph(int32_t index);

private:
    bool WouldOverflow(TextLine* line, TextWord* word);
};
} // namespace Game
