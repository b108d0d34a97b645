#include "Game/Battle/Match/TimeLimit.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"

namespace Game
{
void TimeLimit::Ctor() {}

OSK_DEFINE_CLASS(TimeLimit, kGameImageName, kGameNamespace)
{
    d.Serializable();
    OSK_FIELD(enabled);
    OSK_FIELD(seconds);
    OSK_METHOD_NAMED(".ctor", Ctor);
}
} // namespace Game
