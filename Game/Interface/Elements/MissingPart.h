#pragma once
// How interface pieces report a part they need but do not have (a scene wiring fault): one error
// naming the piece's kind, its object and what is missing; and the cached look-up of a component
// on the piece's own object that reports it that way.
#include <string>
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
// Logs "<kind> on "<object name>" has no <what>".
void ReportMissingPart(TevraEngine::Component* owner, const char* kind, const std::string& what);

// The component of type T on the owner's object, cached in slot and looked up again when the
// cached one is gone; null, reported as missing what, when the object has none.
template <class T, class Slot>
T* OwnComponent(Slot& slot, TevraEngine::Component* owner, const char* kind, const char* what)
{
    if (!TevraEngine::Object::op_Implicit(slot))
        slot = TevraEngine::Component::GetComponent<T>(owner);
    if (TevraEngine::Object::op_Implicit(slot))
        return slot;
    ReportMissingPart(owner, kind, what);
    return nullptr;
}
} // namespace Game
