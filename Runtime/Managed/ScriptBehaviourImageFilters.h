#pragma once
// A script behaviour with "OnRenderImage" is an image filter of the camera on its game object
// while it is enabled: its class's attributes say when in the camera's render it runs.
class ScriptBehaviour;

// Joins (or rejoins) the filters of the camera beside it; nothing without a camera or the message.
void AddScriptImageFilter(ScriptBehaviour& behaviour);
void RemoveScriptImageFilter(ScriptBehaviour& behaviour);
