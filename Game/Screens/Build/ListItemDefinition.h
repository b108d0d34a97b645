#pragma once
// Game.ListItemDefinition: one item position of the building screen: its title and the model its
// view shows.
#include "Game/Interface/Cards/PreviewModel.h"

namespace Game
{
struct ListItemDefinition : osk::Object
{
    OSK_CLASS(osk::Object);

    osk::Ref<osk::String> title;
    osk::Ref<PreviewModel> previewPrefab;

    void Ctor();
};
} // namespace Game
