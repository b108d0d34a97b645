// Bitmap text layout: the atlas cell and quad of a glyph, words and lines from spaces, wrapping at
// the maximum width, per-character advances, alignment of the block, the reuse of lines and words
// between layouts, characters the font has no cell for, and fonts that cannot be drawn from.
#include <gtest/gtest.h>
#include <cmath>
#include <set>
#include <string>
#include <vector>
#include "Game/Interface/Text/TextLayout.h"
#include "Game/Tests/Fixtures/BitmapFontFixture.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/CoreModule/Vector2.h"
#include "ScriptApi/CoreModule/Vector3.h"

namespace
{
namespace te = TevraEngine;
using Game::BitmapFont;
using Game::Glyph;
using Game::TextBlock;
using Game::TextLayout;

class TextLayoutTest : public BitmapFontTest
{
protected:
    // Size 10, line spacing 10, word spacing 1.
    TextLayout* MakeLayout(BitmapFont* font, bool wrap = false, float maximumWidth = 0.0f)
    {
        return TextLayout::New(font, wrap, maximumWidth, 0.0f, 10.0f, 1.0f, 10.0f);
    }
    static osk::String* Text(const std::string& utf8) { return osk::NewString(utf8); }
    static std::vector<float> LineWidths(TextBlock* block)
    {
        std::vector<float> widths;
        // An empty block yields an empty list, while a line without any glyph still contributes
        // its width.
        for (int32_t i = 0; i < block->GetLineCount(); ++i)
            widths.push_back(block->LineAt(i)->width);
        return widths;
    }
    // Each glyph's centre y, in block order.
    static std::vector<float> CentresY(TextBlock* block)
    {
        std::vector<float> centres;
        for (const Quad& quad : Quads(block))
            centres.push_back((quad.bottom + quad.top) / 2.0f);
        return centres;
    }
};

TEST_F(TextLayoutTest, AGlyphCutsItsShareOfItsAtlasCellAndIsCentredOnTheOrigin)
{
    TextLayout* layout = MakeLayout(MakeFont());
    // 'A' (65) is cell 33 from the space: column 1, row 2 of the 16 × 16 grid.
    const Glyph a = layout->MakeGlyph('A' - 32);
    const te::Vector2* uv = osk::ArrayElements<te::Vector2>(a.uvs);
    const te::Vector3* v = osk::ArrayElements<te::Vector3>(a.vertices);
    EXPECT_FLOAT_EQ(a.width, 10.0f);
    EXPECT_FLOAT_EQ(a.height, 10.0f);
    // Rows count down from the top of the atlas while v runs up. Row 2 therefore ends at 1 - 2/16
    // = 0.875 and starts at 0.8125, and column 1 covers u from 0.0625 to 0.125. Corners run
    // bottom-left, top-left, top-right, bottom-right.
    const float expectedUv[4][2] = {{0.0625f, 0.8125f}, {0.0625f, 0.875f}, {0.125f, 0.875f}, {0.125f, 0.8125f}};
    const float expectedVertex[4][2] = {{-5.0f, -5.0f}, {-5.0f, 5.0f}, {5.0f, 5.0f}, {5.0f, -5.0f}};
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_FLOAT_EQ(uv[k].x, expectedUv[k][0]) << "corner " << k;
        EXPECT_FLOAT_EQ(uv[k].y, expectedUv[k][1]) << "corner " << k;
        EXPECT_FLOAT_EQ(v[k].x, expectedVertex[k][0]) << "corner " << k;
        EXPECT_FLOAT_EQ(v[k].y, expectedVertex[k][1]) << "corner " << k;
        EXPECT_EQ(v[k].z, 0.0f);
    }
    const int32_t* index = osk::ArrayElements<int32_t>(a.indices);
    EXPECT_EQ(std::vector<int32_t>(index, index + 6), (std::vector<int32_t>{0, 1, 2, 2, 3, 0}));

