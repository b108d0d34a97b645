#pragma once
// Game.TieredStructure: a research structure that stands in a tier group: of two products of one
// group, the one with the greater product id supersedes the other, so the side's bots stop
// buying the lesser once the greater is on offer or standing.
#include <cstdint>
#include "Game/Units/Structures/ResearchStructure.h"

namespace Game
{
struct TieredStructure : ResearchStructure
{
    OSK_CLASS(ResearchStructure);

    int32_t tierGroup;

    void Ctor();
    // The structure (or prefab) as a tiered one; null for any other kind or none.
    static TieredStructure* From(TevraEngine::Object* structure);
    // Whether other is a tiered product of the same group with a greater product id.
    bool IsSupersededBy(TevraEngine::Object* other);
};
} // namespace Game
