/*
 * Holds two part indices as an object and copies them into a PartPair value on request, without
 * checking their range.
 */
#include "Game/Units/Mechs/MechDesign.h"
#include "Game/Units/Common/GameImage.h"

namespace Game
{
void MechDesign::Ctor()
{
}

PartPair MechDesign::ToPair()
{
    return PartPair{partA, partB};
}

OSK_DEFINE_CLASS(MechDesign, kGameImageName, kGameNamespace)
{
    d.Serializable();
    OSK_FIELD(partA);
    OSK_FIELD(partB);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(ToPair);
}
} // namespace Game
