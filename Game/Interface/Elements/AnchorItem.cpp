/*
 * Registers one anchor coordinate as serializable data; the empty constructor assigns no field, so
 * no defaults are chosen here.
 */
#include "Game/Interface/Elements/AnchorItem.h"
#include "Game/Units/Common/GameImage.h"

namespace Game
{
void AnchorItem::Ctor() {}

OSK_DEFINE_CLASS(AnchorItem, kGameImageName, kGameNamespace)
{
    d.Serializable();
    OSK_FIELD(side);
    OSK_FIELD(reference);
    OSK_FIELD(offsetMode);
    OSK_FIELD(offset);
    OSK_FIELD(useSafeArea);
    OSK_METHOD_NAMED(".ctor", Ctor);
}
} // namespace Game
