/*
 * Holds a deposit's two amounts, derives the fraction left from them, and lists the deposits by
 * class.
 */
#include "Game/Units/ResourcePoint.h"
#include "Game/Battle/TaggedLookup.h"
#include "Game/Units/GameImage.h"
#include "ScriptApi/CoreModule/Mathf.h"

namespace Game
{
namespace
{
osk::Class* PointArrayClass()
{
    return osk::GetArrayClass(ResourcePoint::GetClass(), 1);
}
} // namespace

void ResourcePoint::Ctor()
{
    BehaviourBase::Ctor();
}

osk::Array* ResourcePoint::FindAll()
{
    return FindAllOfClass(GetClass());
}

float ResourcePoint::GetRemainingFraction()
{
    // Also keeps the division below from having a zero divisor.
    if (capacity <= 0)
        return 0.0f;
    // With 30 taken of 120 this is 0.75; with 150 taken it is -0.25, which the clamp raises to 0.
    const float remaining = 1.0f - static_cast<float>(taken) / static_cast<float>(capacity);
    return TevraEngine::Mathf::ClampFloat(remaining, 0.0f, 1.0f);
}

OSK_DEFINE_CLASS(ResourcePoint, kGameImageName, kGameNamespace)
{
    OSK_FIELD(capacity);
    OSK_FIELD(taken);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(FindAll, osk::TypeIs(&PointArrayClass));
    OSK_METHOD(GetRemainingFraction);
}
} // namespace Game
