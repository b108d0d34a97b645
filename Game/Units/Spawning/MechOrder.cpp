/*
 * Registers the order's fields with the script runtime, under the class from which MechFactory
 * builds its list type.
 */
#include "Game/Units/Spawning/MechOrder.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"

namespace Game
{
OSK_DEFINE_CLASS(MechOrder, kGameImageName, kGameNamespace)
{
    OSK_FIELD(partA);
    OSK_FIELD(partB);
    OSK_FIELD(strength);
    OSK_FIELD(sequential);
}
} // namespace Game
