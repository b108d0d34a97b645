/*
 * Makes one icon at start and hands it to the minimap, keeping no reference afterwards.
 */
#include "Game/Units/Battlefield/StaticMinimapMarker.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Battlefield/MinimapWidget.h"

namespace Game
{
void StaticMinimapMarker::Start()
{
    MinimapWidget* minimap = MinimapWidget::Find();
    if (minimap == nullptr)
        return;
    // A null clone needs no message here, as CloneFor has reported it.
    if (MinimapIcon* icon = MinimapIcon::CloneFor(iconPrefab, this))
        minimap->AddStaticIcon(icon, GetPosition(), GetRotation());
}

OSK_DEFINE_CLASS(StaticMinimapMarker, kGameImageName, kGameNamespace)
{
    OSK_FIELD(iconPrefab);
    OSK_MESSAGE(Start);
}
} // namespace Game
