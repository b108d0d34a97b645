/*
 * Registers a serializable list of map indices; the field's type is given explicitly because
 * osk::Array alone does not tell its element type.
 */
#include "Game/Screens/Menus/MapGroup.h"
#include "Game/Units/Common/GameImage.h"

namespace Game
{
namespace
{
osk::Class* IndexArrayClass()
{
    return osk::GetArrayClass(osk::Corlib().int32, 1);
}
} // namespace

OSK_DEFINE_CLASS(MapGroup, kGameImageName, kGameNamespace)
{
    d.Serializable();
    OSK_FIELD(mapIndices, osk::TypeIs(&IndexArrayClass));
}
} // namespace Game
