#pragma once
// Creating game objects and adding components for script code, with the engine's component rules.
//
//   GameObject* go = CreateGameObjectFromScripting(nullptr);        // "New Game Object"
//   ScriptingObjectPtr body = AddComponentFromScripting(*go, rigidbodyType);
//
// Main thread.
#include "Runtime/Scripting/ScriptingTypes.h"

class GameObject;

// A new active game object with a Transform, named by the text or "New Game Object" for null.
GameObject* CreateGameObjectFromScripting(const char* name);
// The new component's script object, or null with the reason logged against the game object:
// a null type, the plain ScriptBehaviour class, a type that is no engine class, or a refusal of
// the component rules. A class derived from ScriptBehaviour is added as a scripted behaviour;
// when the scripting manager lists no script for it, a script asset is made and listed first, so
// that later adds reuse it.
ScriptingObjectPtr AddComponentFromScripting(GameObject& gameObject, ScriptingObjectPtr systemTypeInstance);
