/*
 * Builds a row of words by shifting each new one to the row's end, so that words and their glyphs
 * already have line positions when the line is moved as a whole. Offset passes a move on to each
 * word, which passes it to its glyphs. Reset empties the word list without replacing it, so one
 * line object can be filled again with another spacing.
 */
#include "Game/Interface/Text/TextLine.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"

namespace Game
{
void TextLine::Ctor(float spacing)
{
    words = osk::NewList(TextWord::ListClass());
    wordSpacing = spacing;
    width = 0.0f;
}

TextLine* TextLine::New(float spacing)
{
    auto* line = static_cast<TextLine*>(osk::AllocateObject(GetClass()));
    line->Ctor(spacing);
    return line;
}

void TextLine::AddWord(TextWord* word)
{
    // The shift uses the width before it grows. With spacing 2, words of width 10 and 5 start at 0
    // and 12, and the line ends 17 wide.
    if (GetWordCount() > 0)
    {
        word->Offset(TevraEngine::Vector3{width + wordSpacing, 0.0f, 0.0f});
        width += word->width + wordSpacing;
    }
    else
    {
        width += word->width;
    }
    osk::ListAdd(words, &word);
}

void TextLine::Offset(TevraEngine::Vector3 offset)
{
    for (int32_t i = 0; i < GetWordCount(); ++i)
        WordAt(i)->Offset(offset);
}

void TextLine::Reset(float spacing)
{
    osk::ListClear(words);
    wordSpacing = spacing;
    width = 0.0f;
}

int32_t TextLine::GetWordCount()
{
    return words != nullptr ? words->size : 0;
}

TextWord* TextLine::WordAt(int32_t index)
{
    return *static_cast<TextWord**>(osk::ListElementAddress(words, index));
}

osk::Class* TextLine::ListClass()
{
    return osk::GetListClass(GetClass());
}

OSK_DEFINE_CLASS(TextLine, kGameImageName, kGameNamespace)
{
    OSK_FIELD(words, osk::TypeIs(&TextWord::ListClass));
    OSK_FIELD(wordSpacing);
    OSK_FIELD(width);
    OSK_METHOD_NAMED(".ctor", Ctor, "spacing");
    OSK_METHOD(AddWord, "word");
    OSK_METHOD(Offset, "offset");
    OSK_METHOD(Reset, "spacing");
}
} // namespace Game
