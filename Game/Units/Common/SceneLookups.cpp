/*
 * Reads a component's tag without letting a script exception out: a dead component and a failed
 * read both give null.
 */
#include "Game/Units/Common/SceneLookups.h"
#include "Platform/ScriptRuntime/ScriptException.h"

namespace Game
{
osk::String* TagOrNull(TevraEngine::Component* component)
{
    if (!TevraEngine::Object::op_Implicit(component))
        return nullptr;
    try
    {
        return TevraEngine::Component::get_tag(component);
    }
    catch (const osk::ScriptException&)
    {
        return nullptr;
    }
}
} // namespace Game
