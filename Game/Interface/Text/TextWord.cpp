/*
 * Sets glyphs side by side by moving each one by the width gathered so far, then moves them
 * together when the word is placed in a line. Reset empties the glyph list but keeps it for the
 * next word.
 */
#include "Game/Interface/Text/TextWord.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"

namespace Game
{
void TextWord::Ctor()
{
    glyphs = osk::NewList(Glyph::ListClass());
    width = 0.0f;
}

TextWord* TextWord::New()
{
    auto* word = static_cast<TextWord*>(osk::AllocateObject(GetClass()));
    word->Ctor();
    return word;
}

void TextWord::AddGlyph(Glyph glyph)
{
    // Half the glyph's own width is added because the offset places its centre: widths 4 and 6
    // give centres at 2 and 7, and a word width of 10.
    glyph.Offset(TevraEngine::Vector3{width + glyph.width / 2.0f, 0.0f, 0.0f});
    width += glyph.width;
    osk::ListAdd(glyphs, &glyph);
}

void TextWord::Offset(TevraEngine::Vector3 offset)
{
    for (int32_t i = 0; i < GetGlyphCount(); ++i)
        GlyphAt(i).Offset(offset);
}

void TextWord::Reset()
{
    osk::ListClear(glyphs);
    width = 0.0f;
}

float TextWord::GetHeight()
{
    return GetGlyphCount() > 0 ? GlyphAt(0).height : 0.0f;
}

int32_t TextWord::GetGlyphCount()
{
    return glyphs != nullptr ? glyphs->size : 0;
}

// Refers to the element inside the list, so Offset changes the stored glyph and not a copy. Adding
// a glyph may move the storage, so do not hold the reference across AddGlyph.
Glyph& TextWord::GlyphAt(int32_t index)
{
    return *static_cast<Glyph*>(osk::ListElementAddress(glyphs, index));
}

osk::Class* TextWord::ListClass()
{
    return osk::GetListClass(GetClass());
}

OSK_DEFINE_CLASS(TextWord, kGameImageName, kGameNamespace)
{
    OSK_FIELD(glyphs, osk::TypeIs(&Glyph::ListClass));
    OSK_FIELD(width);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(AddGlyph, "glyph");
    OSK_METHOD(Offset, "offset");
    OSK_METHOD(Reset);
    OSK_METHOD(GetHeight);
}
} // namespace Game
