/*
 * Draws a random name and a random value for one opponent level, giving null or 0 when the data to
 * draw from is absent.
 */
#include "Game/Screens/Menus/BotLevel.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Random.h"

namespace Game
{
namespace
{
osk::Class* NameArrayClass()
{
    return osk::GetArrayClass(osk::Corlib().string, 1);
}
} // namespace

osk::String* BotLevel::GetRandomName()
{
    if (names == nullptr || names->length == 0)
        return nullptr;
    // The upper bound is exclusive: three names give an index from 0 to 2.
    const int32_t index = TevraEngine::Random::RangeInt(0, static_cast<int32_t>(names->length));
    return osk::ArrayElements<osk::String*>(names)[index];
}

float BotLevel::GetRandomValue()
{
    return valueRange != nullptr ? valueRange->RandomValue() : 0.0f;
}

OSK_DEFINE_CLASS(BotLevel, kGameImageName, kGameNamespace)
{
    d.Serializable();
    OSK_FIELD(number);
    OSK_FIELD(valueRange);
    // The array's class is supplied by a function, which names string as the element type.
    OSK_FIELD(names, osk::TypeIs(&NameArrayClass));
    OSK_METHOD(GetRandomName);
    OSK_METHOD(GetRandomValue);
}
} // namespace Game
