#pragma once
// GameObject.SendMessage: calls the method of that name on every scripted behaviour of a game
// object that has one.
//
//   bool received = Scripting::SendScriptingMessage(*go, "OnHit", damageObject);
//
// The components are walked from a snapshot of the component list taken before the first call,
// so a receiver may add or remove components (or destroy the game object) safely: components
// added meanwhile are not called, removed ones are skipped. Main thread.
#include "Runtime/Scripting/ScriptingTypes.h"

class Component;
class GameObject;

// Calls the message method on one scripted behaviour: true when its script instance has a
// method of that name (and it was called). The behaviour system installs its own, which looks the
// method up through the script's message cache and starts coroutines; without one the method is
// found by name through the instance's class and its parents and called with the value when it
// takes a parameter.
typedef bool (*ScriptMessageCall)(Component& behaviour, ScriptingObjectPtr instance, const char* methodName,
                                  ScriptingObjectPtr value);
void SetScriptMessageCall(ScriptMessageCall call);
// The call used when none is installed (and by installed ones for components they do not host).
bool CallScriptMessageByName(Component& behaviour, ScriptingObjectPtr instance, const char* methodName,
                             ScriptingObjectPtr value);

namespace Scripting
{
// False for an inactive game object; else whether some behaviour received the message (true at
// once when a receiver destroyed the game object).
bool SendScriptingMessage(GameObject& gameObject, const char* methodName, ScriptingObjectPtr value);
} // namespace Scripting
