#pragma once
// Game.TextBlock: lines one line spacing apart downwards from y = 0, and the block's height (the
// number of lines times the spacing). Alignment moves the lines as a whole.
#include <cstdint>
#include "Game/Interface/Text/TextLine.h"

namespace Game
{
struct TextBlock : osk::Object
{
    OSK_CLASS(osk::Object);

    osk::Ref<osk::ListObject> lines; // List<TextLine>
    float lineSpacing;
    float height;

    void Ctor(float spacing);
    static TextBlock* New(float spacing);
    void AddLine(TextLine* line);
    void Reset(float spacing);
    // 0: the first line centred at +spacing / 2; 1: the lines centred on y = 0; 2: the last line
    // centred at +spacing / 2; other modes leave the lines where they are.
    void AlignVertical(int32_t mode);
    // 1: each line centred on x = 0; 2: each line ending at x = 0; other modes leave the lines
    // starting at x = 0.
    void AlignHorizontal(int32_t mode);
    // A new List<Glyph> of every glyph, lines, words and glyphs each in order.
    osk::ListObject* GetGlyphs();
    int32_t GetLineCount();
    TextLine* LineAt(int32_t index);
};
} // namespace Game
