/*
 * Provides a base for list sources that is empty by default: the count is 0 and Fill leaves the
 * button untouched until a derived class overrides them.
 */
#include "Game/Screens/Build/ListItemSource.h"
#include "Game/Units/Common/GameImage.h"

namespace Game
{
void ListItemSource::Ctor()
{
    TevraEngine::ScriptBehaviour::Ctor(this);
}

int32_t ListItemSource::GetCount()
{
    return 0;
}

void ListItemSource::Fill(UiButton*, int32_t)
{
}

OSK_DEFINE_CLASS(ListItemSource, kGameImageName, kGameNamespace)
{
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(GetCount, osk::kVirtual);
    OSK_METHOD(Fill, "element", "index", osk::kVirtual);
}
} // namespace Game
