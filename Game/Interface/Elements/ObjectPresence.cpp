/*
 * Uses the engine's inequality operator, so destroyed objects count as absent.
 */
#include "Game/Interface/Elements/ObjectPresence.h"

namespace Game
{
bool IsPresent(TevraEngine::Object* object)
{
    return TevraEngine::Object::op_Inequality(object, nullptr);
}
} // namespace Game
