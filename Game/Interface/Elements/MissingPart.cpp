/*
 * Builds the missing-part error from the owner's object name, so the owner itself must still be a
 * live component.
 */
#include "Game/Interface/Elements/MissingPart.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace Game
{
void ReportMissingPart(TevraEngine::Component* owner, const char* kind, const std::string& what)
{
    TevraEngine::Debug::LogError(osk::NewString(
        std::string(kind) + " on \"" + osk::ToUtf8(TevraEngine::Object::get_name(owner)) + "\" has no " + what));
}
} // namespace Game
