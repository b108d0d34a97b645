#pragma once
// Game.TextLine: words set from x = 0 with the word spacing between them, and the line's width.
#include "Game/Interface/Text/TextWord.h"

namespace Game
{
struct TextLine : osk::Object
{
    OSK_CLASS(osk::Object);

    osk::Ref<osk::ListObject> words; // List<TextWord>
    float wordSpacing;
    float width;

    void Ctor(float spacing);
    static TextLine* New(float spacing);
    // After the first word, moves the word one spacing past the line's end and widens the line by
    // the spacing too.
    void AddWord(TextWord* word);
    void Offset(TevraEngine::Vector3 offset);
    void Reset(float spacing);
    int32_t GetWordCount();
    TextWord* WordAt(int32_t index);

    static osk::Class* ListClass(); // List<TextLine>
};
} // namespace Game
