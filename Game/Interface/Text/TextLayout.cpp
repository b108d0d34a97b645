/*
 * Breaks text into words and lines of glyphs cut from a bitmap font. Layout first takes back the
 * lines and words of its previous result, then refills the same TextBlock, so a block it returned
 * earlier changes with the next call. Characters collect in a word, a space moves the word to the
 * line, and a line that would grow too wide goes to the block. Alignment is left to the caller.
 */
#include "Game/Interface/Text/TextLayout.h"
#include <cstdio>
#include <string>
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace
{
constexpr char16_t kSpace = u' ';

// Takes the last element, so nothing in the pool has to shift, and removes it so that one object
// is never both pooled and in use. An empty or missing pool gives null, and the caller then makes
// a new object.
template <class T>
T* Pop(osk::ListObject* pool)
{
    if (pool == nullptr || pool->size == 0)
        return nullptr;
    T* top = *static_cast<T**>(osk::ListElementAddress(pool, pool->size - 1));
    osk::ListRemoveAt(pool, pool->size - 1);
    return top;
}

void LogLeftOut(BitmapFont* font, int32_t count, char16_t first)
{
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(first));
    // The last code with a cell: a 16 by 16 grid from 0 ends at 255. Computed in 64 bits so that
    // large settings do not overflow.
    const int64_t last = static_cast<int64_t>(font->firstCharacter) + static_cast<int64_t>(font->columns) * font->rows - 1;
    TevraEngine::Debug::LogError(osk::NewString(
        "TextLayout: " + std::to_string(count) + " character(s) have no cell in the font \"" +
        osk::ToUtf8(TevraEngine::Object::get_name(font)) + "\" (codes " + std::to_string(font->firstCharacter) +
        " to " + std::to_string(last) + ") and are left out; the first is " + code));
}
} // namespace

void TextLayout::Ctor(BitmapFont* withFont, bool withWrap, float withMaximumWidth, float withBoxHeight,
                      float withLineSpacing, float withWordSpacing, float withCharacterSize)
{
    font = withFont;
    wrap = withWrap;
    maximumWidth = withMaximumWidth;
    boxHeight = withBoxHeight;
    lineSpacing = withLineSpacing;
    wordSpacing = withWordSpacing;
    characterSize = withCharacterSize;
    linePool = osk::NewList(TextLine::ListClass());
    wordPool = osk::NewList(TextWord::ListClass());
}

TextLayout* TextLayout::New(BitmapFont* withFont, bool withWrap, float withMaximumWidth, float withBoxHeight,
                            float withLineSpacing, float withWordSpacing, float withCharacterSize)
{
    auto* layout = static_cast<TextLayout*>(osk::AllocateObject(GetClass()));
    layout->Ctor(withFont, withWrap, withMaximumWidth, withBoxHeight, withLineSpacing, withWordSpacing,
                 withCharacterSize);
    return layout;
}

