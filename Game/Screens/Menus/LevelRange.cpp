/*
 * Holds a half-open range of bot levels, created in code or filled from serialized data, and draws
 * from it with the engine's random generator.
 */
#include "Game/Screens/Menus/LevelRange.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Random.h"

namespace Game
{
LevelRange* LevelRange::New(int32_t minimum, int32_t maximum)
{
    auto* range = static_cast<LevelRange*>(osk::AllocateObject(GetClass()));
    range->min = minimum;
    range->max = maximum;
    return range;
}

int32_t LevelRange::Draw()
{
    // With min 2 and max 5 the draw gives 2, 3 or 4.
    return TevraEngine::Random::RangeInt(min, max);
}

OSK_DEFINE_CLASS(LevelRange, kGameImageName, kGameNamespace)
{
    d.Serializable();
    OSK_FIELD(min);
    OSK_FIELD(max);
    OSK_METHOD(New, "minimum", "maximum");
    OSK_METHOD(Draw);
}
} // namespace Game
