/*
 * Registers a serializable pair of title and preview prefab, which BuildingListProvider reads by
 * item index.
 */
#include "Game/Screens/Build/ListItemDefinition.h"
#include "Game/Units/Common/GameImage.h"

namespace Game
{
void ListItemDefinition::Ctor()
{
}

OSK_DEFINE_CLASS(ListItemDefinition, kGameImageName, kGameNamespace)
{
    d.Serializable();
    OSK_FIELD(title);
    OSK_FIELD(previewPrefab);
    OSK_METHOD_NAMED(".ctor", Ctor);
}
} // namespace Game