    // 'I' has advance 0.5: a quad half as wide, over the middle half of its cell (column 9,
    // row 2: u from 0.5625 to 0.625).
    const Glyph narrow = layout->MakeGlyph('I' - 32);
    const te::Vector2* nuv = osk::ArrayElements<te::Vector2>(narrow.uvs);
    const te::Vector3* nv = osk::ArrayElements<te::Vector3>(narrow.vertices);
    EXPECT_FLOAT_EQ(narrow.width, 5.0f);
    EXPECT_FLOAT_EQ(nv[0].x, -2.5f);
    EXPECT_FLOAT_EQ(nv[2].x, 2.5f);
    // The cell is 0.0625 wide and half of it is used, so 0.015625 is cut from each side. Without
    // the cut the whole cell would be squeezed into the narrower quad.
    EXPECT_FLOAT_EQ(nuv[0].x, 0.5625f + 0.015625f);
    EXPECT_FLOAT_EQ(nuv[2].x, 0.625f - 0.015625f);
}

TEST_F(TextLayoutTest, SpacesMakeWordsAndWrappingStartsLinesAtTheMaximumWidth)
{
    BitmapFont* font = MakeFont();
    // In "AB CD" the first word ends at 20 and one spacing follows, so C runs from 21 to 31 with
    // its centre at 26, and the line is 41 wide. Each further space adds an empty word and one
    // more spacing, except that a space at the very end adds nothing, which leaves width 1 for two
    // spaces alone.
    struct Case
    {
        const char* what;
        const char* text;
        bool wrap;
        float maximumWidth;
        std::vector<float> centresX;
        std::vector<float> centresY; // before alignment: line i at -10 i
        std::vector<float> lineWidths;
    } cases[] = {
        {"two words", "AB CD", false, 0.0f, {5, 15, 26, 36}, {0, 0, 0, 0}, {41}},
        {"two words wrapped", "AB CD", true, 30.0f, {5, 15, 5, 15}, {0, 0, -10, -10}, {20, 20}},
        // The test counts no spacing: 20 + 20 is not above 40, so the line ends one spacing wider.
        {"a word that just fits", "AB CD", true, 40.0f, {5, 15, 26, 36}, {0, 0, 0, 0}, {41}},
        {"a word wider than the maximum keeps its own line", "ABCD EF G", true, 30.0f,
         {5, 15, 25, 35, 5, 15, 26}, {0, 0, 0, 0, -10, -10, -10}, {40, 31}},
        {"two spaces", "AB  CD", false, 0.0f, {5, 15, 27, 37}, {0, 0, 0, 0}, {42}},
        {"a trailing space is dropped", "AB ", false, 0.0f, {5, 15}, {0, 0}, {20}},
        {"a leading space", " AB", false, 0.0f, {6, 16}, {0, 0}, {21}},
        {"own advances", "AIW", false, 0.0f, {5, 12.5f, 22.5f}, {0, 0, 0}, {30}},
        {"a line feed is no line break", "A\nB", false, 0.0f, {5, 15}, {0, 0}, {20}},
        {"empty", "", false, 0.0f, {}, {}, {}},
        {"spaces only", "  ", false, 0.0f, {}, {}, {1}},
    };
    // One layout serves all cases, so wrap and maximumWidth must be read anew at every call and
    // nothing may linger from the text before.
    TextLayout* layout = MakeLayout(font);
    for (const Case& c : cases)
    {
        layout->wrap = c.wrap;
        layout->maximumWidth = c.maximumWidth;
        LogCapture capture;
        TextBlock* block = layout->Layout(Text(c.text));
        osk::Collect();
        // The lists are compared exactly. That works because the positions are whole numbers or
        // halves, which floats hold without rounding.
        EXPECT_EQ(CentresX(block), c.centresX) << c.what;
        EXPECT_EQ(LineWidths(block), c.lineWidths) << c.what;
        EXPECT_EQ(CentresY(block), c.centresY) << c.what;
        // Height follows the number of lines and not the glyphs: empty text gives 0, but spaces
        // alone make one line and give 10.
        EXPECT_FLOAT_EQ(block->height, 10.0f * static_cast<float>(c.lineWidths.size())) << c.what;
    }
}

