/*
 * Builds a font whose character widths are known and reduces a text block's glyphs to plain
 * rectangles that a test can compare. CentresX works on the result of Quads, so both keep the
 * order of the glyph list.
 */
#include "Game/Tests/Fixtures/BitmapFontFixture.h"
#include "Game/Interface/Text/CharAdvance.h"
#include "Platform/ScriptRuntime/Collections.h"
#include "ScriptApi/CoreModule/Vector3.h"

Game::BitmapFont* BitmapFontTest::MakeFont(const char* name)
{
    auto* font = AddGame<Game::BitmapFont>(*MakeGameObject(name), "BitmapFont");
    font->firstCharacter = 32;
    SetAdvances(font, {{'I', 0.5f}, {'W', 1.5f}});
    return font;
}

void BitmapFontTest::SetAdvances(Game::BitmapFont* font, std::initializer_list<std::pair<int, float>> advances)
{
    // Clearing first makes each call replace the whole table, so the 'I' and 'W' from MakeFont
    // don't survive a second call.
    osk::ListClear(font->advances);
    for (const auto& [code, advance] : advances)
    {
        const Game::CharAdvance entry{code, advance};
        osk::ListAdd(font->advances, &entry);
    }
}

std::vector<BitmapFontTest::Quad> BitmapFontTest::Quads(Game::TextBlock* block)
{
    std::vector<Quad> quads;
    osk::ListObject* glyphs = block->GetGlyphs();
    for (int32_t i = 0; i < glyphs->size; ++i)
    {
        const Game::Glyph& glyph = *static_cast<Game::Glyph*>(osk::ListElementAddress(glyphs, i));
        const TevraEngine::Vector3* v = osk::ArrayElements<TevraEngine::Vector3>(glyph.vertices);
        // Vertices 0 and 2 are opposite corners, which is enough to describe an upright rectangle.
        quads.push_back(Quad{v[0].x, v[0].y, v[2].x, v[2].y});
    }
    return quads;
}

std::vector<float> BitmapFontTest::CentresX(Game::TextBlock* block)
{
    std::vector<float> centres;
    for (const Quad& quad : Quads(block))
        centres.push_back((quad.left + quad.right) / 2.0f);
    return centres;
}
