/*
 * Holds two bounds as serializable data and draws random values by handing them to the engine,
 * minimum first.
 */
#include "Game/Battle/FloatRange.h"
#include "Game/Units/GameImage.h"
#include "ScriptApi/CoreModule/Random.h"

namespace Game
{
float FloatRange::GetRandom()
{
    return TevraEngine::Random::Range(minimum, maximum);
}

OSK_DEFINE_CLASS(FloatRange, kGameImageName, kGameNamespace)
{
    d.Serializable();
    OSK_FIELD(minimum);
    OSK_FIELD(maximum);
    OSK_METHOD(GetRandom);
}
} // namespace Game