TEST_F(TextLayoutTest, VerticalAlignmentMovesTheLinesAsAWhole)
{
    // Lines are laid out at 0, -10 and -20, and a mode shifts them all by one amount: 5 for mode
    // 0, 10 for mode 1 and 25 for mode 2. Unknown modes shift nothing.
    struct Case
    {
        int32_t mode;
        std::vector<float> lineCentres;
    } cases[] = {
        {0, {5, -5, -15}},  // the first line centred at +spacing / 2
        {1, {10, 0, -10}},  // the lines centred on the origin
        {2, {25, 15, 5}},   // the last line centred at +spacing / 2
        {3, {0, -10, -20}}, // left where laid out
        {-1, {0, -10, -20}},
    };
    // The maximum width of 5 is below that of a single letter, so each word gets a line of its
    // own.
    TextLayout* layout = MakeLayout(MakeFont(), true, 5.0f);
    for (const Case& c : cases)
    {
        // Aligning moves the lines of the block itself, so the text is laid out again to give
        // every mode the same starting point.
        TextBlock* block = layout->Layout(Text("A B C"));
        block->AlignVertical(c.mode);
        EXPECT_EQ(CentresY(block), c.lineCentres) << "mode " << c.mode;
    }
}

TEST_F(TextLayoutTest, HorizontalAlignmentMovesEachLineByItsOwnWidth)
{
    struct Case
    {
        int32_t mode;
        std::vector<float> lefts;  // of each line's first glyph
        std::vector<float> rights; // of each line's last glyph
    } cases[] = {
        {0, {0, 0}, {41, 10}},
        {1, {-20.5f, -5}, {20.5f, 5}},
        {2, {-41, -10}, {0, 0}},
        {5, {0, 0}, {41, 10}},
    };
    // AB and CD need 40 and fit into 45, but E would make 50 and wraps. The lines are therefore 41
    // and 10 wide.
    TextLayout* layout = MakeLayout(MakeFont(), true, 45.0f);
    for (const Case& c : cases)
    {
        TextBlock* block = layout->Layout(Text("AB CD E"));
        block->AlignHorizontal(c.mode);
        const std::vector<Quad> quads = Quads(block);
        ASSERT_EQ(quads.size(), 5u);
        // Quads 0 to 3 are the first line. Quad 4 is the lone E, which is both the first and the
        // last glyph of its line.
        EXPECT_EQ((std::vector<float>{quads[0].left, quads[4].left}), c.lefts) << "mode " << c.mode;
        EXPECT_EQ((std::vector<float>{quads[3].right, quads[4].right}), c.rights) << "mode " << c.mode;
    }
}

TEST_F(TextLayoutTest, LinesAndWordsOfTheLastTextAreReusedStartingClean)
{
    TextLayout* layout = MakeLayout(MakeFont(), true, 25.0f);
    // Gathers the addresses of all lines and words in a block, so two layouts can be compared by
    // the objects they use, whatever their order.
    auto objects = [](TextBlock* block) {
        std::set<const void*> seen;
        for (int32_t i = 0; i < block->GetLineCount(); ++i)
        {
            seen.insert(block->LineAt(i));
            for (int32_t j = 0; j < block->LineAt(i)->GetWordCount(); ++j)
                seen.insert(block->LineAt(i)->WordAt(j));
        }
        return seen;
    };
    TextBlock* block = layout->Layout(Text("AB CD EF"));
    const std::set<const void*> first = objects(block);
    ASSERT_EQ(first.size(), 6u); // three lines of one word
    // A text of one line leaves two lines and two words unused. They have to be kept through the
    // collection to serve the next text.
    layout->Layout(Text("W"));
    osk::Collect();
    block = layout->Layout(Text("IA AB CD"));
    osk::Collect();
    EXPECT_EQ(layout->block.Get(), block);
    // The pooled objects serve again, with nothing of their earlier glyphs, widths or offsets.
    EXPECT_EQ(objects(block), first);
    // The new first word starts with the narrow I, so its centres are 2.5 and 10 and its line is
    // 15 wide. Widths left over from the earlier text would show up here at once.
    EXPECT_EQ(CentresX(block), (std::vector<float>{2.5f, 10, 5, 15, 5, 15}));
    EXPECT_EQ(CentresY(block), (std::vector<float>{0, 0, -10, -10, -20, -20}));
    EXPECT_EQ(LineWidths(block), (std::vector<float>{15, 20, 20}));
    EXPECT_FLOAT_EQ(block->height, 30.0f);
}