TextBlock* TextLayout::Layout(osk::String* text)
{
    // The old lines and words must reach the pools before Reset clears the block's list, which is
    // what leads to them. This happens ahead of the checks below, so null text or a refused font
    // yields an empty block and not the previous text.
    if (block != nullptr)
    {
        for (int32_t i = 0; i < block->GetLineCount(); ++i)
        {
            TextLine* line = block->LineAt(i);
            for (int32_t j = 0; j < line->GetWordCount(); ++j)
            {
                TextWord* word = line->WordAt(j);
                osk::ListAdd(wordPool, &word);
            }
            osk::ListAdd(linePool, &line);
        }
        block->Reset(lineSpacing);
    }
    else
    {
        block = TextBlock::New(lineSpacing);
    }
    if (text == nullptr)
        return block;
    if (!TevraEngine::Object::op_Implicit(font))
    {
        TevraEngine::Debug::LogError(osk::NewString("TextLayout: there is no font to lay text out with"));
        return block;
    }
    if (!font->CheckUsable())
        return block;

    TextLine* line = NewLine(wordSpacing);
    TextWord* word = NewWord();
    int32_t leftOut = 0;
    char16_t firstLeftOut = 0;
    const char16_t* chars = osk::StringChars(text);
    for (int32_t i = 0; i < text->length; ++i)
    {
        const char16_t c = chars[i];
        // Only the space character separates words. A newline gets no special treatment: like
        // other characters it is drawn if the font has a cell for it and left out if not.
        if (c != kSpace)
        {
            if (font->HasCell(c))
            {
                // The font numbers its cells from its first character, and GetAdvance adds that
                // character back to find the code.
                word->AddGlyph(MakeGlyph(static_cast<int32_t>(c) - font->firstCharacter));
            }
            else if (leftOut++ == 0)
            {
                firstLeftOut = c;
            }
            continue;
        }
        // Each space closes a word, even an empty one, so a run of spaces adds empty words to the
        // line.
        if (WouldOverflow(line, word))
        {
            block->AddLine(line);
            line = NewLine(wordSpacing);
        }
        line->AddWord(word);
        word = NewWord();
    }
    // The last word has no space after it and is added here. The width test keeps text that ends
    // in a space from gaining one more empty word.
    if (word->width > 0.0f)
    {
        if (WouldOverflow(line, word))
        {
            block->AddLine(line);
            line = NewLine(wordSpacing);
        }
        line->AddWord(word);
    }
    if (line->GetWordCount() > 0)
        block->AddLine(line);
    // Reported once after the loop, so a text with many missing characters logs a single error
    // with their count.
    if (leftOut > 0)
        LogLeftOut(font, leftOut, firstLeftOut);
    return block;
}

bool TextLayout::WouldOverflow(TextLine* line, TextWord* word)
{
    return wrap && line->GetWordCount() > 0 && maximumWidth < line->width + word->width;
}

TextLine* TextLayout::NewLine(float spacing)
{
    TextLine* line = Pop<TextLine>(linePool);
    if (line == nullptr)
        return TextLine::New(spacing);
    // A pooled line still holds the words of its last use, and the spacing may differ, so it is
    // reset before it is handed out.
    line->Reset(spacing);
    return line;
}

TextWord* TextLayout::NewWord()
{
    TextWord* word = Pop<TextWord>(wordPool);
    if (word == nullptr)
        return TextWord::New();
    word->Reset();
    return word;
}

Glyph TextLayout::MakeGlyph(int32_t index)
{
    Glyph glyph{};
    // A grid without cells has nothing to cut from: the glyph keeps its size over an empty cell.
    if (font->columns < 1 || font->rows < 1)
    {
        glyph.Ctor(characterSize, font->GetAdvance(index), 0.0f, 0.0f, 0.0f, 0.0f);
        return glyph;
    }
    const float cellWidth = 1.0f / static_cast<float>(font->columns);
    const float cellHeight = 1.0f / static_cast<float>(font->rows);
    // Cells are numbered left to right and then down. In a 16 by 16 grid index 35 is column 3, row
    // 2, so the cell starts at u 0.1875 with its top edge at v 0.875. The index must not be
    // negative, which Layout ensures by asking HasCell first.
    const int32_t column = index % font->columns;
    const int32_t row = index / font->columns;
    glyph.Ctor(characterSize, font->GetAdvance(index), cellWidth * static_cast<float>(column),
               1.0f - cellHeight * static_cast<float>(row), cellWidth, cellHeight);
    return glyph;
}

OSK_DEFINE_CLASS(TextLayout, kGameImageName, kGameNamespace)
{
    OSK_FIELD(font);
    OSK_FIELD(maximumWidth);
    OSK_FIELD(boxHeight);
    OSK_FIELD(wrap);
    OSK_FIELD(characterSize);
    OSK_FIELD(lineSpacing);
    OSK_FIELD(wordSpacing);
    OSK_FIELD(block);
    OSK_FIELD(linePool, osk::TypeIs(&TextLine::ListClass));
    OSK_FIELD(wordPool, osk::TypeIs(&TextWord::ListClass));
    OSK_METHOD_NAMED(".ctor", Ctor, "font", "wrap", "maximumWidth", "boxHeight", "lineSpacing", "wordSpacing",
                     "characterSize");
    OSK_METHOD(Layout, "text");
    OSK_METHOD(NewLine, "spacing");
    OSK_METHOD(NewWord);
    OSK_METHOD(MakeGlyph, "index");
}
} // namespace Game
