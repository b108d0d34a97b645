/*
 * Registers the code and advance pair as serializable, for use in a font's advances list.
 */
#include "Game/Interface/Text/CharAdvance.h"
#include "Game/Units/Common/GameImage.h"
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
