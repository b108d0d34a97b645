/*
 * Registers the abstract stick display: kinds must supply SetOffset, SetBase and Release, while
 * SetShown may be left as it is.
 */
#include "Game/Interface/Touch/StickBase.h"
#include "Game/Units/Common/GameImage.h"

namespace Game
{
void StickBase::SetShown(bool) {}

OSK_DEFINE_CLASS(StickBase, kGameImageName, kGameNamespace)
{
    d.Abstract();
    OSK_ABSTRACT(SetOffset, "offset");
    OSK_ABSTRACT(SetBase, "centre");
    OSK_ABSTRACT(Release);
    OSK_METHOD(SetShown, "shown", osk::kVirtual);
}
} // namespace Game
