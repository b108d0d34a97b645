/*
 * Registers a vector and its integer code as the script-visible fields of a value type.
 */
#include "Game/Units/Common/TaggedVector.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"

namespace Game
{
OSK_DEFINE_CLASS(TaggedVector, kGameImageName, kGameNamespace)
{
    OSK_FIELD(vector);
    OSK_FIELD(code);
}
} // namespace Game
