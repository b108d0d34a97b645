/*
 * Resolves the particle options into actual values. Each GetValue or Apply call draws afresh when
 * its option is random, so a caller that needs the same value twice must keep the result.
 */
#include "Game/Units/Effects/ParticleOptions.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/Random.h"

namespace Game
{
namespace te = TevraEngine;

float FloatOption::GetValue()
{
    return random ? te::Random::Range(value, max) : value;
}

te::Color ColourOption::GetValue()
{
    // The blend factor runs from 0 to 1 and is shared by all channels, so the result lies on the
    // line between the two colours.
    return random ? te::Color::Lerp(colourA, colourB, te::Random::get_value()) : colourA;
}

te::Vector3 PositionSpread::Apply(te::Vector3 point)
{
    if (mode == 2)
    {
        const te::Vector3 s = te::Random::get_insideUnitSphere();
        return te::Vector3{point.x + s.x * radius + offset.x, point.y + s.y * radius + offset.y,
                           point.z + s.z * radius + offset.z};
    }
    if (mode == 1)
    {
        // The circle's y goes into z, which keeps the disc level. With point (10, 0, 5), radius 2,
        // offset (0, 1, 0) and a draw of (0.5, -0.5), the result is (11, 1, 4).
        const te::Vector2 c = te::Random::get_insideUnitCircle();
        return te::Vector3{point.x + c.x * radius + offset.x, point.y + offset.y, point.z + c.y * radius + offset.z};
    }
    return point;
}

OSK_DEFINE_CLASS(FloatOption, kGameImageName, kGameNamespace)
{
    OSK_FIELD(value);
    OSK_FIELD(max);
    OSK_FIELD(random);
    OSK_METHOD(GetValue);
}

OSK_DEFINE_CLASS(ColourOption, kGameImageName, kGameNamespace)
{
    OSK_FIELD(colourA);
    OSK_FIELD(colourB);
    OSK_FIELD(random);
    OSK_METHOD(GetValue);
}

OSK_DEFINE_CLASS(PositionSpread, kGameImageName, kGameNamespace)
{
    OSK_FIELD(mode);
    OSK_FIELD(radius);
    OSK_FIELD(offset);
    OSK_METHOD(Apply, "point");
}
} // namespace Game
