#pragma once
// Game.BitmapFont: a font drawn from a grid atlas, a texture of equal cells in rows and columns
// with cell 0 at the top left holding the first character. Each character is as wide as its
// height times its advance: its own entry's, else the default one.
#include <cstdint>
#include "Platform/ScriptRuntime/Collections.h"
#include "Platform/ScriptRuntime/Ref.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"

namespace Game
{
struct BitmapFont : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    int32_t columns;
    int32_t rows;
    float defaultAdvance;
    int32_t firstCharacter;
    osk::Ref<osk::ListObject> advances; // List<CharAdvance>

    void Ctor();
    // The advance of the first entry whose code is index + first character, else the default.
    float GetAdvance(int32_t index);

    // Whether the grid and the advances can be drawn from: at least one column and one row, and
    // every advance a finite number not below 0. A font that cannot is refused with one error
    // naming it and the fault, and nothing is laid out with it.
    bool CheckUsable();
    // Whether a character code has a cell in the grid.
    bool HasCell(int32_t code);
};
} // namespace Game
