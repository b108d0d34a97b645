#pragma once
// The scripting host's answers to the object model about script components
// (IComponentScriptingSupport, GameObjectUtility.h): ScriptBehaviour hosts scripts, script assets
// come from the scripting manager's script list, and the attribute manager says which classes
// are required or allowed once. Installed while the scripting runtime runs, so that
// AddComponent(go, "Walker") and AddComponent of a script type attach scripts.
//
//   InstallComponentScriptingSupport();   // start-up, after the runtime started
//   RemoveComponentScriptingSupport();    // shutdown
//
// Main thread only.

// Installs the host's answers unless other answers are installed already (tests install their
// own); idempotent.
void InstallComponentScriptingSupport();
// Removes the host's answers when they are the installed ones.
void RemoveComponentScriptingSupport();
