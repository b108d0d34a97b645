/*
 * Registers CharAdvance with the script runtime as serializable data holding code and advance.
 */
#include "Game/Interface/CharAdvance.h"
#include "Game/Units/GameImage.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"

namespace Game
{
OSK_DEFINE_CLASS(CharAdvance, kGameImageName, kGameNamespace)
{
    d.Serializable();
    OSK_FIELD(code);
    OSK_FIELD(advance);
}
} // namespace Game
