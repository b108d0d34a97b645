#pragma once
// A scene with a small bitmap font: a 16 × 16 grid from the space (32) on, default advance 1,
// with the narrow 'I' (0.5) and the wide 'W' (1.5) of their own.
#include <initializer_list>
#include <utility>
#include <vector>
#include "Game/Interface/Text/BitmapFont.h"
#include "Game/Interface/Text/TextBlock.h"
#include "Game/Tests/Fixtures/GameSceneFixture.h"

class BitmapFontTest : public GameSceneTest
{
protected:
    Game::BitmapFont* MakeFont(const char* name = "Small Font");
    static void SetAdvances(Game::BitmapFont* font, std::initializer_list<std::pair<int, float>> advances);

    struct Quad
    {
        float left, bottom, right, top;
    };
    // Every glyph's corners, in block order.
    static std::vector<Quad> Quads(Game::TextBlock* block);
    // Every glyph's centre x, in block order.
    static std::vector<float> CentresX(Game::TextBlock* block);
};