TEST_F(TextLayoutTest, CharactersWithoutACellAreLeftOutWithOneError)
{
    TextLayout* layout = MakeLayout(MakeFont());
    // The string literal below is split before the C because a hex escape takes in every hex digit
    // that follows, and C is one.
    LogCapture capture;
    // A line feed (below the first character) and a snowman (past the grid's 256 cells).
    TextBlock* block = layout->Layout(Text("A\nB \xE2\x98\x83" "C\n"));
    // Characters that are left out take no room: B still follows A directly, and C stands one
    // spacing after B.
    EXPECT_EQ(CentresX(block), (std::vector<float>{5, 15, 26}));
    EXPECT_EQ(LineWidths(block), (std::vector<float>{31}));
    // Both line feeds and the snowman are counted in one message. The range ends at 32 + 256 - 1 =
    // 287, the last cell of the grid.
    EXPECT_TRUE(capture.Contains("3 character(s) have no cell in the font \"Small Font\" (codes 32 to 287)"))
        << capture.Text();
    EXPECT_TRUE(capture.Contains("the first is U+000A")) << capture.Text();

    capture.Clear();
    // A text that the font covers must log nothing, so the count of missing characters has to
    // start again with every layout.
    layout->Layout(Text("AB"));
    EXPECT_EQ(capture.Text(), "");
}

TEST_F(TextLayoutTest, AFontThatCannotBeDrawnFromIsRefusedWithAnEmptyBlock)
{
    // Each case breaks one property and leaves the others valid, so the message can come only from
    // the check it names.
    struct Case
    {
        const char* what;
        int32_t columns;
        int32_t rows;
        float defaultAdvance;
        float ownAdvance;
        const char* expected;
    } cases[] = {
        {"no columns", 0, 16, 1.0f, 1.0f, "its grid has 0 columns and 16 rows"},
        {"negative rows", 16, -2, 1.0f, 1.0f, "its grid has 16 columns and -2 rows"},
        {"a default advance that is no number", 16, 16, NAN, 1.0f, "its default advance is NaN"},
        {"a negative advance", 16, 16, 1.0f, -0.5f, "the advance of character 73 is -0.5"},
        {"an infinite advance", 16, 16, 1.0f, INFINITY, "the advance of character 73 is infinite"},
    };
    for (const Case& c : cases)
    {
        BitmapFont* font = MakeFont("Broken Font");
        font->columns = c.columns;
        font->rows = c.rows;
        font->defaultAdvance = c.defaultAdvance;
        // The bad advance belongs to I, character 73, which also appears in the text laid out
        // below.
        SetAdvances(font, {{'I', c.ownAdvance}});
        TextLayout* layout = MakeLayout(font);
        LogCapture capture;
        TextBlock* block = layout->Layout(Text("AI B"));
        // A refused font still yields a block, only without lines and with height 0, so callers
        // can read the result without a null check.
        EXPECT_EQ(block->GetLineCount(), 0) << c.what;
        EXPECT_EQ(block->height, 0.0f) << c.what;
        EXPECT_TRUE(capture.Contains("BitmapFont \"Broken Font\" is refused: ")) << c.what << ": " << capture.Text();
        EXPECT_TRUE(capture.Contains(c.expected)) << c.what << ": " << capture.Text();
    }

    TextLayout* fontless = MakeLayout(nullptr);
    LogCapture capture;
    EXPECT_EQ(fontless->Layout(Text("AB"))->GetLineCount(), 0);
    EXPECT_TRUE(capture.Contains("no font")) << capture.Text();
    // An absent text needs no font and is no fault.
    capture.Clear();
    // The absent text has to be noticed before the missing font, otherwise this call would log the
    // same error as the one above.
    EXPECT_EQ(fontless->Layout(nullptr)->GetLineCount(), 0);
    EXPECT_EQ(capture.Text(), "");
}
} // namespace
