/*
 * Stacks lines downwards, aligns them and gathers their glyphs. AddLine places a line by the
 * height reached so far, and the alignments then shift the lines from wherever they are. Lines
 * must therefore all be added before aligning, and each alignment applied once per filling, since
 * a second call would shift them again.
 */
#include "Game/Interface/Text/TextBlock.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"

namespace Game
{
using TevraEngine::Vector3;

void TextBlock::Ctor(float spacing)
{
    lines = osk::NewList(TextLine::ListClass());
    lineSpacing = spacing;
    height = 0.0f;
}

TextBlock* TextBlock::New(float spacing)
{
    auto* block = static_cast<TextBlock*>(osk::AllocateObject(GetClass()));
    block->Ctor(spacing);
    return block;
}

void TextBlock::AddLine(TextLine* line)
{
    // The height still excludes this line, so it is also the line's distance below the first: with
    // spacing 10, three lines land at 0, -10 and -20 and the height ends at 30.
    if (GetLineCount() > 0)
        line->Offset(Vector3{0.0f, -height, 0.0f});
    height += lineSpacing;
    osk::ListAdd(lines, &line);
}

void TextBlock::Reset(float spacing)
{
    osk::ListClear(lines);
    lineSpacing = spacing;
    height = 0.0f;
}

void TextBlock::AlignVertical(int32_t mode)
{
    const float s = lineSpacing;
    const float n = static_cast<float>(GetLineCount());
    // For three lines with spacing 10 the shift is 5, 10 or 25 for modes 0, 1 and 2, which puts
    // the lines at 5, -5, -15 or 10, 0, -10 or 25, 15, 5.
    float up = 0.0f;
    switch (mode)
    {
        case 0: up = s / 2.0f; break;
        case 1: up = s * n / 2.0f - s / 2.0f; break;
        case 2: up = s * n - s / 2.0f; break;
        default: return;
    }
    for (int32_t i = 0; i < GetLineCount(); ++i)
        LineAt(i)->Offset(Vector3{0.0f, up, 0.0f});
}

void TextBlock::AlignHorizontal(int32_t mode)
{
    if (mode != 1 && mode != 2)
        return;
    for (int32_t i = 0; i < GetLineCount(); ++i)
    {
        TextLine* line = LineAt(i);
        const float left = mode == 1 ? line->width / 2.0f : line->width;
        line->Offset(Vector3{-left, 0.0f, 0.0f});
    }
}

osk::ListObject* TextBlock::GetGlyphs()
{
    osk::ListObject* all = osk::NewList(Glyph::ListClass());
    for (int32_t i = 0; i < GetLineCount(); ++i)
    {
        TextLine* line = LineAt(i);
        for (int32_t j = 0; j < line->GetWordCount(); ++j)
        {
            TextWord* word = line->WordAt(j);
            // The list gets copies of the glyph structs, but their vertex arrays are still those
            // of the words, so align before gathering and finish with the list before the block is
            // moved again.
            for (int32_t k = 0; k < word->GetGlyphCount(); ++k)
                osk::ListAdd(all, &word->GlyphAt(k));
        }
    }
    return all;
}

int32_t TextBlock::GetLineCount()
{
    return lines != nullptr ? lines->size : 0;
}

// The list stores pointers, so the element address is dereferenced once. The index must be below
// GetLineCount, which also covers a missing list.
TextLine* TextBlock::LineAt(int32_t index)
{
    return *static_cast<TextLine**>(osk::ListElementAddress(lines, index));
}

OSK_DEFINE_CLASS(TextBlock, kGameImageName, kGameNamespace)
{
    OSK_FIELD(lines, osk::TypeIs(&TextLine::ListClass));
    OSK_FIELD(lineSpacing);
    OSK_FIELD(height);
    OSK_METHOD_NAMED(".ctor", Ctor, "spacing");
    OSK_METHOD(AddLine, "line");
    OSK_METHOD(Reset, "spacing");
    OSK_METHOD(AlignVertical, "mode");
    OSK_METHOD(AlignHorizontal, "mode");
    OSK_METHOD(GetGlyphs, osk::TypeIs(&Glyph::ListClass));
}
} // namespace Game
