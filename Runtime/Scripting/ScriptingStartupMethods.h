#pragma once
// The runner of the build's start-up script methods (RuntimeInitializeOnLoadManager): each is
// found by assembly, namespace, class and method name through the scripting manager and called
// as a static method without arguments. Installed while the scripting runtime runs.
class StartupMethodRunner;

StartupMethodRunner& GetScriptingStartupMethodRunner();
void InstallScriptingStartupMethodRunner();
void RemoveScriptingStartupMethodRunner();
