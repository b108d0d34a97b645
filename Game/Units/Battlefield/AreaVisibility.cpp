/*
 * Switches a group of objects between shown and hidden by one position test. Start applies the
 * answer unconditionally, and Update applies it again only on a change, with inside as the state
 * remembered between them.
 */
#include "Game/Units/Battlefield/AreaVisibility.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Mechs/MechPart.h"
#include "Game/Units/Battlefield/RevealedAreaTest.h"

namespace Game
{
void AreaVisibility::Ctor()
{
    BehaviourBase::Ctor();
}

void AreaVisibility::Apply(bool value)
{
    inside = value;
    SetObjectsShown(objects, value);
}

void AreaVisibility::Refresh()
{
    Apply(TestInside());
}

bool AreaVisibility::TestInside()
{
    return InsideRevealedArea(areaSet, GetPosition());
}

void AreaVisibility::Start()
{
    Refresh();
}

void AreaVisibility::Update()
{
    if (!dynamic || !TickEvery(kVisibilityPollInterval))
        return;
    // The answer differs from inside here, so !inside is the new answer and the area test need not
    // run twice.
    if (TestInside() != inside)
        Apply(!inside);
}

OSK_DEFINE_CLASS(AreaVisibility, kGameImageName, kGameNamespace)
{
    OSK_FIELD(objects, osk::TypeIs(&GameObjectArrayType));
    OSK_FIELD(dynamic);
    OSK_FIELD(inside, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(areaSet, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Apply, "value");
    OSK_METHOD(Refresh);
    OSK_METHOD(TestInside);
    OSK_MESSAGE(Start);
    OSK_MESSAGE(Update);
}
} // namespace Game
