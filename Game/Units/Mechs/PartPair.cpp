/*
 * Registers the two index fields of the PartPair value type with the script runtime.
 */
#include "Game/Units/Mechs/PartPair.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"

namespace Game
{
OSK_DEFINE_CLASS(PartPair, kGameImageName, kGameNamespace)
{
    OSK_FIELD(partA);
    OSK_FIELD(partB);
}
} // namespace Game
